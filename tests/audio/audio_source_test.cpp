#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/platform/Log.h"
#include "tests/audio/AudioFixture.h"

using audio_test::AudioFixture;
using audio_test::ClipOf;

namespace {

using AudioSourceTest = AudioFixture;

}  // namespace

TEST_F(AudioSourceTest, OneShotsOverlapAndEachEndsAfterItsLength) {
    const auto longer = ClipOf(0.5);
    const auto shorter = ClipOf(0.3);
    source->PlayOneShot(longer);  // t = 0, ends at 0.5
    engine_.StepSeconds(0.1);
    source->PlayOneShot(shorter);        // t = 0.1, ends at 0.4
    source->PlayOneShot(shorter, 0.5f);  // the same clip again overlaps, it does not restart
    EXPECT_EQ(device().Voices().size(), 3u);

    engine_.StepSeconds(0.25);  // t = 0.35
    EXPECT_EQ(device().Voices().size(), 3u);
    engine_.StepSeconds(0.1);  // t = 0.45
    ASSERT_EQ(device().Voices().size(), 1u);
    EXPECT_EQ(device().Voices()[0].clip, longer);
    EXPECT_TRUE(source->isPlaying());
    engine_.StepSeconds(0.1);  // t = 0.55
    EXPECT_FALSE(source->isPlaying());
    EXPECT_TRUE(device().Voices().empty());
    EXPECT_FALSE(device().IsAudible());
}

TEST_F(AudioSourceTest, PlayEndsOnTimeUnlessLoopingAndRestartsWhenPlayedAgain) {
    source->SetClip(ClipOf(0.5));
    source->Play();
    engine_.StepSeconds(0.3);
    source->Play();  // restarts: now ends at 0.8, and only one voice plays
    EXPECT_EQ(device().Voices().size(), 1u);
    engine_.StepSeconds(0.4);  // t = 0.7
    EXPECT_TRUE(source->isPlaying());
    engine_.StepSeconds(0.2);  // t = 0.9
    EXPECT_FALSE(source->isPlaying());

    source->SetLoop(true);
    source->Play();
    engine_.StepSeconds(3.0);  // six times the clip's length
    EXPECT_TRUE(source->isPlaying());
    ASSERT_EQ(device().Voices().size(), 1u);
    EXPECT_TRUE(device().Voices()[0].loop);
    source->Stop();
    EXPECT_FALSE(source->isPlaying());
    EXPECT_TRUE(device().Voices().empty());
}

TEST_F(AudioSourceTest, OneShotsKeepTheLoopGoingAndStopEndsBoth) {
    source->SetClip(ClipOf(1.0));
    source->SetLoop(true);
    source->Play();
    source->PlayOneShot(ClipOf(0.2));
    engine_.StepSeconds(0.5);  // the one-shot is over, the loop is not
    EXPECT_EQ(device().Voices().size(), 1u);
    source->PlayOneShot(ClipOf(0.2));
    source->Stop();
    EXPECT_FALSE(source->isPlaying());
    EXPECT_TRUE(device().Voices().empty());
}

TEST_F(AudioSourceTest, VolumeAndMuteApplyToSoundsAlreadyPlaying) {
    source->SetClip(ClipOf(1.0));
    source->SetVolume(0.5f);
    source->Play();
    source->PlayOneShot(ClipOf(1.0), 0.5f);
    auto outputs = [&] {
        std::vector<float> out;
        for (const auto& v : device().Voices()) out.push_back(v.output);
        return out;
    };
    EXPECT_EQ(outputs(), (std::vector<float>{0.5f, 0.25f}));

    source->SetVolume(0.8f);  // what a music fade does, step by step
    EXPECT_EQ(outputs(), (std::vector<float>{0.8f, 0.4f}));

    device().SetMasterVolume(0.5f);
    EXPECT_EQ(outputs(), (std::vector<float>{0.4f, 0.2f}));

    source->SetMute(true);  // unheard, but still playing on time
    EXPECT_EQ(outputs(), (std::vector<float>{0.0f, 0.0f}));
    EXPECT_TRUE(source->isPlaying());
    EXPECT_FALSE(device().IsAudible());
    source->SetMute(false);
    EXPECT_TRUE(device().IsAudible());

    device().SetMasterMute(true);
    EXPECT_EQ(outputs(), (std::vector<float>{0.0f, 0.0f}));
    EXPECT_FALSE(device().IsAudible());
    device().SetMasterMute(false);
    EXPECT_EQ(outputs(), (std::vector<float>{0.4f, 0.2f}));
    EXPECT_FLOAT_EQ(source->volume(), 0.8f);
    EXPECT_FALSE(source->mute());

    // A muted source's one-shot still ends after its length.
    source->Stop();
    source->SetMute(true);
    source->PlayOneShot(ClipOf(0.2));
    EXPECT_TRUE(source->isPlaying());
    engine_.StepSeconds(0.25);
    EXPECT_FALSE(source->isPlaying());
}

TEST_F(AudioSourceTest, VolumesAreClampedAndNonNumbersRejected) {
    engine::log::Capture capture;
    struct Case {
        float set;
        float kept;
    } cases[] = {
        {1.7f, 1.0f}, {-0.2f, 0.0f}, {0.3f, 0.3f}, {std::numeric_limits<float>::quiet_NaN(), 0.3f}};
    for (const Case& c : cases) {
        source->SetVolume(c.set);
        EXPECT_FLOAT_EQ(source->volume(), c.kept) << c.set;
        device().SetMasterVolume(c.set);
        EXPECT_FLOAT_EQ(device().masterVolume(), std::isnan(c.set) ? 0.0f : c.kept) << c.set;
    }
    EXPECT_EQ(capture.Count("not a number"), 2u);
}

TEST_F(AudioSourceTest, ChangingTheClipStopsItButNotTheOneShots) {
    source->SetClip(ClipOf(1.0));
    source->Play();
    source->PlayOneShot(ClipOf(1.0));
    source->SetClip(ClipOf(1.0));
    EXPECT_EQ(device().Voices().size(), 1u);
    EXPECT_TRUE(source->isPlaying());
}

TEST_F(AudioSourceTest, DisabledOrDestroyedSourcesFallSilent) {
    source->SetClip(ClipOf(1.0));
    source->SetLoop(true);
    source->Play();
    source->PlayOneShot(ClipOf(1.0));
    source->gameObject().SetActive(false);
    EXPECT_TRUE(device().Voices().empty());
    source->Play();  // an inactive source plays nothing
    source->PlayOneShot(ClipOf(1.0));
    EXPECT_FALSE(source->isPlaying());

    source->gameObject().SetActive(true);
    source->Play();
    engine_.world().Destroy(source->gameObject());
    engine_.StepFrames(1);
    EXPECT_TRUE(device().Voices().empty());
}

TEST_F(AudioSourceTest, PlayingWithoutAClipIsLoggedAndHarmless) {
    engine::log::Capture capture;
    source->Play();
    source->PlayOneShot(nullptr);
    EXPECT_FALSE(source->isPlaying());
    EXPECT_EQ(capture.Count("without a clip"), 2u);
}

TEST_F(AudioSourceTest, AnIdleRunLoopWakesWhenAOneShotEnds) {
    // Without this wake-up an idle game would keep the device mixing until the next input.
    engine_.StepFrames(1);
    ASSERT_TRUE(std::isinf(engine_.SecondsUntilNextFrame()));
    source->PlayOneShot(ClipOf(0.4));
    EXPECT_NEAR(engine_.SecondsUntilNextFrame(), 0.4, 1e-9);
    source->SetClip(ClipOf(0.2));
    source->SetLoop(true);
    source->Play();  // a loop never ends by itself: no extra wake-up
    EXPECT_NEAR(engine_.SecondsUntilNextFrame(), 0.4, 1e-9);
}

TEST_F(AudioSourceTest, AtMostMaxVoicesPlayAndTheOldestOneShotMakesRoom) {
    // Time that does not move (a frame that plays many sounds, or a benchmark) must not
    // pile up voices.
    source->SetClip(ClipOf(1.0));
    source->SetLoop(true);
    source->Play();
    std::vector<engine::AudioClipPtr> shots;
    for (std::size_t i = 0; i < engine::AudioDevice::kMaxVoices + 6; ++i) {
        shots.push_back(ClipOf(0.2));
        source->PlayOneShot(shots.back());
    }
    const auto voices = device().Voices();
    ASSERT_EQ(voices.size(), engine::AudioDevice::kMaxVoices);
    EXPECT_TRUE(voices.front().loop);             // the loop is never the one that makes room
    EXPECT_EQ(voices[1].clip, shots[7]);          // the seven oldest one-shots made room
    EXPECT_EQ(voices.back().clip, shots.back());  // and the newest plays
    // One wake-up for the source, however many of its sounds end.
    EXPECT_EQ(engine_.routines().Count(), 1u);

    engine_.StepSeconds(0.25);
    ASSERT_EQ(device().Voices().size(), 1u);
    EXPECT_TRUE(source->isPlaying());
}

TEST_F(AudioSourceTest, WhenEveryVoiceIsALoopANewSoundIsRefusedWithALogLine) {
    std::vector<engine::AudioSource*> loops;
    for (std::size_t i = 0; i < engine::AudioDevice::kMaxVoices; ++i) {
        auto& loop = engine_.world().Create("loop").AddComponent<engine::AudioSource>();
        loop.SetClip(ClipOf(0.5));
        loop.SetLoop(true);
        loop.Play();
    }
    engine::log::Capture capture;
    source->PlayOneShot(ClipOf(0.2));
    EXPECT_FALSE(source->isPlaying());
    EXPECT_EQ(device().Voices().size(), engine::AudioDevice::kMaxVoices);
    EXPECT_EQ(capture.Count("loops play already"), 1u);
}

TEST_F(AudioSourceTest, TheWakeUpMovesToTheLastEndingSound) {
    engine_.StepFrames(1);
    source->PlayOneShot(ClipOf(0.5));
    source->PlayOneShot(ClipOf(0.2));  // ends earlier: the pending wake-up stays
    EXPECT_NEAR(engine_.SecondsUntilNextFrame(), 0.5, 1e-9);
    engine_.StepSeconds(0.3);
    source->PlayOneShot(ClipOf(0.4));  // ends at 0.7: the wake-up moves there
    EXPECT_EQ(engine_.routines().Count(), 1u);
    EXPECT_NEAR(engine_.SecondsUntilNextFrame(), 0.4, 1e-9);
    engine_.StepSeconds(0.45);
    EXPECT_FALSE(source->isPlaying());
    EXPECT_TRUE(std::isinf(engine_.SecondsUntilNextFrame()));
}
