/*
 * Checks the music player and the sound effects player on a silent device, with a simulated clock
 * and a temporary preferences file. Music tests call Play and follow the channel's volume through
 * the stepped fade until the new clip starts. Sound tests look at mute and volume on the channels
 * and at the voices the device reports. Both fixtures need the same order: device and preferences
 * first, then the engine, and the engine gone before the preferences close.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/audio/AudioDevice.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/Synth.h"
#include "engine/core/Engine.h"
#include "engine/platform/Prefs.h"
#include "shell/Music.h"
#include "shell/Sound.h"
#include "tests/support/TempDir.h"

using shell::Music;
using shell::Sound;

// A music player on a looping channel, on the silent device and the simulated clock.
class MusicTest : public ::testing::Test {
  protected:
    // Declared first so that it is destroyed last, after TearDown has closed the preferences file
    // inside it.
    testing_support::TempDir dir;
    // Held by pointer because it must be built after the preferences are open and destroyed before
    // they close, which a plain member could not do.
    std::unique_ptr<engine::Engine> engine;
    engine::AudioSource* channel = nullptr;
    Music* music = nullptr;
    engine::AudioClipPtr mainClip = engine::Synth::CalmMusicLoop();

    void SetUp() override {
        engine::AudioDevice::Get().Configure(engine::AudioOutput::Silent);
        ASSERT_TRUE(engine::Prefs::Open(dir / "prefs.sqlite").ok());
        engine = std::make_unique<engine::Engine>();
        engine::GameObject& object = engine->world().Create("Music");
        channel = &object.AddComponent<engine::AudioSource>();
        channel->SetLoop(true);
        music = &object.AddComponent<Music>();
        music->audioSource = engine::MakeRef(channel);
        // The type is the index into this list: None has no clip and MainMusic takes the second
        // entry.
        music->musicClips = {nullptr, mainClip};
    }
    void TearDown() override {
        engine.reset();
        engine::Prefs::Close();
    }
    // Volumes sampled every 0.1 s from now, `count` samples (the first one now).
    std::vector<float> VolumesEveryTenth(int count) {
        std::vector<float> volumes;
        for (int i = 0; i < count; ++i) {
            // The first sample is taken before time moves, so five samples span only 0.4 s.
            if (i > 0) engine->StepSeconds(0.1);
            volumes.push_back(channel->volume());
        }
        return volumes;
    }
    void ExpectPlayingMainAtFullVolume() {
        EXPECT_TRUE(channel->isPlaying());
        EXPECT_EQ(channel->clip(), mainClip);
        EXPECT_FLOAT_EQ(channel->volume(), 1.0f);
        EXPECT_EQ(music->currentType(), Music::Type::MainMusic);
    }
};

// The first step is taken inside Play, so the volume reads 0.8 at once and drops by 0.2 per tenth
// until it is 0 at 0.4 s. The clip starts one tenth later, at 0.5 s, which is why other tests wait
// 0.6 s.
TEST_F(MusicTest, SwitchFadesOutInFiveStepsThenStartsAtFullVolume) {
    EXPECT_EQ(Music::instance(), music);
    music->Play(Music::Type::MainMusic);
    const std::vector<float> fade = VolumesEveryTenth(5);
    const std::vector<float> expected = {0.8f, 0.6f, 0.4f, 0.2f, 0.0f};
    for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_NEAR(fade[i], expected[i], 1e-5) << i;
    EXPECT_FALSE(channel->isPlaying());
    EXPECT_EQ(music->currentType(), Music::Type::None);  // switched only after the fade
    engine->StepSeconds(0.1);
    ExpectPlayingMainAtFullVolume();
}

TEST_F(MusicTest, PlayingTheSameTypeAgainDoesNothing) {
    music->Play(Music::Type::MainMusic);
    engine->StepSeconds(0.6);
    // Voice ids tell a channel that kept playing from one that was restarted: the clip and the
    // volume would look the same, but the id would differ.
    const auto voices = engine::AudioDevice::Get().Voices();
    music->Play(Music::Type::MainMusic);
    music->Play();
    engine->StepSeconds(0.3);
    EXPECT_FLOAT_EQ(channel->volume(), 1.0f);
    ASSERT_EQ(engine::AudioDevice::Get().Voices().size(), voices.size());
    EXPECT_EQ(engine::AudioDevice::Get().Voices()[0].id, voices[0].id);  // never restarted
}

// The type is still MainMusic after Stop, yet Play is not ignored, because the channel is no
// longer playing. From 0.25 a single step gives 0.05, so the fade is over at once and the clip
// starts a tenth later.
TEST_F(MusicTest, StoppedMusicRestartsFromWhateverVolume) {
    music->Play(Music::Type::MainMusic);
    engine->StepSeconds(0.6);
    music->Stop();
    channel->SetVolume(0.25f);
    music->Play(Music::Type::MainMusic);
    EXPECT_NEAR(channel->volume(), 0.05f, 1e-5);  // one step, then below 0.1
    EXPECT_FALSE(channel->isPlaying());
    engine->StepSeconds(0.1);
    ExpectPlayingMainAtFullVolume();
}

// Enabling takes up the remembered type again, so with None there is nothing to start. Disabling
// skips the fade and leaves the volume at 1.
TEST_F(MusicTest, DisablingStopsAtOnceAndEnablingWithoutATypePlaysNothing) {
    music->SetEnabled(true, true);
    engine->StepSeconds(1.0);
    EXPECT_FALSE(channel->isPlaying());
    EXPECT_EQ(music->currentType(), Music::Type::None);

    music->Play(Music::Type::MainMusic);
    engine->StepSeconds(0.6);
    ASSERT_TRUE(channel->isPlaying());
    music->SetEnabled(false, true);
    EXPECT_FALSE(channel->isPlaying());  // no fade
    EXPECT_FLOAT_EQ(channel->volume(), 1.0f);
    // The default of -1 tells a stored 0 from a value that was not written.
    EXPECT_EQ(engine::Prefs::GetInt("music_enabled", -1), 0);
    EXPECT_TRUE(Music::IsMuted());

    music->SetEnabled(true, true);
    engine->StepSeconds(0.6);
    ExpectPlayingMainAtFullVolume();
}

// The switch goes through the usual fade and records clip and type, but leaves the channel
// stopped, so the player still knows what was asked for while music was off.
TEST_F(MusicTest, SwitchWhileDisabledSetsTheClipButPlaysNothing) {
    music->SetEnabled(false, false);
    music->Play(Music::Type::MainMusic);
    engine->StepSeconds(0.6);
    EXPECT_FALSE(channel->isPlaying());
    EXPECT_EQ(channel->clip(), mainClip);
    EXPECT_FLOAT_EQ(channel->volume(), 1.0f);
    EXPECT_EQ(music->currentType(), Music::Type::MainMusic);
}

// The type changes only when a fade ends, so a second Play at 0.2 s is not seen as a repeat and
// both fades run. They must still end with one voice at full volume.
TEST_F(MusicTest, TwoPlaysDuringAFadeEndOnTheSameClip) {
    music->Play(Music::Type::MainMusic);
    engine->StepSeconds(0.2);
    music->Play(Music::Type::MainMusic);  // currentType is still None: a second fade
    engine->StepSeconds(1.0);
    ExpectPlayingMainAtFullVolume();
    EXPECT_EQ(engine::AudioDevice::Get().Voices().size(), 1u);
}

TEST_F(MusicTest, MissingSourceOrClipIsLoggedNotFatal) {
    // The list is now too short for MainMusic, whose index is 1. The fade runs, but the type stays
    // None since there was no clip to switch to.
    music->musicClips = {nullptr};
    music->Play(Music::Type::MainMusic);
    engine->StepSeconds(0.6);
    EXPECT_FALSE(channel->isPlaying());
    EXPECT_EQ(music->currentType(), Music::Type::None);

    // With no channel at all, both UpdateSetting and Play have to return without touching it.
    music->audioSource = {};
    music->UpdateSetting();
    music->Play(Music::Type::MainMusic);
    engine->StepSeconds(0.6);
    EXPECT_EQ(music->currentType(), Music::Type::None);
}

// ---- Sound --------------------------------------------------------------------------------

class MusicSoundTest : public ::testing::Test {
  protected:
    testing_support::TempDir dir;
    std::unique_ptr<engine::Engine> engine;
    engine::AudioSource* effects = nullptr;
    engine::AudioSource* loop = nullptr;
    engine::AudioSource* other = nullptr;
    Sound* sound = nullptr;
    engine::AudioClipPtr click = engine::Synth::Click();
    engine::AudioClipPtr jingle = engine::Synth::WinJingle();
    engine::AudioClipPtr buzz = engine::Synth::ErrorBuzz();

    void SetUp() override {
        engine::AudioDevice::Get().Configure(engine::AudioOutput::Silent);
        ASSERT_TRUE(engine::Prefs::Open(dir / "prefs.sqlite").ok());
        engine = std::make_unique<engine::Engine>();
        engine::GameObject& object = engine->world().Create("Sound");
        effects = &object.AddComponent<engine::AudioSource>();
        loop = &object.AddComponent<engine::AudioSource>();
        other = &object.AddComponent<engine::AudioSource>();
        other->SetClip(jingle);
        sound = &object.AddComponent<Sound>();
        sound->audioSource = engine::MakeRef(effects);
        sound->loopAudioSource = engine::MakeRef(loop);
        sound->buttonClips = {click};
        // Found by index: Other1 is the jingle, Other2 the buzz.
        sound->otherClips = {jingle, buzz};
    }
    void TearDown() override {
        engine.reset();
        engine::Prefs::Close();
    }
    // What the device plays: clip and audible level, per voice.
    static std::vector<std::pair<engine::AudioClipPtr, float>> Heard() {
        std::vector<std::pair<engine::AudioClipPtr, float>> heard;
        for (const auto& v : engine::AudioDevice::Get().Voices())
            heard.emplace_back(v.clip, v.output);
        return heard;
    }
};

TEST_F(MusicSoundTest, StartMutesBothChannelsWhenSoundIsOff) {
    // Must be written before the first frame, because that is when Start reads it.
    engine::Prefs::SetInt("sound_enabled", 0);
    engine->StepFrames(1);  // Start applies the stored switch
    EXPECT_TRUE(effects->mute());
    EXPECT_TRUE(loop->mute());
    sound->SetEnabled(true);
    EXPECT_FALSE(effects->mute());
    EXPECT_FALSE(loop->mute());
    EXPECT_EQ(engine::Prefs::GetInt("sound_enabled", -1), 1);
}

// Being off works in two ways. A clip on Sound's own channel still starts and is listed, with an
// output of 0, while a source passed in by the caller is not started at all.
TEST_F(MusicSoundTest, DisabledSoundIsSilentAndStartsNoSource) {
    sound->SetEnabled(false);
    sound->PlayButton(Sound::Button::Default);
    sound->Play(*other);
    ASSERT_EQ(Heard().size(), 1u);
    EXPECT_EQ(Heard()[0].first, click);
    EXPECT_EQ(Heard()[0].second, 0.0f);  // muted, not skipped
    EXPECT_FALSE(other->isPlaying());

    sound->SetEnabled(true);
    sound->Play(*other);
    EXPECT_TRUE(other->isPlaying());
}

// The volume given to Play is set on the channel itself, so it can be read back there as well as
// at the device. The buzz was started first and is therefore the first voice.
TEST_F(MusicSoundTest, EffectsPlayTheirClipAtTheGivenVolume) {
    sound->Play(Sound::Others::Other2, 0.5f);
    sound->PlayLooping(Sound::Others::Other1, 0.25f);
    EXPECT_FLOAT_EQ(effects->volume(), 0.5f);
    EXPECT_FLOAT_EQ(loop->volume(), 0.25f);
    const auto heard = Heard();
    ASSERT_EQ(heard.size(), 2u);
    EXPECT_EQ(heard[0].first, buzz);
    EXPECT_FLOAT_EQ(heard[0].second, 0.5f);
    EXPECT_EQ(heard[1].first, jingle);
    EXPECT_FLOAT_EQ(heard[1].second, 0.25f);

    // Stops the loop channel only; an effect that is already playing runs to its own end.
    sound->StopLooping();
    EXPECT_FALSE(loop->isPlaying());
    EXPECT_TRUE(effects->isPlaying());
    engine->StepSeconds(0.5);  // the 0.3 s buzz has ended
    EXPECT_FALSE(effects->isPlaying());
}

// An empty button list puts even the first index out of range, and a list cut to one entry does
// the same for Other2. The missing clip is noticed before the volume is set, so the channel stays
// at 1 instead of 0.5.
TEST_F(MusicSoundTest, ClipIndexOutsideTheArraysIsLoggedNotFatal) {
    sound->buttonClips.clear();
    sound->PlayButton(Sound::Button::Default);
    sound->otherClips.resize(1);
    sound->Play(Sound::Others::Other2, 0.5f);
    EXPECT_TRUE(Heard().empty());
    EXPECT_FLOAT_EQ(effects->volume(), 1.0f);
}
