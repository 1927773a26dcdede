/*
 * Checks what a clip holds once it has been made, by two routes. Create takes finished samples and
 * either refuses the format or returns a clip with its samples brought into range. CreateDeferred
 * takes a frame count and a function that makes the samples later, so length and channels are
 * known while the samples are still pending. Reading samples() on a deferred clip waits for them,
 * and the tests lean on that wait instead of sleeping.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <future>
#include <limits>
#include <stdexcept>

#include "engine/audio/AudioClip.h"
#include "engine/platform/Log.h"

using engine::AudioClip;

TEST(AudioClip, RejectsMalformedFormats) {
    // Each row breaks one rule. The 99 samples divide evenly into three channels, so only the
    // channel count can refuse that row, while 101 samples leave half a stereo frame over.
    struct Case {
        int rate;
        int channels;
        std::size_t samples;
    } cases[] = {{0, 1, 100},     {-44100, 1, 100}, {400000, 1, 100},
                 {44100, 0, 100}, {44100, 3, 99},   {44100, 2, 101}};
    for (const Case& c : cases) {
        auto clip = AudioClip::Create("bad", c.rate, c.channels, std::vector<float>(c.samples));
        EXPECT_FALSE(clip.ok()) << c.rate << " Hz, " << c.channels << " ch, " << c.samples;
    }
}

TEST(AudioClip, StereoFramesAndLength) {
    // Worked out left to right in integers: 48000 * 2 * 3 / 2 is 144000 samples, or 72000 stereo
    // frames, which last 1.5 s at 48 kHz.
    auto clip = AudioClip::Create("st", 48000, 2, std::vector<float>(48000 * 2 * 3 / 2));
    ASSERT_TRUE(clip.ok()) << clip.error();
    EXPECT_EQ((*clip)->frameCount(), 72000u);
    EXPECT_DOUBLE_EQ((*clip)->length(), 1.5);
}

TEST(AudioClip, ClampsSamplesBeyondFullScaleWithALogLine) {
    engine::log::Capture capture;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Three samples need correcting: 1.5, -3 and the NaN, which becomes silence. The final -1 is
    // exactly full scale, so it is kept and not counted.
    auto clip = AudioClip::Create("loud", 44100, 1, {0.5f, 1.5f, -3.0f, nan, -1.0f});
    ASSERT_TRUE(clip.ok());
    EXPECT_EQ((*clip)->samples(), (std::vector<float>{0.5f, 1.0f, -1.0f, 0.0f, -1.0f}));
    EXPECT_EQ(capture.Count("'loud'"), 1u);
    EXPECT_TRUE(capture.Contains("3 samples"));
}

TEST(AudioClip, ADeferredClipIsTimedAtOnceAndItsSamplesArriveFromTheWorker) {
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    // The function blocks until the test releases it, so the checks before that cannot race with a
    // quick worker. A shared_future can be copied along with the lambda, which a plain future
    // cannot.
    auto clip = AudioClip::CreateDeferred("later", 22050, 2, 3, [released] {
        released.wait();
        return std::vector<float>{0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f};
    });
    ASSERT_TRUE(clip.ok()) << clip.error();
    // Known before the worker has made anything.
    EXPECT_FALSE((*clip)->ready());
    EXPECT_EQ((*clip)->frameCount(), 3u);
    EXPECT_EQ((*clip)->channels(), 2);
    EXPECT_DOUBLE_EQ((*clip)->length(), 3.0 / 22050);
    // Has to come before samples(), which would otherwise wait for a function that is itself still
    // waiting.
    release.set_value();
    EXPECT_EQ((*clip)->samples(), (std::vector<float>{0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f}));
    EXPECT_TRUE((*clip)->ready());
}

TEST(AudioClip, ADeferredClipAlwaysHoldsItsAnnouncedLength) {
    struct Case {
        const char* name;
        std::function<std::vector<float>()> make;
        std::vector<float> expected;
        const char* logged;
    } cases[] = {
        {"short", [] { return std::vector<float>{0.5f}; }, {0.5f, 0.0f, 0.0f}, "padded"},
        {"long",
         [] {
             return std::vector<float>{0.1f, 0.2f, 0.3f, 0.4f};
         },
         {0.1f, 0.2f, 0.3f},
         "cut"},
        {"throws",
         []() -> std::vector<float> { throw std::runtime_error("no memory"); },
         {0.0f, 0.0f, 0.0f},
         "no memory"},
        {"loud",
         [] {
             return std::vector<float>{2.0f, -0.5f, std::nanf("")};
         },
         {1.0f, -0.5f, 0.0f},
         "clamped"},
    };
    for (const Case& c : cases) {
        // A fresh capture for each case, so that a line logged for one cannot satisfy the next.
        engine::log::Capture capture;
        auto clip = AudioClip::CreateDeferred(c.name, 44100, 1, 3, c.make);
        ASSERT_TRUE(clip.ok()) << c.name;
        // Read before the log is checked: the correction is logged only once the samples have been
        // made.
        EXPECT_EQ((*clip)->samples(), c.expected) << c.name;
        EXPECT_EQ((*clip)->frameCount(), 3u) << c.name;
        EXPECT_TRUE(capture.Contains(c.logged)) << c.name;
    }
}

TEST(AudioClip, ADeferredClipOfABadFormatIsRefusedBeforeAnyWorkerStarts) {
    bool made = false;
    auto make = [&made] {
        made = true;
        return std::vector<float>{};
    };
    EXPECT_FALSE(AudioClip::CreateDeferred("bad", 4000, 1, 0, make).ok());
    EXPECT_FALSE(AudioClip::CreateDeferred("bad", 44100, 3, 0, make).ok());
    EXPECT_FALSE(AudioClip::CreateDeferred("bad", 44100, 1, 0, nullptr).ok());
    EXPECT_FALSE(made);
}
