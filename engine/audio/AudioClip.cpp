/*
 * Builds clips whose samples sit behind a shared future, whether they arrive finished or are still
 * being computed. Both factories check the format first and clamp the samples before publishing
 * them, so readers see only values in [-1, 1]. Create fills the future on the spot; CreateDeferred
 * starts a worker that fills it later, and a reader waits in samples() until then.
 */
#include "engine/audio/AudioClip.h"

#include <chrono>
#include <cmath>
#include <exception>
#include <optional>
#include <system_error>

#include "engine/platform/Log.h"

namespace engine {
namespace {

std::optional<std::string> CheckFormat(const std::string& name, int sampleRate, int channels) {
    if (sampleRate < 8000 || sampleRate > 192000) {
        return "audio clip '" + name + "': sample rate " + std::to_string(sampleRate) +
               " is outside 8000..192000";
    }
    if (channels != 1 && channels != 2) {
        return "audio clip '" + name + "': " + std::to_string(channels) +
               " channels (only mono and stereo are played)";
    }
    return std::nullopt;
}

void ClampToFullScale(const std::string& name, std::vector<float>& samples) {
    std::size_t fixed = 0;
    for (float& s : samples) {
        // NaN fails both comparisons below, so it needs its own test.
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
}

}  // namespace

Result<AudioClipPtr> AudioClip::Create(std::string name, int sampleRate, int channels,
                                       std::vector<float> samples) {
    if (auto bad = CheckFormat(name, sampleRate, channels)) return Error{*bad};
    // CheckFormat has ruled out zero channels, so the modulo is defined. Stereo with 5 samples
    // leaves 1 over and is refused; mono passes with any count.
    if (samples.size() % static_cast<std::size_t>(channels) != 0) {
        return Error{"audio clip '" + name + "': " + std::to_string(samples.size()) +
                     " samples are not whole stereo frames"};
    }
    ClampToFullScale(name, samples);
    // The constructor is private, so make_shared cannot reach it. The frame count is taken before
    // samples is moved away below: 88200 stereo samples give 44100 frames.
    std::shared_ptr<AudioClip> clip(
        new AudioClip(std::move(name), sampleRate, channels, samples.size() / channels));
    std::promise<std::vector<float>> made;
    made.set_value(std::move(samples));
    clip->samples_ = made.get_future().share();
    return AudioClipPtr(std::move(clip));
}

Result<AudioClipPtr> AudioClip::CreateDeferred(std::string name, int sampleRate, int channels,
                                               std::size_t frames,
                                               std::function<std::vector<float>()> make) {
    if (auto bad = CheckFormat(name, sampleRate, channels)) return Error{*bad};
    if (!make) return Error{"audio clip '" + name + "': nothing makes its samples"};
    std::shared_ptr<AudioClip> clip(new AudioClip(name, sampleRate, channels, frames));
    const std::size_t count = frames * static_cast<std::size_t>(channels);
    auto task = [name = std::move(name), count, make = std::move(make)] {
        std::vector<float> samples;
        try {
            samples = make();
        } catch (const std::exception& e) {
            LogError("audio clip '" + name + "': making the samples failed (" + e.what() +
                     "); it plays silence");
            // Left empty, so the length check that follows fills it with count zeros.
            samples.clear();
        }
        if (samples.size() != count) {
            LogError("audio clip '" + name + "': " + std::to_string(samples.size()) +
                     " samples made where " + std::to_string(count) +
                     " were announced; cut or padded with silence");
            samples.resize(count, 0.0f);
        }
        ClampToFullScale(name, samples);
        return samples;
    };
    try {
        // task is passed as a copy, so it is still intact for the fallback. A future from async
        // waits in its destructor, so dropping a clip's last reference can block until make has
        // finished.
        clip->samples_ = std::async(std::launch::async, task).share();
    } catch (const std::system_error& e) {
        // No thread to be had: the samples are made on their first read instead.
        LogError("audio clip '" + clip->name() + "': no worker thread (" + e.what() +
                 "); made when first played");
        clip->samples_ = std::async(std::launch::deferred, std::move(task)).share();
    }
    return AudioClipPtr(std::move(clip));
}

bool AudioClip::ready() const {
    // A deferred future reports neither ready nor timeout, so a clip without a worker gives false
    // until a first read has made its samples.
    return samples_.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
}

}  // namespace engine
