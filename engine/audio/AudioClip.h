#pragma once

#include <cstddef>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <vector>

#include "engine/platform/Result.h"

namespace engine {

class AudioClip;
using AudioClipPtr = std::shared_ptr<const AudioClip>;

// Sound held in memory: interleaved float PCM in [-1, 1], mono or stereo. Clips are
// immutable and shared, so a clip stays alive while any source or voice still plays it.
class AudioClip {
  public:
    static constexpr int kDefaultSampleRate = 44100;

    // Fails on a sample rate outside 8 kHz..192 kHz, a channel count other than 1 or 2, or
    // a sample count that is not a whole number of frames. Samples outside [-1, 1] (and
    // NaNs) are clamped (NaN to 0) with one log line.
    static Result<AudioClipPtr> Create(std::string name, int sampleRate, int channels,
                                       std::vector<float> samples);

    // A clip whose samples `make` computes on a worker thread, started now: its format
    // and length are known at once, so it can be handed out, played on the silent device
    // and timed before the samples exist; the first read of the samples waits for them.
    // What `make` returns is checked as Create checks it, and cut or padded with silence
    // (one log line) to `frames`; if it throws, the clip is silence.
    static Result<AudioClipPtr> CreateDeferred(std::string name, int sampleRate, int channels,
                                               std::size_t frames,
                                               std::function<std::vector<float>()> make);

    const std::string& name() const { return name_; }
    int sampleRate() const { return sampleRate_; }
    int channels() const { return channels_; }
    std::size_t frameCount() const { return frames_; }
    // Seconds of sound.
    double length() const { return static_cast<double>(frameCount()) / sampleRate_; }
    // frameCount() x channels() samples; waits for a deferred clip's worker.
    const std::vector<float>& samples() const { return samples_.get(); }
    // Whether samples() would return at once.
    bool ready() const;

  private:
    AudioClip(std::string name, int sampleRate, int channels, std::size_t frames)
        : name_(std::move(name)), sampleRate_(sampleRate), channels_(channels), frames_(frames) {}

    std::string name_;
    int sampleRate_;
    int channels_;
    std::size_t frames_;
    std::shared_future<std::vector<float>> samples_;
};

}  // namespace engine
