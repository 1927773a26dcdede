#pragma once

#include <cstddef>
#include <vector>

#include "engine/audio/AudioClip.h"

namespace engine {

// Sums the playing clips into interleaved stereo float frames at one output rate. Each
// channel reads its clip's own float samples where they are, so a clip is never copied or
// converted: mono goes to both sides, a clip at another rate is stepped through with
// linear interpolation. Not thread-safe: MixerOutput calls it under the device's lock.
class Mixer {
  public:
    static constexpr int kMaxChannels = 64;

    explicit Mixer(int outputRate) : outputRate_(outputRate) {}

    // The channel now playing `clip` from its start, or -1 when every channel is taken.
    // Reads the clip's samples, so a deferred clip is waited for here, never while mixing.
    int Play(const AudioClipPtr& clip, float gain, bool loop);
    // Ends the channel's sound and releases its clip; the channel is free for the next Play.
    void Halt(int channel);
    void SetGain(int channel, float gain);
    // Whether the channel holds a clip (a one-shot that ran out holds it until halted).
    bool IsTaken(int channel) const;

    // Writes `frames` stereo frames into `out`, each sample clamped to [-1, 1], and moves
    // every channel on. A one-shot that runs out falls silent where it ends.
    void Mix(float* out, std::size_t frames);

  private:
    struct Channel {
        AudioClipPtr clip;  // held so the samples outlive the channel's use of them
        const float* samples = nullptr;
        std::size_t frames = 0;
        int channels = 1;
        double step = 1.0;  // clip frames per output frame
        double position = 0.0;
        float gain = 1.0f;
        bool loop = false;
        bool sounding = false;
    };

    void MixChannel(Channel& c, float* out, std::size_t frames);

    int outputRate_;
    std::vector<Channel> channels_;
};

}  // namespace engine
