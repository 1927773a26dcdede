/*
 * Checks GameManager's static settings, clock and saved board against the preference store that
 * holds them, then its back key and sound handling as a component, and last the TimerText
 * countdown label. The settings tests work from both sides: a setter is checked by reading the raw
 * key, and a getter by planting a raw value first. Component tests advance a simulated engine by
 * frames or seconds instead of waiting. The store, input, quit request, time scale and audio
 * device are process-wide, so the GameManager fixtures set them up and undo them around a test.
 */
#include "game/board/GameManager.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <regex>
#include <string>
#include <vector>

#include "engine/audio/AudioDevice.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/Synth.h"
#include "engine/core/Engine.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/platform/Application.h"
#include "engine/platform/Json.h"
#include "engine/platform/Log.h"
#include "engine/platform/Prefs.h"
#include "engine/ui/Label.h"
#include "game/board/TimerText.h"
#include "tests/support/ReadFile.h"
#include "tests/support/TempDir.h"

namespace {

using engine::Prefs;
using game::DataBlock;
using game::DataGame;
using game::GameManager;

// A preference store of its own and a simulated engine per test.
class GameManagerTest : public ::testing::Test {
  protected:
    // The store must be open before a test touches GameManager, whose settings are read from it.
    // Input and the quit request outlive a single test, so they are cleared here as well as in
    // TearDown.
    void SetUp() override {
        ASSERT_TRUE(Prefs::Open(dir_ / "prefs.sqlite").ok());
        engine::Input::Reset();
        engine::Application::ResetQuit();
    }
    // The world is cleared first, so components are gone before the store closes. The time scale
    // goes back to 1 because a test may have stopped game time.
    void TearDown() override {
        engine_.world().Clear();
        engine::Time::SetTimeScale(1.0);
        engine::Input::Reset();
        engine::Application::ResetQuit();
        Prefs::Close();
    }

    // Declared before the engine, so it is destroyed after it, and the folder holding the store
    // file outlasts everything that runs in the engine.
    testing_support::TempDir dir_;
    engine::Engine engine_;
};

TEST_F(GameManagerTest, FreshInstallReadsTheDefaults) {
    EXPECT_TRUE(GameManager::IsGamePause());
    EXPECT_TRUE(GameManager::IsSound());
    EXPECT_TRUE(GameManager::HighlightDuplicate());
    EXPECT_TRUE(GameManager::HighlightIdenticalNumbers());
    EXPECT_TRUE(GameManager::AutoRemoveNotes());
    EXPECT_FALSE(GameManager::TutorialDone());
    EXPECT_FALSE(GameManager::FirstMistakeDone());
    EXPECT_EQ(GameManager::Hints(), 3);
    EXPECT_EQ(GameManager::Mistakes(), 0);
    EXPECT_EQ(GameManager::GameMode(), GameManager::Easy);
    EXPECT_EQ(GameManager::GameTime(), 0.0f);
    EXPECT_EQ(GameManager::HasToLoadNew(), 0);
    EXPECT_TRUE(GameManager::SavedGame().blocks.empty());
    for (int m = 0; m < GameManager::kGameModeCount; ++m) {
        // LastLoaded and HighScoreTime take their key from the stored mode, so the mode is written
        // before each pair of reads. This covers the defaults of all the difficulties: -1 for no
        // level and the largest float for no best time.
        Prefs::SetInt("GameMode", m);
        EXPECT_EQ(GameManager::LastLoaded(), -1) << m;
        EXPECT_EQ(GameManager::HighScoreTime(), std::numeric_limits<float>::max()) << m;
    }
}

// Each switch: its verbatim key, its default, and its accessors.
struct Switch {
    const char* key;
    bool defaultValue;
    std::function<bool()> get;
    std::function<void(bool)> set;
};

// Each switch is driven away from its default and back, then given raw values that no setter
// writes. The first read must come before any write, since it checks the value of an absent key.
TEST_F(GameManagerTest, SwitchesStoreOneOrZeroAndReadTrueOnlyForOne) {
    const std::vector<Switch> switches = {
        {"isGamePause", true, GameManager::IsGamePause, GameManager::SetIsGamePause},
        {"HighlightDuplicate", true, GameManager::HighlightDuplicate,
         GameManager::SetHighlightDuplicate},
        {"HighlightIdenticalNumbers", true, GameManager::HighlightIdenticalNumbers,
         GameManager::SetHighlightIdenticalNumbers},
        {"AutoRemoveNotes", true, GameManager::AutoRemoveNotes, GameManager::SetAutoRemoveNotes},
        {"isSound", true, GameManager::IsSound, GameManager::SetIsSound},
        {"isTutorial", false, GameManager::TutorialDone, GameManager::SetTutorialDone},
        {"mistakeDone", false, GameManager::FirstMistakeDone, GameManager::SetFirstMistakeDone},
    };
    for (const Switch& s : switches) {
        SCOPED_TRACE(s.key);
        EXPECT_EQ(s.get(), s.defaultValue);
        s.set(!s.defaultValue);
        // The fallback 99 tells a stored 0 from a missing key. For a switch that defaults to true,
        // set(false) must leave 0 here; 99 would mean that nothing was written.
        EXPECT_EQ(Prefs::GetInt(s.key, 99), s.defaultValue ? 0 : 1);
        EXPECT_EQ(s.get(), !s.defaultValue);
        s.set(s.defaultValue);
        EXPECT_EQ(Prefs::GetInt(s.key, 99), s.defaultValue ? 1 : 0);
        // A getter compares with 1 and does not test for non-zero, so 2 and -1 read as false even
        // for switches whose default is true. The default applies only when the key is absent.
        for (int stored : {2, -1, 0}) {
            Prefs::SetInt(s.key, stored);
            EXPECT_FALSE(s.get()) << "stored " << stored;
        }
    }
}

// Existing stores depend on these key strings and on the number behind each mode. Renaming a key
// or reordering the modes would lose or change stored values, which is why the raw store is read
// here too.
TEST_F(GameManagerTest, ValuesUseTheirVerbatimKeys) {
    GameManager::SetGameMode(GameManager::Expert);
    GameManager::SetGameTime(42.0f);
    GameManager::SetHints(7);
    GameManager::SetMistakes(2);
    GameManager::SetHasToLoadNew(1);
    EXPECT_EQ(Prefs::GetInt("GameMode"), 3);
    EXPECT_EQ(Prefs::GetFloat("GameTime"), 42.0f);
    EXPECT_EQ(Prefs::GetInt("Hints"), 7);
    EXPECT_EQ(Prefs::GetInt("Mistakes"), 2);
    EXPECT_EQ(Prefs::GetInt("LoadNew_"), 1);
    EXPECT_EQ(GameManager::GameMode(), GameManager::Expert);
    EXPECT_EQ(GameManager::GameTime(), 42.0f);
    EXPECT_EQ(GameManager::Hints(), 7);
    EXPECT_EQ(GameManager::Mistakes(), 2);
    EXPECT_EQ(GameManager::HasToLoadNew(), 1);
}

// One pair of accessors serves all difficulties by building the key from the current mode: 7 and
// 120 go under Easy, 3 and 90.5 under Hard. The prefixes differ in form, with an underscore in
// LastLoaded_ and none in HighScore.
TEST_F(GameManagerTest, PerDifficultyKeysFollowTheStoredGameMode) {
    GameManager::SetLastLoaded(7);
    GameManager::SetHighScoreTime(120.0f);
    EXPECT_EQ(Prefs::GetInt("LastLoaded_Easy"), 7);
    EXPECT_EQ(Prefs::GetFloat("HighScoreEasy"), 120.0f);

    // The key is chosen at each call, so a change made behind the facade counts too.
    Prefs::SetInt("GameMode", GameManager::Hard);
    EXPECT_EQ(GameManager::LastLoaded(), -1);
    EXPECT_EQ(GameManager::HighScoreTime(), GameManager::kNoHighScore);
    GameManager::SetLastLoaded(3);
    GameManager::SetHighScoreTime(90.5f);
    EXPECT_EQ(Prefs::GetInt("LastLoaded_Hard"), 3);
    EXPECT_EQ(Prefs::GetFloat("HighScoreHard"), 90.5f);

    // Going back to Easy must bring back the first values, which shows that the writes made under
    // Hard went to other keys.
    GameManager::SetGameMode(GameManager::Easy);
    EXPECT_EQ(GameManager::LastLoaded(), 7);
    EXPECT_EQ(GameManager::HighScoreTime(), 120.0f);
    EXPECT_EQ(GameManager::HighScoreKey(GameManager::Expert), "HighScoreExpert");
    EXPECT_EQ(GameManager::LastLoadedKey(GameManager::Medium), "LastLoaded_Medium");
}

// An unknown mode falls back on reading without being repaired in the store. With 9 stored,
// SetLastLoaded(4) therefore writes under the Easy key while GameMode itself remains 9.
TEST_F(GameManagerTest, UnknownStoredGameModeReadsAsEasyAndIsKept) {
    Prefs::SetInt("GameMode", 9);
    GameManager::SetLastLoaded(4);
    // The capture starts after the write above, so the message it must hold comes from the
    // GameMode read itself.
    engine::log::Capture log;
    EXPECT_EQ(GameManager::GameMode(), GameManager::Easy);
    EXPECT_TRUE(log.Contains("GameMode 9"));
    EXPECT_EQ(Prefs::GetInt("LastLoaded_Easy"), 4) << "no key is built from the bad value";
    EXPECT_EQ(Prefs::GetInt("GameMode"), 9);

    // The setter refuses a value outside the enum instead of replacing it with Easy, so the 9 from
    // before is still there.
    GameManager::SetGameMode(static_cast<GameManager::GameModeType>(-2));
    EXPECT_EQ(Prefs::GetInt("GameMode"), 9) << "an invalid mode is not stored";
}

TEST(GameManagerNames, DifficultyNames) {
    EXPECT_EQ(GameManager::GameModeName(GameManager::Easy), "Easy");
    EXPECT_EQ(GameManager::GameModeName(GameManager::Medium), "Medium");
    EXPECT_EQ(GameManager::GameModeName(GameManager::Hard), "Hard");
    EXPECT_EQ(GameManager::GameModeName(GameManager::Expert), "Expert");
}

// Fractions are cut off, not rounded, so 59.9 shows 59 seconds. Hours appear from 3600 on and are
// not wrapped or limited to two digits: 3725 is 1 hour, 2 minutes and 5 seconds. Negative and NaN
// input shows zero. The largest float, about 3.4e38 seconds, comes to some 9.4e34 hours, hence the
// 35 digits in the pattern below.
TEST(GameManagerTime, TimeText) {
    const struct {
        float seconds;
        const char* text;
    } cases[] = {
        {0.0f, "00 : 00"},
        {0.99f, "00 : 00"},
        {59.9f, "00 : 59"},
        {60.0f, "01 : 00"},
        {75.0f, "01 : 15"},
        {3599.99f, "59 : 59"},
        {3600.0f, "01 : 00 : 00"},
        {3725.0f, "01 : 02 : 05"},
        {36000.0f + 59 * 60 + 59, "10 : 59 : 59"},
        {100.0f * 3600, "100 : 00 : 00"},
        {-5.0f, "00 : 00"},
        {std::numeric_limits<float>::quiet_NaN(), "00 : 00"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(GameManager::GetTimeString(c.seconds), c.text) << c.seconds;
    }
    // The "no best time" value still gives well-formed text.
    EXPECT_TRUE(std::regex_match(GameManager::GetTimeString(GameManager::kNoHighScore),
                                 std::regex(R"(\d{35,} : \d\d : \d\d)")));
}

// Builds 81 cells that mix all the kinds a save must keep. Cell 3 is fixed with num 4; cell 4 is
// editable and empty with note index 4 set; cell 5 is editable with num 9 while andNum is 6. A
// filled editable cell never has num equal to andNum, because 7i and i leave the same remainder by
// 9 only when i is a multiple of 3, and those cells are fixed. Swapped fields would therefore show
// up.
DataGame SampleBoard() {
    DataGame game;
    for (int i = 0; i < 81; ++i) {
        DataBlock b;
        b.andNum = i % 9 + 1;
        b.canEdit = i % 3 != 0;
        b.num = b.canEdit ? (i % 4 == 0 ? 0 : (i * 7) % 9 + 1) : b.andNum;
        b.hintNum[i % 9] = b.num == 0;
        game.blocks.push_back(b);
    }
    return game;
}

// The stored text is compared as well as the values read back, since a writer and reader that
// changed together would still agree with each other. The prefix check fixes "blocks" as the outer
// key and "num" as the first key of a record.
TEST_F(GameManagerTest, SavedGameRoundTripsAsTheBoardDocument) {
    const DataGame board = SampleBoard();
    GameManager::SetSavedGame(board);
    const std::string stored = Prefs::GetString("savedGame");
    EXPECT_EQ(stored, engine::json::ToText(board));
    EXPECT_TRUE(stored.starts_with(R"({"blocks":[{"num":)")) << stored.substr(0, 60);

    const DataGame back = GameManager::SavedGame();
    ASSERT_EQ(back.blocks.size(), 81u);
    for (int i = 0; i < 81; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(back.blocks[i].num, board.blocks[i].num);
        EXPECT_EQ(back.blocks[i].canEdit, board.blocks[i].canEdit);
        EXPECT_EQ(back.blocks[i].andNum, board.blocks[i].andNum);
        EXPECT_EQ(back.blocks[i].hintNum, board.blocks[i].hintNum);
    }
}

// The three texts fail in different ways: cut off in the middle, valid JSON with an array at the
// root, and "blocks" holding an object. SavedGame turns the failure into an empty board and a log
// line, while ReadSavedGame hands the error to its caller.
TEST_F(GameManagerTest, DamagedSavedGameReadsEmptyAndStaysStored) {
    for (const char* text : {"{\"blocks\":[{\"num\":", "[1,2]", "{\"blocks\":{\"num\":1}}"}) {
        SCOPED_TRACE(text);
        Prefs::SetString("savedGame", text);
        engine::log::Capture log;
        EXPECT_TRUE(GameManager::SavedGame().blocks.empty());
        EXPECT_TRUE(log.Contains("saved game does not parse"));
        EXPECT_FALSE(GameManager::ReadSavedGame().ok());
        EXPECT_EQ(Prefs::GetString("savedGame"), text) << "a failed read overwrites nothing";
    }
    // An absent key has to be told apart from a damaged one: both give an empty board through
    // SavedGame, but only damage is an error in ReadSavedGame.
    Prefs::DeleteKey("savedGame");
    EXPECT_TRUE(GameManager::ReadSavedGame().ok()) << "no saved game is not an error";
}

// A stored level walk position that no level has reads as none, whichever way it is wrong.
TEST_F(GameManagerTest, StoredLastLoadedOutsideTheLevelsReadsAsNone) {
    constexpr int kLevels = 200;
    struct Case {
        int stored;
        int read;  // with the level count
        bool logged;
    };
    const Case cases[] = {
        {-1, -1, false},
        {0, 0, false},
        {kLevels - 1, kLevels - 1, false},
        {kLevels, -1, true},
        {std::numeric_limits<int>::max(), -1, true},
        {-2, -1, true},
        {-5, -1, true},
        {std::numeric_limits<int>::min(), -1, true},
    };
    Prefs::SetInt("GameMode", GameManager::Hard);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        Prefs::SetInt("LastLoaded_Hard", c.stored);
        engine::log::Capture log;
        EXPECT_EQ(GameManager::LastLoaded(kLevels), c.read);
        // Checked before the call without a count below, so that a message from that second read
        // cannot count for this one.
        EXPECT_EQ(log.Contains("LastLoaded_Hard"), c.logged);
        EXPECT_EQ(GameManager::LastLoaded(), c.stored < -1 ? -1 : c.stored)
            << "without a count only negatives are refused";
        EXPECT_EQ(Prefs::GetInt("LastLoaded_Hard"), c.stored) << "reading changes nothing stored";
    }
}

// A saved board must be whole: no field is ever filled in with a default, rounded or cast.
TEST_F(GameManagerTest, SavedGameIsReadStrictly) {
    const nlohmann::json good = nlohmann::json::parse(engine::json::ToText(SampleBoard()));
    using Mutation = std::function<void(nlohmann::json&)>;
    struct Case {
        const char* name;
        Mutation mutate;
        // Matched as a part of the error text, so the reader may add words around it, but the path
        // and the reason must stay as written.
        const char* where;  // in the error
    };
    const Case cases[] = {
        {"81 empty records",
         [](nlohmann::json& d) {
             for (auto& b : d["blocks"]) b = nlohmann::json::object();
         },
         "/blocks/0/num: missing"},
        {"a key missing", [](nlohmann::json& d) { d["blocks"][5].erase("andNum"); },
         "/blocks/5/andNum: missing"},
        {"notes missing", [](nlohmann::json& d) { d["blocks"][80].erase("hintNum"); },
         "/blocks/80/hintNum: missing"},
        {"a fraction", [](nlohmann::json& d) { d["blocks"][3]["num"] = 1.5; },
         "/blocks/3/num: expected a whole number"},
        {"above the int range", [](nlohmann::json& d) { d["blocks"][3]["num"] = 4294967297LL; },
         "/blocks/3/num: a whole number out of range"},
        {"below the int range", [](nlohmann::json& d) { d["blocks"][3]["andNum"] = -3000000000LL; },
         "/blocks/3/andNum: a whole number out of range"},
        {"1e300", [](nlohmann::json& d) { d["blocks"][3]["num"] = 1e300; },
         "/blocks/3/num: expected a whole number"},
        {"a digit as text", [](nlohmann::json& d) { d["blocks"][3]["num"] = "3"; },
         "/blocks/3/num: expected number, found string"},
        {"a digit as a boolean", [](nlohmann::json& d) { d["blocks"][3]["andNum"] = true; },
         "/blocks/3/andNum: expected number, found boolean"},
        {"a flag as a number", [](nlohmann::json& d) { d["blocks"][7]["canEdit"] = 1; },
         "/blocks/7/canEdit: expected boolean, found number"},
        {"eight notes", [](nlohmann::json& d) { d["blocks"][2]["hintNum"].erase(0); },
         "/blocks/2/hintNum: expected an array of 9 entries, found 8"},
        {"ten notes", [](nlohmann::json& d) { d["blocks"][2]["hintNum"].push_back(false); },
         "/blocks/2/hintNum: expected an array of 9 entries, found 10"},
        {"a note as a number", [](nlohmann::json& d) { d["blocks"][2]["hintNum"][4] = 0; },
         "/blocks/2/hintNum/4: expected boolean, found number"},
        {"notes as an object",
         [](nlohmann::json& d) { d["blocks"][2]["hintNum"] = nlohmann::json::object(); },
         "/blocks/2/hintNum: expected array, found object"},
        {"a record that is a number", [](nlohmann::json& d) { d["blocks"][9] = 5; },
         "/blocks/9: expected object, found number"},
        {"blocks missing", [](nlohmann::json& d) { d.erase("blocks"); }, "/blocks: missing"},
        {"blocks as an object", [](nlohmann::json& d) { d["blocks"] = nlohmann::json::object(); },
         "/blocks: expected array, found object"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh copy per case, so the damage does not pile up and the unchanged board is still
        // there for the check after the loop.
        nlohmann::json doc = good;
        c.mutate(doc);
        const std::string text = doc.dump();
        Prefs::SetString("savedGame", text);
        // Read directly first for the error text. The capture opens only afterwards, so the log
        // line checked below comes from SavedGame.
        engine::Result<DataGame> read = GameManager::ReadSavedGame();
        ASSERT_FALSE(read.ok());
        EXPECT_NE(read.error().find(c.where), std::string::npos) << read.error();
        engine::log::Capture log;
        EXPECT_TRUE(GameManager::SavedGame().blocks.empty());
        EXPECT_TRUE(log.Contains("saved game does not parse"));
        EXPECT_EQ(Prefs::GetString("savedGame"), text) << "a failed read overwrites nothing";
    }
    // Shows that the failures above come from the mutations. The JSON library writes object keys
    // in alphabetical order, so "andNum" comes before "num" here, unlike in a real save; reading
    // must not depend on key order.
    Prefs::SetString("savedGame", good.dump());
    EXPECT_TRUE(GameManager::ReadSavedGame().ok()) << "the unchanged board still reads";
}

// A committed level written back as the saved board is the same text, byte for byte.
TEST_F(GameManagerTest, AShippedLevelIsSavedInItsOwnTextForm) {
    std::string text = testing_support::ReadFile(std::filesystem::path(NINEFOLD_SOURCE_ROOT) /
                                                 "assets/Resources/Hard/Level_3.json");
    ASSERT_FALSE(text.empty());
    // The saved text has no line end, so one at the end of the file is dropped before the texts
    // are compared.
    if (text.back() == '\n') text.pop_back();
    engine::Result<DataGame> level = engine::json::FromText<DataGame>(text);
    ASSERT_TRUE(level.ok()) << level.error();
    GameManager::SetSavedGame(*level);
    EXPECT_EQ(Prefs::GetString("savedGame"), text);
}

// A tick adds one whole second and returns whether it did so: 59 becomes 61 after two ticks. While
// paused it returns false and leaves the stored time alone. The pause flag is read from the store
// at the tick, so no component is needed.
TEST_F(GameManagerTest, ClockAdvancesOnlyWhileNotPaused) {
    EXPECT_FALSE(GameManager::TickClock()) << "a fresh install starts paused";
    EXPECT_EQ(GameManager::GameTime(), 0.0f);
    GameManager::SetIsGamePause(false);
    GameManager::SetGameTime(59.0f);
    EXPECT_TRUE(GameManager::TickClock());
    EXPECT_TRUE(GameManager::TickClock());
    EXPECT_EQ(GameManager::GameTime(), 61.0f);
    GameManager::SetIsGamePause(true);
    EXPECT_FALSE(GameManager::TickClock());
    EXPECT_EQ(GameManager::GameTime(), 61.0f);
}

// --- the screen object: back key and sound --------------------------------------------------

class GameManagerObjectTest : public GameManagerTest {
  protected:
    // Adds a live GameManager next to an AudioSource on one object, on top of the store set up by
    // the base. The silent output lets voices be counted without playing anything.
    void SetUp() override {
        GameManagerTest::SetUp();
        engine::AudioDevice::Get().Configure(engine::AudioOutput::Silent);
        auto& object = engine_.world().Create("GameManager");
        object.AddComponent<engine::AudioSource>();
        manager_ = &object.AddComponent<GameManager>();
        engine_.StepFrames(1);
    }
    // The base clears the world first, so the audio source is destroyed while the device is still
    // up. The device is shared by the whole process, so it is shut down after each test.
    void TearDown() override {
        GameManagerTest::TearDown();
        engine::AudioDevice::Get().Shutdown();
    }

    // Press and release are both queued before the one frame, so the key is not left held and the
    // next call counts as a new press.
    void PressBack() {
        engine::Input::QueueKey(engine::KeyCode::Escape, true);
        engine::Input::QueueKey(engine::KeyCode::Escape, false);
        engine_.StepFrames(1);
    }

    GameManager* manager_ = nullptr;
};

// The gaps of 2.4 and 2.6 seconds bracket the end of the window and leave room for the frame that
// PressBack steps itself. A press that comes too late acts as a first press again, so it warns a
// second time instead of quitting.
TEST_F(GameManagerObjectTest, SecondBackPressQuitsOnlyWithinTheWindow) {
    const struct {
        double gap;
        bool quits;
    } cases[] = {{1.0, true}, {2.4, true}, {2.6, false}, {3.0, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.gap);
        // A quit request stays set until it is reset, so without this the quitting cases would
        // make the later ones fail.
        engine::Application::ResetQuit();
        // Puts the previous press well outside the window: with the clock at zero or later, at
        // least 10 seconds have passed since it.
        manager_->lastPressedTime = -10.0f;
        engine::log::Capture log;
        PressBack();
        EXPECT_EQ(log.Count(GameManager::kQuitToast), 1u) << "the first press only warns";
        EXPECT_FALSE(engine::Application::IsQuitRequested());
        engine_.StepSeconds(c.gap);
        PressBack();
        EXPECT_EQ(engine::Application::IsQuitRequested(), c.quits);
        EXPECT_EQ(log.Count(GameManager::kQuitToast), c.quits ? 1u : 2u);
        engine_.StepSeconds(3.0);  // the next case starts outside any window
    }
}

// With game time stopped, the 3 seconds must still close the window. Were it measured in scaled
// time, both presses would seem to come at the same moment and the second would quit.
TEST_F(GameManagerObjectTest, BackKeyWindowIgnoresTheTimeScale) {
    engine::Time::SetTimeScale(0.0);
    engine::log::Capture log;
    PressBack();
    engine_.StepSeconds(3.0);
    PressBack();
    EXPECT_FALSE(engine::Application::IsQuitRequested());
    EXPECT_EQ(log.Count(GameManager::kQuitToast), 2u);
}

// Two effects started together must give two voices, so the second does not cut off the first. The
// sound switch is read on each call and takes effect without a new component.
TEST_F(GameManagerObjectTest, SoundEffectsOverlapAndFollowTheSoundSwitch) {
    auto& device = engine::AudioDevice::Get();
    GameManager::PlaySound(engine::Synth::NoteOn());
    GameManager::PlaySound(engine::Synth::Click());
    EXPECT_EQ(device.Voices().size(), 2u);

    engine_.StepSeconds(0.5);
    // A fatal check, because the empty voice lists expected further down prove nothing if an
    // earlier effect is still playing.
    ASSERT_TRUE(device.Voices().empty());
    GameManager::SetIsSound(false);
    GameManager::PlaySound(engine::Synth::Click());
    EXPECT_TRUE(device.Voices().empty());

    engine::log::Capture log;
    GameManager::SetIsSound(true);
    GameManager::PlaySound(nullptr);
    EXPECT_TRUE(log.Contains("sound File not set"));
    EXPECT_TRUE(device.Voices().empty());
}

// PlaySound is static and can be called after its screen is gone, so it must notice that the audio
// source was destroyed and start no voice. Two calls give one message, which keeps a missing
// source from filling the log.
TEST_F(GameManagerObjectTest, DestroyedAudioSourcePlaysNothing) {
    engine_.world().Clear();
    engine_.StepFrames(1);
    engine::log::Capture log;
    GameManager::PlaySound(engine::Synth::Click());
    GameManager::PlaySound(engine::Synth::Click());
    EXPECT_TRUE(engine::AudioDevice::Get().Voices().empty());
    EXPECT_EQ(log.Count("no audio source"), 1u) << "reported once, not per effect";
}

// --- countdown label ------------------------------------------------------------------------

class TimerTextTest : public ::testing::Test {
  protected:
    // The fields are set before a frame is stepped, so a test has to step one frame after this
    // call for runOnStart to take effect. With several timers, label_ points to the newest label
    // while completions_ counts for all of them.
    game::TimerText& MakeTimer(int seconds, bool countUp, bool runOnStart) {
        auto& object = engine_.world().Create("Timer");
        label_ = &object.AddComponent<engine::Label>();
        auto& timer = object.AddComponent<game::TimerText>();
        timer.timeValue = seconds;
        timer.countUp = countUp;
        timer.runOnStart = runOnStart;
        timer.onCountDownComplete = [this] { ++completions_; };
        return timer;
    }
    // The completion callback holds a pointer to this fixture, so the timers are destroyed while
    // the fixture is still whole.
    void TearDown() override { engine_.world().Clear(); }

    engine::Engine engine_;
    engine::Label* label_ = nullptr;
    int completions_ = 0;
};

// Zero is shown for a full second before the callback. From 3, the samples at 0.5, 1.5, 2.5 and
// 3.5 seconds show 3, 2, 1 and 0, and the completion comes at 4 seconds. Sampling half a second
// off the ticks keeps frame rounding from deciding the result.
TEST_F(TimerTextTest, CountsDownToItsCallbackOnGameTime) {
    game::TimerText& timer = MakeTimer(3, /*countUp=*/false, /*runOnStart=*/true);
    engine_.StepFrames(1);
    EXPECT_TRUE(timer.isRunning);
    engine_.StepSeconds(0.5);  // sample between ticks
    for (const char* text : {"00:03", "00:02", "00:01", "00:00"}) {
        EXPECT_EQ(label_->text(), text);
        EXPECT_EQ(completions_, 0);
        engine_.StepSeconds(1.0);
    }
    EXPECT_EQ(completions_, 1) << "one second after showing 0";
    EXPECT_FALSE(timer.isRunning);
    engine_.StepSeconds(3.0);
    EXPECT_EQ(completions_, 1);
    EXPECT_EQ(label_->text(), "00:00");
}

TEST_F(TimerTextTest, PausedGameTimeHoldsTheCountdown) {
    game::TimerText& timer = MakeTimer(2, false, true);
    engine_.StepFrames(1);
    engine::Time::SetTimeScale(0.0);
    engine_.StepSeconds(5.0);
    // This fixture's TearDown leaves the time scale alone, so the test puts it back itself.
    engine::Time::SetTimeScale(1.0);
    EXPECT_EQ(label_->text(), "00:02");
    EXPECT_TRUE(timer.isRunning);
}

TEST_F(TimerTextTest, RunWithNothingLeftCompletesAtOnceAndCountingUpNeverDoes) {
    game::TimerText& done = MakeTimer(0, false, false);
    engine_.StepFrames(1);
    // With nothing left to count, the callback runs inside Run itself, so no frame is stepped
    // before the check.
    done.Run();
    EXPECT_EQ(completions_, 1);
    EXPECT_FALSE(done.isRunning);

    game::TimerText& up = MakeTimer(58, /*countUp=*/true, true);
    engine_.StepFrames(1);
    engine_.StepSeconds(2.5);
    EXPECT_EQ(label_->text(), "01:00");
    // Still the single completion of the first timer; the one counting up passed 60 without adding
    // to it.
    EXPECT_EQ(completions_, 1);
    // From 58, three ticks in 3.5 seconds give 61. A second routine would tick as well and push
    // the value past that.
    up.Run();  // already running: no second routine
    engine_.StepSeconds(1.0);
    EXPECT_EQ(up.timeValue, 61);
}

// Stop at 1.7 seconds and Run start a new second: the new routine ticks 1 and 2 seconds later,
// taking 9 to 7. If the old routine lived on, its own ticks would bring the value lower.
// Deactivating the object also stops the timer, without completing it.
TEST_F(TimerTextTest, StopDisableAndRestartTickOnce) {
    game::TimerText& timer = MakeTimer(10, false, true);
    engine_.StepFrames(1);
    engine_.StepSeconds(1.5);
    EXPECT_EQ(timer.timeValue, 9);
    timer.Stop();
    engine_.StepSeconds(0.2);
    timer.Run();  // mid-second: the old routine must not tick alongside the new one
    engine_.StepSeconds(2.5);
    EXPECT_EQ(timer.timeValue, 7);

    timer.gameObject().SetActive(false);
    EXPECT_FALSE(timer.isRunning);
    engine_.StepSeconds(2.0);
    EXPECT_EQ(timer.timeValue, 7);
    EXPECT_EQ(completions_, 0) << "a stopped countdown never completes";
}

// The label follows SetTime and AddTime even though the timer is not running. Results are held
// between 0 and the largest 32-bit value, so 125 - 500 gives 0 and adding 10 to the maximum leaves
// it there instead of overflowing to a negative time.
TEST_F(TimerTextTest, SetAndAddTimeClampAtZero) {
    game::TimerText& timer = MakeTimer(5, false, false);
    engine_.StepFrames(1);
    EXPECT_EQ(label_->text(), "00:05");
    timer.SetTime(-4);
    EXPECT_EQ(timer.timeValue, 0);
    timer.AddTime(125);
    EXPECT_EQ(label_->text(), "02:05");
    timer.AddTime(-500);
    EXPECT_EQ(timer.timeValue, 0);
    timer.SetTime(std::numeric_limits<std::int32_t>::max());
    timer.AddTime(10);
    EXPECT_EQ(timer.timeValue, std::numeric_limits<std::int32_t>::max());
}

// The switches stand for hours, minutes and seconds in that order. A hidden field is dropped, not
// carried over: 3725 without hours is 02:05, not 62:05. Likewise 25 hours and 61 seconds loses its
// full day and shows 01:01:01.
TEST(TimerTextFormat, FieldsFollowTheSwitches) {
    using game::TimerText;
    EXPECT_EQ(TimerText::Format(3725, true, true, true), "01:02:05");
    EXPECT_EQ(TimerText::Format(3725, true, true, false), "01:02");
    EXPECT_EQ(TimerText::Format(3725, false, true, true), "02:05");
    EXPECT_EQ(TimerText::Format(3725, true, false, true), "02:05") << "hours need minutes";
    EXPECT_EQ(TimerText::Format(25 * 3600 + 61, true, true, true), "01:01:01") << "days dropped";
    EXPECT_EQ(TimerText::Format(0, false, true, true), "00:00");
}

}  // namespace
