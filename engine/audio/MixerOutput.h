#pragma once

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/platform/Result.h"

struct Mix_Chunk;

namespace engine {

// The sound card through SDL_mixer: each voice plays a clip on a mixer channel of its own.
// Used only by AudioDevice, on the main thread.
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
    // Paused, the device thread stops calling the mixer: an idle game mixes nothing.
    void SetPaused(bool paused);
    bool paused() const { return paused_; }

  private:
    struct Converted {
        AudioClipPtr clip;  // kept so the mixer never reads freed samples
        std::vector<unsigned char> data;
        Mix_Chunk* chunk = nullptr;
    };

    MixerOutput() = default;
    Mix_Chunk* ChunkFor(const AudioClipPtr& clip, std::string& error);
    void DropUnusedChunks();
    int FreeChannel();

    int frequency_ = 0;
    unsigned short format_ = 0;
    int channels_ = 0;
    unsigned deviceId_ = 0;  // SDL's id of the device the mixer opened, 0 when not found
    bool paused_ = false;
    std::vector<bool> busy_;  // per mixer channel: owned by a voice
    std::unordered_map<const AudioClip*, Converted> chunks_;
};

}  // namespace engine
