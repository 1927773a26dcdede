/*
 * Plays one music clip at a time and remembers the on/off switch as a stored setting. Play decides
 * whether a change is needed and starts PlayNewMusic, which fades, swaps the clip and only then
 * updates the current type.
 */
#include "shell/Music.h"

#include <string>

#include "engine/platform/Log.h"
#include "shell/CUtils.h"

namespace shell {

namespace {
constexpr const char* kEnabledKey = "music_enabled";
}

void Music::Awake() {
    instance_ = this;
}

void Music::OnDestroy() {
    if (instance_ == this) instance_ = nullptr;
}

bool Music::IsEnabled() {
    return CUtils::GetBool(kEnabledKey, true);
}

void Music::SetEnabled(bool enabled, bool updateMusic) {
    CUtils::SetBool(kEnabledKey, enabled);
    if (updateMusic) UpdateSetting();
}

void Music::UpdateSetting() {
    engine::AudioSource* source = audioSource.get();
    if (source == nullptr) return;
    if (IsEnabled()) {
        // Before a first switch the type is None, and Play returns at once.
        Play(currentType_);
    } else {
        source->Stop();
    }
}

void Music::Play(Type type) {
    if (type == Type::None) return;
    engine::AudioSource* source = audioSource.get();
    if (source == nullptr) {
        engine::LogError("Music: no audio source; cannot play");
        return;
    }
    // The same type starts again if the source was stopped.
    if (type != currentType_ || !source->isPlaying()) StartRoutine(PlayNewMusic(type));
}

void Music::Stop() {
    if (engine::AudioSource* source = audioSource.get()) source->Stop();
}

engine::Routine Music::PlayNewMusic(Type type) {
    // From volume 1.0 this takes five steps, about 0.5 s. Stopping below 0.1 instead of at exactly
    // 0 tolerates float rounding.
    while (audioSource && audioSource->volume() >= 0.1f) {
        audioSource->SetVolume(audioSource->volume() - 0.2f);
        co_await engine::WaitSeconds{0.1};
    }
    // Fetched after the waits, during which the source may have disappeared.
    engine::AudioSource* source = audioSource.get();
    if (source == nullptr) {
        engine::LogError("Music: the audio source is gone; the switch is dropped");
        co_return;
    }
    const auto index = static_cast<std::size_t>(type);
    if (index >= musicClips.size()) {
        engine::LogError("Music: no clip for type " + std::to_string(index));
        co_return;
    }
    source->Stop();
    currentType_ = type;
    source->SetClip(musicClips[index]);
    // When disabled, the clip and type are still set, so UpdateSetting can start them later.
    if (IsEnabled()) source->Play();
    source->SetVolume(1.0f);
}

}  // namespace shell
