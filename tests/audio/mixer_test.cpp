/*
 * Mixes tiny hand-written clips and compares the result, frame by frame, with values worked out on
 * paper. Play puts a clip on a channel and returns its number, or -1 when it cannot, and each Mix
 * call carries on from where the last one stopped. The output is interleaved stereo, so left
 * samples sit at even indices and right samples at odd ones. No sound device is needed, because
 * the test asks for the buffers itself.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/audio/Mixer.h"

using engine::AudioClip;
using engine::AudioClipPtr;
using engine::Mixer;

namespace {

// The format must be one that Create accepts, since value() is taken unchecked: a stereo clip, for
// example, needs an even number of samples.
AudioClipPtr Clip(std::vector<float> samples, int channels = 1, int rate = 44100) {
    return AudioClip::Create("m", rate, channels, std::move(samples)).value();
}

// `frames` stereo frames of what the mixer makes, mixed in buffers of `chunk` frames.
std::vector<float> MixFrames(Mixer& mixer, std::size_t frames, std::size_t chunk = 1024) {
    std::vector<float> out(2 * frames);
    for (std::size_t at = 0; at < frames; at += chunk) {
        // The offset is doubled because a frame is two floats. The last buffer may be shorter: 8
        // frames in chunks of 5 are mixed as 5 and then 3.
        mixer.Mix(out.data() + 2 * at, std::min(chunk, frames - at));
    }
    return out;
}

}  // namespace

TEST(Mixer, SumsChannelsMonoOnBothSidesAndClampsAtFullScale) {
    Mixer mixer(44100);
    ASSERT_GE(mixer.Play(Clip({0.5f, -0.25f, 0.8f}), 1.0f, false), 0);
    ASSERT_GE(mixer.Play(Clip({0.1f, 0.2f, 0.3f, 0.4f}, 2), 0.5f, false), 0);
    ASSERT_GE(mixer.Play(Clip({0.9f, -1.0f, 0.0f}), 1.0f, false), 0);
    const std::vector<float> expected = {
        1.0f,  1.0f,   // 0.5 + 0.05 + 0.9 and 0.5 + 0.1 + 0.9, clamped
        -1.0f, -1.0f,  // -0.25 + 0.15 - 1 and -0.25 + 0.2 - 1, clamped
        0.8f,  0.8f,   // the stereo clip has ended
        0.0f,  0.0f,   // everything has ended
    };
    // One frame more than the longest clips have, to see that silence follows them.
    const std::vector<float> out = MixFrames(mixer, 4);
    for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_FLOAT_EQ(out[i], expected[i]) << i;
}

TEST(Mixer, OneShotsEndAndLoopsWrapWhateverTheBufferSize) {
    // Chunks of 1, 2 and 5 put buffer edges at different points of the three-frame loop, while
    // 1024 takes everything in one call and has to wrap inside it.
    for (std::size_t chunk : {1u, 2u, 5u, 1024u}) {
        SCOPED_TRACE(chunk);
        Mixer mixer(44100);
        const int loop = mixer.Play(Clip({0.1f, 0.2f, 0.3f}), 1.0f, true);
        const int once = mixer.Play(Clip({0.5f, 0.5f}), 1.0f, false);
        ASSERT_GE(loop, 0);
        ASSERT_GE(once, 0);
        const std::vector<float> out = MixFrames(mixer, 8, chunk);
        // The one-shot adds 0.5 to the first two frames, giving 0.6 and 0.7. From then on the loop
        // is alone: 0.3, then 0.1, 0.2, 0.3 again.
        const float left[] = {0.6f, 0.7f, 0.3f, 0.1f, 0.2f, 0.3f, 0.1f, 0.2f};
        for (std::size_t i = 0; i < 8; ++i) {
            EXPECT_FLOAT_EQ(out[2 * i], left[i]) << i;
            EXPECT_FLOAT_EQ(out[2 * i + 1], left[i]) << i;
        }
        // A one-shot that ran out keeps its channel until it is halted.
        EXPECT_TRUE(mixer.IsTaken(once));
    }
}

TEST(Mixer, AClipAtAnotherRateIsInterpolatedToTheOutputRate) {
    Mixer mixer(44100);
    // At half the output rate the read position moves half a clip frame at a time: 0, 0.5, 1 and
    // so on. At 2.5 it lies between 0.8 and silence, which gives 0.4.
    ASSERT_GE(mixer.Play(Clip({0.0f, 0.4f, 0.8f}, 1, 22050), 1.0f, false), 0);
    const std::vector<float> out = MixFrames(mixer, 8);
    // Two output frames per clip frame, halfway between neighbours; after the last frame
    // the clip fades to the silence that follows it.
    const float left[] = {0.0f, 0.2f, 0.4f, 0.6f, 0.8f, 0.4f, 0.0f, 0.0f};
    for (std::size_t i = 0; i < 8; ++i) EXPECT_NEAR(out[2 * i], left[i], 1e-6f) << i;
}

TEST(Mixer, GainHaltAndTheChannelLimit) {
    Mixer mixer(44100);
    AudioClipPtr clip = Clip(std::vector<float>(100, 0.5f));
    // Looping a constant 0.5 makes each mixed frame depend on the gain alone, however far the clip
    // has advanced.
    const int channel = mixer.Play(clip, 1.0f, true);
    mixer.SetGain(channel, 0.5f);
    EXPECT_FLOAT_EQ(MixFrames(mixer, 1)[0], 0.25f);
    mixer.SetGain(channel, 7.0f);  // clamped to full gain
    EXPECT_FLOAT_EQ(MixFrames(mixer, 1)[0], 0.5f);

    mixer.Halt(channel);
    EXPECT_FALSE(mixer.IsTaken(channel));
    // Only the local pointer is left, so a halted channel does not keep its samples in memory.
    EXPECT_EQ(clip.use_count(), 1);  // the mixer let go of the clip
    EXPECT_FLOAT_EQ(MixFrames(mixer, 1)[0], 0.0f);

    for (int i = 0; i < Mixer::kMaxChannels; ++i) {
        // A gain of zero still occupies a channel, and the numbers start at 0 again because the
        // halted channel was freed.
        EXPECT_EQ(mixer.Play(clip, 0.0f, true), i) << "freed channels are taken first";
    }
    EXPECT_EQ(mixer.Play(clip, 1.0f, false), -1);
    // With all channels taken, freeing one in the middle shows that the next clip gets exactly
    // that one.
    mixer.Halt(7);
    EXPECT_EQ(mixer.Play(clip, 1.0f, false), 7);
    EXPECT_EQ(mixer.Play(nullptr, 1.0f, false), -1);
}

TEST(Mixer, ADeferredClipIsPlayedFromItsMadeSamples) {
    Mixer mixer(44100);
    auto clip = AudioClip::CreateDeferred("later", 44100, 1, 2, [] {
        return std::vector<float>{0.25f, -0.25f};
    });
    ASSERT_TRUE(clip.ok());
    ASSERT_GE(mixer.Play(*clip, 1.0f, false), 0);
    // Nothing here waits for the worker, so the real samples must be in place by the time they are
    // mixed, not silence.
    const std::vector<float> out = MixFrames(mixer, 2);
    EXPECT_EQ(out, (std::vector<float>{0.25f, 0.25f, -0.25f, -0.25f}));
}
