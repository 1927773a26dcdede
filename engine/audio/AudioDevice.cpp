#include "engine/audio/AudioDevice.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/MixerOutput.h"
#include "engine/core/Time.h"
#include "engine/platform/Log.h"
#include "engine/platform/Settings.h"

namespace engine {
namespace {

float Clamp01(float value, const char* what) {
    if (std::isnan(value)) {
        LogError(std::string("audio: ") + what + " is not a number; using 0");
        return 0.0f;
    }
    return std::clamp(value, 0.0f, 1.0f);
}

}  // namespace

AudioDevice& AudioDevice::Get() {
    static AudioDevice device;
    return device;
}

AudioDevice::~AudioDevice() {
    CloseHardware();
}

void AudioDevice::Configure(AudioOutput output) {
    for (const Voice& v : voices_) EndVoice(v);
    voices_.clear();
    CloseHardware();
    output_ = output;
}

void AudioDevice::ConfigureFromSettings(bool headless) {
    driver_ = Settings::GetString("audio.driver", "");
    bufferFrames_ = Settings::GetInt("audio.buffer_frames", 1024);
    if (headless) {
        Configure(AudioOutput::Silent);
        return;
    }
    const std::string device = Settings::GetString("audio.device", "auto");
    if (device == "silent") {
        Configure(AudioOutput::Silent);
    } else {
        if (device != "auto") {
            LogError("settings audio.device: '" + device +
                     "' is neither \"auto\" nor \"silent\"; using \"auto\"");
        }
        Configure(AudioOutput::Auto);
    }
}

bool AudioDevice::isMixing() const {
    return mixer_ != nullptr && !mixer_->paused();
}

void AudioDevice::SetMasterVolume(float volume) {
    masterVolume_ = Clamp01(volume, "master volume");
    SetMasterMute(masterMute_);  // re-applies every voice's output
}

void AudioDevice::SetMasterMute(bool mute) {
    masterMute_ = mute;
    Reap();
    if (mixer_) {
        for (const Voice& v : voices_) mixer_->SetGain(v.channel, OutputOf(v.gain));
    }
    ApplyPause();
}

float AudioDevice::OutputOf(float gain) const {
    return masterMute_ ? 0.0f : gain * masterVolume_;
}

VoiceId AudioDevice::Start(AudioClipPtr clip, float gain, bool loop) {
    if (!clip || clip->frameCount() == 0) return 0;
    Reap();
    Voice v{nextId_++, std::move(clip), Clamp01(gain, "voice gain"), loop, 0.0};
    v.end = Time::unscaledTime() + v.clip->length();
    if (EnsureHardware()) {
        std::string error;
        v.channel = mixer_->Play(v.clip, OutputOf(v.gain), loop, error);
        // The voice is still kept on time, so the game behaves the same without this sound.
        if (v.channel < 0) LogError("audio: " + error);
    }
    voices_.push_back(std::move(v));
    ApplyPause();
    return voices_.back().id;
}

void AudioDevice::Stop(VoiceId voice) {
    auto it = std::find_if(voices_.begin(), voices_.end(),
                           [voice](const Voice& v) { return v.id == voice; });
    if (it == voices_.end()) return;
    EndVoice(*it);
    voices_.erase(it);
    ApplyPause();
}

bool AudioDevice::IsPlaying(VoiceId voice) {
    if (voice == 0) return false;
    Reap();
    return std::any_of(voices_.begin(), voices_.end(),
                       [voice](const Voice& v) { return v.id == voice; });
}

void AudioDevice::SetGain(VoiceId voice, float gain) {
    for (Voice& v : voices_) {
        if (v.id != voice) continue;
        v.gain = Clamp01(gain, "voice gain");
        if (mixer_) mixer_->SetGain(v.channel, OutputOf(v.gain));
        ApplyPause();
        return;
    }
}

void AudioDevice::Update() {
    Reap();
    ApplyPause();
}

std::vector<AudioDevice::VoiceInfo> AudioDevice::Voices() {
    Reap();
    std::vector<VoiceInfo> out;
    out.reserve(voices_.size());
    for (const Voice& v : voices_) out.push_back({v.id, v.clip, v.gain, OutputOf(v.gain), v.loop});
    return out;
}

bool AudioDevice::IsAudible() {
    Reap();
    return std::any_of(voices_.begin(), voices_.end(),
                       [this](const Voice& v) { return OutputOf(v.gain) > 0.0f; });
}

void AudioDevice::Shutdown() {
    Configure(AudioOutput::Silent);
    driver_.clear();
    bufferFrames_ = 1024;
    masterVolume_ = 1.0f;
    masterMute_ = false;
}

void AudioDevice::Reap() {
    const double now = Time::unscaledTime();
    auto done = [now](const Voice& v) { return !v.loop && now >= v.end; };
    for (const Voice& v : voices_) {
        if (done(v)) EndVoice(v);
    }
    std::erase_if(voices_, done);
}

void AudioDevice::ApplyPause() {
    // Nothing audible: pause, so the device thread stops mixing silence.
    if (mixer_) mixer_->SetPaused(!IsAudible());
}

void AudioDevice::EndVoice(const Voice& v) {
    if (mixer_ && v.channel >= 0) mixer_->Halt(v.channel);
}

bool AudioDevice::EnsureHardware() {
    if (mixer_) return true;
    if (output_ != AudioOutput::Auto) return false;
    auto opened = MixerOutput::Open({driver_, bufferFrames_});
    if (!opened) {
        // One line, then silence for the rest of the run: the game goes on without sound.
        LogError("audio: no sound device (" + opened.error() + "); playing silently");
        output_ = AudioOutput::Silent;
        return false;
    }
    mixer_ = std::move(opened).value();
    return true;
}

void AudioDevice::CloseHardware() {
    mixer_.reset();
}

}  // namespace engine
