/*
 * Keeps a table of channels whose index is the handle callers hold. Play fills the first slot
 * without a clip, Halt resets a slot, and Mix adds the sounding ones into one stereo buffer.
 * Holding a clip makes a slot taken, while `sounding` makes it heard; mixing clears only the
 * latter, so a finished one-shot keeps its index from being reused until Halt.
 */
#include "engine/audio/Mixer.h"

#include <algorithm>
#include <cmath>

namespace engine {

int Mixer::Play(const AudioClipPtr& clip, float gain, bool loop) {
    if (!clip || clip->frameCount() == 0) return -1;
    // Slots are reset but not erased, so the indices of other channels stay valid.
    auto free = std::find_if(channels_.begin(), channels_.end(),
                             [](const Channel& c) { return c.clip == nullptr; });
    if (free == channels_.end()) {
        if (channels_.size() >= static_cast<std::size_t>(kMaxChannels)) return -1;
        free = channels_.emplace(channels_.end());
    }
    Channel& c = *free;
    c.clip = clip;
    c.samples = clip->samples().data();
    c.frames = clip->frameCount();
    c.channels = clip->channels();
    // A 22050 Hz clip on a 44100 Hz output gets step 0.5: each clip frame spans two output frames.
    c.step = static_cast<double>(clip->sampleRate()) / outputRate_;
    c.position = 0.0;
    c.gain = std::clamp(gain, 0.0f, 1.0f);
    c.loop = loop;
    c.sounding = true;
    return static_cast<int>(free - channels_.begin());
}

void Mixer::Halt(int channel) {
    if (channel < 0 || static_cast<std::size_t>(channel) >= channels_.size()) return;
    channels_[static_cast<std::size_t>(channel)] = Channel{};
}

void Mixer::SetGain(int channel, float gain) {
    if (channel < 0 || static_cast<std::size_t>(channel) >= channels_.size()) return;
    channels_[static_cast<std::size_t>(channel)].gain = std::clamp(gain, 0.0f, 1.0f);
}

bool Mixer::IsTaken(int channel) const {
    return channel >= 0 && static_cast<std::size_t>(channel) < channels_.size() &&
           channels_[static_cast<std::size_t>(channel)].clip != nullptr;
}

void Mixer::Mix(float* out, std::size_t frames) {
    std::fill(out, out + 2 * frames, 0.0f);
    for (Channel& c : channels_) {
        if (c.sounding) MixChannel(c, out, frames);
    }
    // Clamped after summing: two channels at 0.7 give 1.4, cut to 1.
    for (std::size_t i = 0; i < 2 * frames; ++i) out[i] = std::clamp(out[i], -1.0f, 1.0f);
}

void Mixer::MixChannel(Channel& c, float* out, std::size_t frames) {
    const float gain = c.gain;
    const bool stereo = c.channels == 2;
    const auto sample = [&c, stereo](std::size_t frame, int side) {
        return c.samples[stereo ? 2 * frame + side : frame];
    };
    // Equal rates divide to exactly 1.0, so the position stays a whole frame here.
    if (c.step == 1.0) {
        // The clip is at the output rate: frame for frame, no interpolation.
        std::size_t at = static_cast<std::size_t>(c.position);
        for (std::size_t i = 0; i < frames; ++i) {
            // Tested before reading, so a one-shot ending exactly with the buffer stays `sounding`
            // until the next Mix.
            if (at >= c.frames) {
                if (!c.loop) {
                    c.sounding = false;
                    break;
                }
                at = 0;
            }
            out[2 * i] += gain * sample(at, 0);
            out[2 * i + 1] += gain * sample(at, 1);
            ++at;
        }
        c.position = static_cast<double>(at);
        return;
    }
    const double length = static_cast<double>(c.frames);
    double position = c.position;
    for (std::size_t i = 0; i < frames; ++i) {
        if (position >= length) {
            if (!c.loop) {
                c.sounding = false;
                break;
            }
            // Keeps the overshoot so the loop stays in time: with length 100, position 100.5
            // becomes 0.5, not 0.
            position = std::fmod(position, length);
        }
        const auto at = static_cast<std::size_t>(position);
        const float frac = static_cast<float>(position - static_cast<double>(at));
        // The sample after the last is the first again in a loop, silence otherwise.
        const std::size_t next = at + 1 < c.frames ? at + 1 : 0;
        const float tail = at + 1 < c.frames || c.loop ? 1.0f : 0.0f;
        for (int side = 0; side < 2; ++side) {
            const float a = sample(at, side);
            const float b = tail * sample(next, side);
            // At position 2.25, frac is 0.25, so a = 0.4 and b = 0.8 blend to 0.5 before gain.
            out[2 * i + side] += gain * (a + (b - a) * frac);
        }
        position += c.step;
    }
    c.position = position;
}

}  // namespace engine
