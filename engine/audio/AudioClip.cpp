#include "engine/audio/AudioClip.h"

#include <cmath>

#include "engine/platform/Log.h"

namespace engine {

Result<AudioClipPtr> AudioClip::Create(std::string name, int sampleRate, int channels,
                                       std::vector<float> samples) {
    if (sampleRate < 8000 || sampleRate > 192000) {
        return Error{"audio clip '" + name + "': sample rate " + std::to_string(sampleRate) +
                     " is outside 8000..192000"};
    }
    if (channels != 1 && channels != 2) {
        return Error{"audio clip '" + name + "': " + std::to_string(channels) +
                     " channels (only mono and stereo are played)"};
    }
    if (samples.size() % static_cast<std::size_t>(channels) != 0) {
        return Error{"audio clip '" + name + "': " + std::to_string(samples.size()) +
                     " samples are not whole stereo frames"};
    }
    std::size_t fixed = 0;
    for (float& s : samples) {
        if (std::isnan(s)) {
            s = 0.0f;
            ++fixed;
        } else if (s > 1.0f || s < -1.0f) {
            s = s > 0.0f ? 1.0f : -1.0f;
            ++fixed;
        }
    }
    if (fixed > 0) {
        LogError("audio clip '" + name + "': " + std::to_string(fixed) +
                 " samples beyond full scale were clamped");
    }
    return AudioClipPtr(new AudioClip(std::move(name), sampleRate, channels, std::move(samples)));
}

}  // namespace engine
