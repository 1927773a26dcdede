/*
 * Follows the audio device through its life: an output is chosen from settings, the sound card
 * opens on the first sound, mixing pauses when nothing is heard, and shutdown restores the
 * defaults. The device is shared by the whole process, so the fixture puts it on the silent output
 * before each test and shuts it down afterwards. Tests that need another output load new settings
 * and then configure again, in that order. Sounds are timed by the engine's simulated clock, so
 * stepping it ends them without real waiting.
 */
#include <gtest/gtest.h>

#include "engine/platform/Log.h"
#include "tests/audio/AudioFixture.h"

using audio_test::AudioFixture;
using audio_test::ClipOf;
using engine::AudioDevice;
using engine::AudioOutput;
using engine::Settings;

namespace {

using AudioDeviceTest = AudioFixture;

}  // namespace

TEST_F(AudioDeviceTest, OutputComesFromSettingsAndHeadlessIsAlwaysSilent) {
    // Headless wins over the setting, and an unknown name such as "speakers" falls back to Auto
    // with an error that names the setting.
    struct Case {
        const char* device;
        bool headless;
        AudioOutput expected;
        bool logsError;
    } cases[] = {
        {"auto", false, AudioOutput::Auto, false},
        {"silent", false, AudioOutput::Silent, false},
        {"auto", true, AudioOutput::Silent, false},
        {"speakers", false, AudioOutput::Auto, true},
    };
    for (const Case& c : cases) {
        engine::log::Capture capture;
        Settings::LoadJson({{"audio", {{"device", c.device}}}});
        device().ConfigureFromSettings(c.headless);
        EXPECT_EQ(device().output(), c.expected) << c.device << " headless " << c.headless;
        EXPECT_EQ(capture.Contains("audio.device"), c.logsError) << c.device;
        // Choosing an output opens nothing: the sound card opens on the first sound.
        EXPECT_FALSE(device().isHardwareOpen());
    }
}

TEST_F(AudioDeviceTest, AFailingSoundCardFallsBackToSilentWithOneLogLine) {
    // No driver has this name, so opening the card must fail, but only when the first sound asks
    // for it. Until then the output still reads Auto.
    Settings::LoadJson({{"audio", {{"device", "auto"}, {"driver", "ninefold-no-such-driver"}}}});
    device().ConfigureFromSettings(false);
    ASSERT_EQ(device().output(), AudioOutput::Auto);

    engine::log::Capture capture;
    // The first sound meets the failure and switches the output to silent. The second finds it
    // silent already, so there is still just one log line, and both sounds count as playing.
    source->PlayOneShot(ClipOf(0.3));
    source->PlayOneShot(ClipOf(0.3));
    EXPECT_EQ(capture.Count("no sound device"), 1u);
    EXPECT_EQ(capture.Count("error: audio"), 0u) << "a missing sound card is not an error";
    EXPECT_EQ(device().output(), AudioOutput::Silent);
    EXPECT_FALSE(device().isHardwareOpen());
    EXPECT_FALSE(device().isMixing());

    // The game goes on exactly as on the silent device.
    EXPECT_EQ(device().Voices().size(), 2u);
    engine_.StepSeconds(0.35);
    EXPECT_FALSE(source->isPlaying());
}

TEST_F(AudioDeviceTest, ConfiguringStopsEverythingAndShutdownRestoresDefaults) {
    source->SetClip(ClipOf(1.0));
    source->SetLoop(true);
    source->Play();
    device().SetMasterVolume(0.3f);
    device().SetMasterMute(true);
    // Configuring again, even to the same output, ends the loop, which would never end by itself.
    device().Configure(AudioOutput::Silent);
    EXPECT_FALSE(source->isPlaying());
    EXPECT_FLOAT_EQ(device().masterVolume(), 0.3f);  // the player's choice outlives a reopen

    device().Shutdown();
    EXPECT_FLOAT_EQ(device().masterVolume(), 1.0f);
    EXPECT_FALSE(device().masterMute());
    EXPECT_EQ(device().output(), AudioOutput::Silent);
}

TEST_F(AudioDeviceTest, VoicesEndOnUnscaledTimeSoAPausedGameDoesNotStretchSounds) {
    // With the scale at zero, game time stands still, so the sound can end only if its voice runs
    // on unscaled time.
    engine::Time::SetTimeScale(0.0);
    source->PlayOneShot(ClipOf(0.3));
    engine_.StepSeconds(0.35);
    EXPECT_FALSE(source->isPlaying());
    // The scale is static and would carry over into later tests.
    engine::Time::SetTimeScale(1.0);
}

TEST_F(AudioDeviceTest, TheSoundCardOpensOnTheFirstSoundAndMixesOnlyWhileSomethingIsHeard) {
    // SDL's dummy driver: a real device and audio thread that play to nowhere.
    Settings::LoadJson({{"audio", {{"device", "auto"}, {"driver", "dummy"}}}});
    device().ConfigureFromSettings(false);
    EXPECT_FALSE(device().isHardwareOpen());

    source->PlayOneShot(ClipOf(0.3));
    ASSERT_TRUE(device().isHardwareOpen());
    EXPECT_TRUE(device().isMixing());
    // Muting pauses the mixing but does not end the sound, so unmuting resumes it at once.
    source->SetMute(true);
    EXPECT_FALSE(device().isMixing());
    source->SetMute(false);
    EXPECT_TRUE(device().isMixing());
    engine_.StepSeconds(0.35);
    // Run by hand so that the device has dealt with the ended voice before its mixing state is
    // read.
    device().Update();
    EXPECT_FALSE(device().isMixing());  // the one-shot ended: paused
    EXPECT_TRUE(device().isHardwareOpen());

    source->SetClip(ClipOf(0.2));
    source->SetLoop(true);
    source->Play();
    EXPECT_TRUE(device().isMixing());
    // Stopping pauses the mixing straight away, with no Update in between.
    source->Stop();
    EXPECT_FALSE(device().isMixing());
}
