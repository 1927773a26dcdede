#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/audio/AudioClip.h"
#include "engine/platform/Log.h"

using engine::AudioClip;

TEST(AudioClip, RejectsMalformedFormats) {
    struct Case {
        int rate;
        int channels;
        std::size_t samples;
    } cases[] = {{0, 1, 100},     {-44100, 1, 100}, {400000, 1, 100},
                 {44100, 0, 100}, {44100, 3, 99},   {44100, 2, 101}};
    for (const Case& c : cases) {
        auto clip = AudioClip::Create("bad", c.rate, c.channels, std::vector<float>(c.samples));
        EXPECT_FALSE(clip.ok()) << c.rate << " Hz, " << c.channels << " ch, " << c.samples;
    }
}

TEST(AudioClip, StereoFramesAndLength) {
    auto clip = AudioClip::Create("st", 48000, 2, std::vector<float>(48000 * 2 * 3 / 2));
    ASSERT_TRUE(clip.ok()) << clip.error();
    EXPECT_EQ((*clip)->frameCount(), 72000u);
    EXPECT_DOUBLE_EQ((*clip)->length(), 1.5);
}

TEST(AudioClip, ClampsSamplesBeyondFullScaleWithALogLine) {
    engine::log::Capture capture;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    auto clip = AudioClip::Create("loud", 44100, 1, {0.5f, 1.5f, -3.0f, nan, -1.0f});
    ASSERT_TRUE(clip.ok());
    EXPECT_EQ((*clip)->samples(), (std::vector<float>{0.5f, 1.0f, -1.0f, 0.0f, -1.0f}));
    EXPECT_EQ(capture.Count("'loud'"), 1u);
    EXPECT_TRUE(capture.Contains("3 samples"));
}
