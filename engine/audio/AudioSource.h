#pragma once

#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioDevice.h"
#include "engine/core/Behaviour.h"

namespace engine {

// A channel on a screen object: its own clip played with Play (looping or not), and any
// number of overlapping one-shots. Volume and mute act at once on everything it plays,
// including sounds already playing. Disabling or destroying the source stops its sounds;
// a disabled source plays nothing.
class AudioSource : public Behaviour {
  public:
    AudioSource() = default;
    ~AudioSource() override;

    const AudioClipPtr& clip() const { return clip_; }
    // A different clip stops the clip now playing (one-shots go on).
    void SetClip(AudioClipPtr clip);

    float volume() const { return volume_; }
    void SetVolume(float volume);  // clamped to 0..1
    bool mute() const { return mute_; }
    void SetMute(bool mute);  // muted sounds keep playing (and ending) on time, unheard
    bool loop() const { return loop_; }
    void SetLoop(bool loop);  // takes effect at the next Play

    // Plays the clip from its start, restarting it if it plays already.
    void Play();
    // Stops the clip and every one-shot of this source.
    void Stop();
    // Plays `clip` once at volume x `volumeScale` (0..1), over whatever already plays.
    void PlayOneShot(AudioClipPtr clip, float volumeScale = 1.0f);
    // Whether the clip or any one-shot of this source is still playing.
    bool isPlaying() const;

  protected:
    void OnDisable() override;

  private:
    struct Voice {
        VoiceId id;
        float scale;
    };

    float GainOf(float scale) const { return mute_ ? 0.0f : volume_ * scale; }
    bool CanPlay(const char* what, const AudioClipPtr& clip);
    void WakeAtEnd(double seconds);  // from now
    void ApplyGains();
    void Prune() const;
    void StopAll();

    AudioClipPtr clip_;
    // One wake-up at the end of the last sound to end, however many one-shots play.
    RoutineHandle wake_;
    double wakeAt_ = 0.0;  // unscaled time
    float volume_ = 1.0f;
    bool mute_ = false;
    bool loop_ = false;
    mutable VoiceId main_ = 0;
    mutable std::vector<Voice> shots_;
};

}  // namespace engine
