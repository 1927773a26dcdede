#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioDevice.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Engine.h"
#include "engine/platform/Settings.h"

namespace audio_test {

// A clip of exactly `seconds` at 44.1 kHz (a whole number of frames for the lengths used).
inline engine::AudioClipPtr ClipOf(double seconds) {
    const auto frames = static_cast<std::size_t>(seconds * 44100.0 + 0.5);
    return engine::AudioClip::Create("test", 44100, 1, std::vector<float>(frames, 0.25f)).value();
}

// A silent device chosen by setting, an engine on the simulated clock, one source.
class AudioFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        engine::Settings::LoadJson({{"audio", {{"device", "silent"}}}});
        engine::AudioDevice::Get().ConfigureFromSettings(false);
        source = &engine_.world().Create("speaker").AddComponent<engine::AudioSource>();
    }
    void TearDown() override {
        engine_.world().Clear();
        engine::AudioDevice::Get().Shutdown();
        engine::Settings::Reset();
    }

    engine::AudioDevice& device() { return engine::AudioDevice::Get(); }

    engine::Engine engine_;
    engine::AudioSource* source = nullptr;
};

}  // namespace audio_test
