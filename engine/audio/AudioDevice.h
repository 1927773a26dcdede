#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"

namespace engine {

class MixerOutput;

// Where sound goes. Auto opens the sound card on the first sound and falls back to Silent
// when that fails; Silent needs no hardware (headless runs, tests, CI).
enum class AudioOutput { Auto, Silent };

// One playing clip, as AudioSource sees it.
using VoiceId = std::uint64_t;  // 0: none

// The process's audio device: a table of playing voices kept on engine time (unscaled, so a
// paused game's time scale does not stretch sounds). That table is the truth for both
// outputs: a one-shot ends when its length has elapsed, a loop plays until stopped, gains
// and mutes are kept, so game code and tests behave the same with or without a sound card.
// The sound card only mirrors the table, and is paused whenever nothing audible plays.
// At most kMaxVoices play at once: a new voice beyond that ends the oldest one-shot.
// Main thread only.
class AudioDevice {
  public:
    static constexpr std::size_t kMaxVoices = 64;

    static AudioDevice& Get();

    // Chooses the output. Stops every voice and closes the sound card if it was open; Auto
    // opens it again on the next sound. A fresh device is Silent until configured.
    void Configure(AudioOutput output);
    // From settings: audio.device ("auto" | "silent"), audio.driver (an SDL audio driver
    // name, empty for SDL's choice) and audio.buffer_frames. `headless` forces Silent.
    void ConfigureFromSettings(bool headless);
    AudioOutput output() const { return output_; }
    // Whether the sound card is open (it opens on the first sound with Auto).
    bool isHardwareOpen() const { return mixer_ != nullptr; }
    // Whether the sound card is open and mixing (not paused).
    bool isMixing() const;

    // Master volume 0..1 and mute, applied on top of every voice's own gain.
    float masterVolume() const { return masterVolume_; }
    void SetMasterVolume(float volume);
    bool masterMute() const { return masterMute_; }
    void SetMasterMute(bool mute);

    // Voices. A null or empty clip starts nothing and gives 0; so does a new voice when
    // every voice is a loop and there are kMaxVoices of them.
    VoiceId Start(AudioClipPtr clip, float gain, bool loop);
    void Stop(VoiceId voice);
    bool IsPlaying(VoiceId voice);
    void SetGain(VoiceId voice, float gain);
    // Ends the voices whose time is up and pauses the sound card when nothing audible is
    // left. Every query does this too; sources also call it when a one-shot is due to end.
    void Update();

    struct VoiceInfo {
        VoiceId id;
        AudioClipPtr clip;
        float gain;    // as given by the source
        float output;  // what is heard: gain x master volume, 0 when master-muted
        bool loop;
    };
    std::vector<VoiceInfo> Voices();
    // Some voice plays at a level above zero: only then does the sound card mix.
    bool IsAudible();

    // Stops everything, closes the sound card and returns to a fresh device's state.
    void Shutdown();

    ~AudioDevice();

  private:
    struct Voice {
        VoiceId id;
        AudioClipPtr clip;
        float gain;
        bool loop;
        double end;  // engine unscaled time; unused for loops
        int channel = -1;
    };

    AudioDevice() = default;
    float OutputOf(float gain) const;
    void Reap();
    std::vector<Voice>::iterator Find(VoiceId voice);
    void ApplyPause();
    void EndVoice(const Voice& v);
    bool EnsureHardware();
    void CloseHardware();

    AudioOutput output_ = AudioOutput::Silent;
    std::string driver_;
    int bufferFrames_ = 1024;
    std::unique_ptr<MixerOutput> mixer_;
    float masterVolume_ = 1.0f;
    bool masterMute_ = false;
    std::vector<Voice> voices_;  // in the order started, so by id
    // The earliest end of a one-shot: until then nothing is reaped.
    double nextEnd_ = std::numeric_limits<double>::infinity();
    VoiceId nextId_ = 1;
};

}  // namespace engine
