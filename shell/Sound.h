#pragma once

#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"

namespace shell {

// The shell's sound effects (dialog buttons and the like): a one-shot channel and a second
// channel for long effects. The switch "sound_enabled" (default on) mutes both.
class Sound : public engine::Behaviour {
  public:
    enum class Button { Default = 0 };
    enum class Others { Other1 = 0, Other2 = 1 };

    static Sound* instance() { return instance_; }

    engine::Ref<engine::AudioSource> audioSource;
    engine::Ref<engine::AudioSource> loopAudioSource;
    std::vector<engine::AudioClipPtr> buttonClips;  // indexed by Button
    std::vector<engine::AudioClipPtr> otherClips;   // indexed by Others

    static bool IsEnabled();
    static bool IsMuted() { return !IsEnabled(); }
    void SetEnabled(bool enabled);
    // Mutes both channels when sound is off.
    void UpdateSetting();
    // Once on the effects channel; the channel's mute silences it when sound is off.
    void Play(engine::AudioClipPtr clip);
    // Starts `source` only when sound is on.
    void Play(engine::AudioSource& source);
    void PlayButton(Button type);
    void Play(Others type, float volume);
    void PlayLooping(Others type, float volume);
    void StopLooping();

  protected:
    void Awake() override;
    void Start() override;
    void OnDestroy() override;

  private:
    static inline Sound* instance_ = nullptr;
};

}  // namespace shell
