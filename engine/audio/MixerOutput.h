#pragma once

#include <memory>
#include <string>

#include "engine/audio/AudioClip.h"
#include "engine/audio/Mixer.h"
#include "engine/platform/Result.h"

namespace engine {

// The sound card through SDL's audio device, fed by our own Mixer from SDL's audio callback:
// stereo float at 44.1 kHz, which SDL converts to whatever the card takes. Used only by
// AudioDevice, on the main thread; the callback runs on SDL's audio thread, and every change
// to the mixer is made under the device's lock.
class MixerOutput {
  public:
    struct Options {
        std::string driver;       // SDL audio driver; empty: SDL's choice
        int bufferFrames = 1024;  // mixing chunk; latency is about this / 44100 s
    };

    static Result<std::unique_ptr<MixerOutput>> Open(const Options& options);
    ~MixerOutput();
    MixerOutput(const MixerOutput&) = delete;
    MixerOutput& operator=(const MixerOutput&) = delete;

    // The channel now playing the clip, or -1 (with the reason in `error`).
    int Play(const AudioClipPtr& clip, float gain, bool loop, std::string& error);
    // Ends the channel's sound and frees the channel for the next Play.
    void Halt(int channel);
    void SetGain(int channel, float gain);
    // Paused, the device thread stops calling the mixer: an idle game mixes nothing. A
    // device opens paused.
    void SetPaused(bool paused);
    bool paused() const { return paused_; }

  private:
    explicit MixerOutput(int rate) : mixer_(rate) {}
    static void Callback(void* self, unsigned char* stream, int bytes);

    Mixer mixer_;
    unsigned deviceId_ = 0;
    bool paused_ = true;
};

}  // namespace engine
