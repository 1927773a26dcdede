#pragma once

#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"

namespace shell {

// The shell's music player: one channel, a clip per type, and a fade-out before each switch.
// The switch "music_enabled" (default on) decides whether anything is heard.
class Music : public engine::Behaviour {
  public:
    enum class Type { None = 0, MainMusic = 1 };

    static Music* instance() { return instance_; }

    engine::Ref<engine::AudioSource> audioSource;
    std::vector<engine::AudioClipPtr> musicClips;  // indexed by Type

    Type currentType() const { return currentType_; }

    static bool IsEnabled();
    static bool IsMuted() { return !IsEnabled(); }
    void SetEnabled(bool enabled, bool updateMusic);
    // Plays the current type when enabled, stops the channel when not.
    void UpdateSetting();
    // Switches to `type` (after a fade) unless it already plays; None does nothing.
    void Play(Type type);
    void Play() { Play(currentType_); }
    void Stop();
    // Fades the channel out in steps of 0.2 every 0.1 s, switches the clip, starts it when
    // enabled and restores full volume.
    engine::Routine PlayNewMusic(Type type);

  protected:
    void Awake() override;
    void OnDestroy() override;

  private:
    static inline Music* instance_ = nullptr;
    Type currentType_ = Type::None;
};

}  // namespace shell
