/*
 * Keeps the table of playing voices and makes the mixer follow it. Start adds a voice with its end
 * time, opening the sound card on first need; Reap removes one-shots whose end has come. Start,
 * Stop and the gain calls finish with ApplyPause, so the mixer runs only while something is heard.
 * voices_ stays sorted by id, since ids only grow and new voices go to the back, and nextEnd_ is
 * never later than the earliest one-shot end.
 */
#include "engine/audio/AudioDevice.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/MixerOutput.h"
#include "engine/core/Time.h"
#include "engine/platform/Log.h"
#include "engine/platform/Settings.h"
#include "engine/platform/StartupTrace.h"

namespace engine {
namespace {

float Clamp01(float value, const char* what) {
    // std::clamp would hand NaN back unchanged, since its comparisons are all false.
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

// Defined here, where MixerOutput is a complete type, as the unique_ptr in the header needs.
AudioDevice::~AudioDevice() {
    CloseHardware();
}

void AudioDevice::Configure(AudioOutput output) {
    // Voices are halted while the mixer still exists; after CloseHardware there is no channel to
    // halt.
    for (const Voice& v : voices_) EndVoice(v);
    voices_.clear();
    nextEnd_ = std::numeric_limits<double>::infinity();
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

// Computed afresh from the voice's kept gain, so unmuting restores the old level: gain 0.5 at
// master 0.8 gives 0.4.
float AudioDevice::OutputOf(float gain) const {
    return masterMute_ ? 0.0f : gain * masterVolume_;
}

VoiceId AudioDevice::Start(AudioClipPtr clip, float gain, bool loop) {
    if (!clip || clip->frameCount() == 0) return 0;
    // Ended one-shots are dropped first, so they neither count towards the limit nor cost a live
    // voice its place.
    Reap();
    if (voices_.size() >= kMaxVoices) {
        // The oldest one-shot makes room: it is the one nearest its end or long forgotten.
        auto oldest =
            std::find_if(voices_.begin(), voices_.end(), [](const Voice& v) { return !v.loop; });
        if (oldest == voices_.end()) {
            LogError("audio: " + std::to_string(kMaxVoices) + " loops play already; '" +
                     clip->name() + "' is not started");
            return 0;
        }
        EndVoice(*oldest);
        voices_.erase(oldest);
    }
    Voice v{nextId_++, std::move(clip), Clamp01(gain, "voice gain"), loop, 0.0};
    // Started at 12.0 s, a 1.5 s clip ends at 13.5; the first Reap at or past that time drops it.
    v.end = Time::unscaledTime() + v.clip->length();
    if (!loop) nextEnd_ = std::min(nextEnd_, v.end);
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

// Binary search, which relies on voices_ being in id order. The id of an ended or stopped voice
// gives end(), as ids are not reused.
std::vector<AudioDevice::Voice>::iterator AudioDevice::Find(VoiceId voice) {
    auto it = std::lower_bound(voices_.begin(), voices_.end(), voice,
                               [](const Voice& v, VoiceId id) { return v.id < id; });
    return it != voices_.end() && it->id == voice ? it : voices_.end();
}

void AudioDevice::Stop(VoiceId voice) {
    auto it = Find(voice);
    if (it == voices_.end()) return;
    EndVoice(*it);
    voices_.erase(it);
    ApplyPause();
}

bool AudioDevice::IsPlaying(VoiceId voice) {
    if (voice == 0) return false;
    Reap();
    return Find(voice) != voices_.end();
}

void AudioDevice::SetGain(VoiceId voice, float gain) {
    auto it = Find(voice);
    if (it == voices_.end()) return;
    it->gain = Clamp01(gain, "voice gain");
    if (mixer_) mixer_->SetGain(it->channel, OutputOf(it->gain));
    // May reap and so invalidate the iterator; nothing may use it after this.
    ApplyPause();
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

// nextId_ carries on, so an id kept from before the shutdown cannot match a voice started after
// it.
void AudioDevice::Shutdown() {
    Configure(AudioOutput::Silent);
    driver_.clear();
    bufferFrames_ = 1024;
    masterVolume_ = 1.0f;
    masterMute_ = false;
}

void AudioDevice::Reap() {
    // Every query reaps, so the common case (nothing due) must cost nothing.
    const double now = Time::unscaledTime();
    if (now < nextEnd_) return;
    // Rebuilt from the one-shots that survive the pass. At 10.0, with ends at 9.8, 11 and 12, the
    // first goes and nextEnd_ becomes 11. A stopped voice may leave it too early, which costs only
    // an extra pass.
    nextEnd_ = std::numeric_limits<double>::infinity();
    std::erase_if(voices_, [this, now](const Voice& v) {
        if (v.loop) return false;
        if (now < v.end) {
            nextEnd_ = std::min(nextEnd_, v.end);
            return false;
        }
        EndVoice(v);
        return true;
    });
}

// Goes through IsAudible, which reaps, so Reap must not call back into this.
void AudioDevice::ApplyPause() {
    // Nothing audible: pause, so the device thread stops mixing silence.
    if (mixer_) mixer_->SetPaused(!IsAudible());
}

void AudioDevice::EndVoice(const Voice& v) {
    // The channel is negative for a voice kept on time only: silent output, or a Play that failed.
    if (mixer_ && v.channel >= 0) mixer_->Halt(v.channel);
}

bool AudioDevice::EnsureHardware() {
    if (mixer_) return true;
    if (output_ != AudioOutput::Auto) return false;
    auto opened = MixerOutput::Open({driver_, bufferFrames_});
    startup::Mark(opened ? "sound device open" : "no sound device");
    if (!opened) {
        // One plain line, then silence for the rest of the run: sound is optional, and a
        // machine without a card is not an error the player can do anything about.
        Log("audio: no sound device (" + opened.error() + "); playing silently");
        // Makes the check above turn later calls away, so opening is not tried again for each
        // sound until Configure picks Auto.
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
