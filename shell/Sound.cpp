/*
 * Plays the shell's effects on two channels and keeps their mute in step with a stored switch.
 * SetEnabled stores the switch and UpdateSetting copies it to the channels, so sounds played there
 * need no check of their own. Clips are picked by casting the enum value to an index into the
 * scene's lists.
 */
#include "shell/Sound.h"

#include <string>

#include "engine/platform/Log.h"
#include "shell/CUtils.h"

namespace shell {

namespace {

constexpr const char* kEnabledKey = "sound_enabled";

// The clip at `index`, or null (logged) when the scene gave none there.
engine::AudioClipPtr ClipAt(const std::vector<engine::AudioClipPtr>& clips, int index,
                            const char* what) {
    if (index < 0 || static_cast<std::size_t>(index) >= clips.size()) {
        engine::LogError(std::string("Sound: no ") + what + " clip " + std::to_string(index));
        return nullptr;
    }
    // The entry itself can be null, so callers test the result.
    return clips[static_cast<std::size_t>(index)];
}

}  // namespace

void Sound::Awake() {
    instance_ = this;
}

void Sound::Start() {
    UpdateSetting();
}

void Sound::OnDestroy() {
    // An older object destroyed after a newer one woke must not clear the newer one's entry.
    if (instance_ == this) instance_ = nullptr;
}

bool Sound::IsEnabled() {
    return CUtils::GetBool(kEnabledKey, true);
}

void Sound::SetEnabled(bool enabled) {
    CUtils::SetBool(kEnabledKey, enabled);
    UpdateSetting();
}

void Sound::UpdateSetting() {
    const bool mute = !IsEnabled();
    // Either channel may be unset and is then skipped.
    if (audioSource) audioSource->SetMute(mute);
    if (loopAudioSource) loopAudioSource->SetMute(mute);
}

void Sound::Play(engine::AudioClipPtr clip) {
    if (!audioSource) {
        engine::LogError("Sound: no effects channel");
        return;
    }
    audioSource->PlayOneShot(std::move(clip));
}

void Sound::Play(engine::AudioSource& source) {
    // The switch is read only at this moment. UpdateSetting does not reach `source`, so turning
    // sound off later does not silence it.
    if (IsEnabled()) source.Play();
}

void Sound::PlayButton(Button type) {
    if (auto clip = ClipAt(buttonClips, static_cast<int>(type), "button")) Play(clip);
}

void Sound::Play(Others type, float volume) {
    auto clip = ClipAt(otherClips, static_cast<int>(type), "effect");
    if (!clip || !audioSource) return;
    // The volume is set on the shared channel, and Play(clip) sets none of its own.
    audioSource->SetVolume(volume);
    audioSource->PlayOneShot(clip);
}

void Sound::PlayLooping(Others type, float volume) {
    auto clip = ClipAt(otherClips, static_cast<int>(type), "effect");
    if (!clip || !loopAudioSource) return;
    loopAudioSource->SetVolume(volume);
    // Uses the second channel so that StopLooping can end it without cutting off the short
    // effects.
    loopAudioSource->PlayOneShot(clip);
}

void Sound::StopLooping() {
    if (loopAudioSource) loopAudioSource->Stop();
}

}  // namespace shell
