/*
 * Plays clips through the shared device and remembers the ids it gets back: main_ for Play, shots_
 * for overlapping one-shots. The device decides when a voice ends, so these ids can go stale, and
 * Prune drops those that have. Sounds that end by themselves also get a wake-up routine, and
 * disabling or destroying the source stops what it started.
 */
#include "engine/audio/AudioSource.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/platform/Log.h"

namespace engine {
namespace {

// Resumes the run loop when the last sound ends, so the device can pause even if the game
// is idle.
Routine DeviceUpdateAfter(double seconds) {
    co_await WaitRealSeconds{seconds};
    AudioDevice::Get().Update();
}

}  // namespace

AudioSource::~AudioSource() {
    StopAll();
}

void AudioSource::SetClip(AudioClipPtr clip) {
    if (clip == clip_) return;
    // Only the main voice belongs to the old clip; one-shots play on.
    if (main_ != 0) {
        AudioDevice::Get().Stop(main_);
        main_ = 0;
    }
    clip_ = std::move(clip);
}

void AudioSource::SetVolume(float volume) {
    if (std::isnan(volume)) {
        LogError("AudioSource '" + name() + "': volume is not a number; kept at " +
                 std::to_string(volume_));
        return;
    }
    volume_ = std::clamp(volume, 0.0f, 1.0f);
    ApplyGains();
}

void AudioSource::SetMute(bool mute) {
    mute_ = mute;
    ApplyGains();
}

// A voice already playing keeps the flag it was started with; the new one counts from the next
// Play.
void AudioSource::SetLoop(bool loop) {
    loop_ = loop;
}

bool AudioSource::CanPlay(const char* what, const AudioClipPtr& clip) {
    if (!clip) {
        LogError("AudioSource '" + name() + "': " + what + " without a clip");
        return false;
    }
    return isActiveAndEnabled();
}

void AudioSource::Play() {
    if (!CanPlay("Play", clip_)) return;
    AudioDevice& device = AudioDevice::Get();
    // Stopped before its id is overwritten, or an old loop would play on with nothing here able to
    // stop it.
    if (main_ != 0) device.Stop(main_);
    main_ = device.Start(clip_, GainOf(1.0f), loop_);
    if (main_ != 0 && !loop_) WakeAtEnd(clip_->length());
}

void AudioSource::Stop() {
    StopAll();
}

void AudioSource::PlayOneShot(AudioClipPtr clip, float volumeScale) {
    if (!CanPlay("PlayOneShot", clip)) return;
    const float scale = std::isnan(volumeScale) ? 0.0f : std::clamp(volumeScale, 0.0f, 1.0f);
    Prune();
    // Read before the clip is moved into Start.
    const double seconds = clip->length();
    const VoiceId id = AudioDevice::Get().Start(std::move(clip), GainOf(scale), false);
    if (id == 0) return;
    shots_.push_back({id, scale});
    WakeAtEnd(seconds);
}

bool AudioSource::isPlaying() const {
    Prune();
    return main_ != 0 || !shots_.empty();
}

void AudioSource::OnDisable() {
    StopAll();
    wake_ = {};  // a disabled host's routines are stopped
}

// One pending wake-up covers the latest end. With one set for 13.0, a sound ending at 12.0 changes
// nothing, while one ending at 16.0 replaces it.
void AudioSource::WakeAtEnd(double seconds) {
    const double at = Time::unscaledTime() + seconds;
    if (wake_.valid() && at <= wakeAt_) return;  // the pending wake-up comes after this end
    StopRoutine(wake_);
    wake_ = StartRoutine(DeviceUpdateAfter(seconds));
    wakeAt_ = at;
}

void AudioSource::ApplyGains() {
    AudioDevice& device = AudioDevice::Get();
    if (main_ != 0) device.SetGain(main_, GainOf(1.0f));
    for (const Voice& v : shots_) device.SetGain(v.id, GainOf(v.scale));
}

// Also clears voices the device ended early to make room for others.
void AudioSource::Prune() const {
    AudioDevice& device = AudioDevice::Get();
    if (main_ != 0 && !device.IsPlaying(main_)) main_ = 0;
    std::erase_if(shots_, [&device](const Voice& v) { return !device.IsPlaying(v.id); });
}

void AudioSource::StopAll() {
    AudioDevice& device = AudioDevice::Get();
    if (main_ != 0) device.Stop(main_);
    main_ = 0;
    for (const Voice& v : shots_) device.Stop(v.id);
    shots_.clear();
}

}  // namespace engine
