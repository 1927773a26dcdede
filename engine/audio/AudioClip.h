#pragma once

#include <cstddef>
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

    const std::string& name() const { return name_; }
    int sampleRate() const { return sampleRate_; }
    int channels() const { return channels_; }
    std::size_t frameCount() const { return samples_.size() / channels_; }
    // Seconds of sound.
    double length() const { return static_cast<double>(frameCount()) / sampleRate_; }
    const std::vector<float>& samples() const { return samples_; }

  private:
    AudioClip(std::string name, int sampleRate, int channels, std::vector<float> samples)
        : name_(std::move(name)),
          sampleRate_(sampleRate),
          channels_(channels),
          samples_(std::move(samples)) {}

    std::string name_;
    int sampleRate_;
    int channels_;
    std::vector<float> samples_;
};

}  // namespace engine
