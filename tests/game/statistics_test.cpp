// The statistics: the arithmetic of rates, averages and streaks as tables, the stored record's
// form, and the record kept across a restart of the game and a reset.
#include "game/board/Statistics.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

#include "engine/platform/Application.h"
#include "engine/platform/Device.h"
#include "engine/platform/Json.h"
#include "engine/platform/Log.h"
#include "engine/platform/Prefs.h"
#include "game/board/GlobalStats.h"
#include "game/board/StatsRecord.h"
#include "kit/CryptographyManager.h"
#include "kit/DataManager.h"
#include "tests/support/ReadFile.h"
#include "tests/support/TempDir.h"

namespace {

namespace fs = std::filesystem;
using game::GameManager;
using game::StatsRecord;
constexpr auto Easy = GameManager::Easy;
constexpr auto Medium = GameManager::Medium;
constexpr auto Hard = GameManager::Hard;

// Rounding comes first and the limits second: a share that is neither none nor all of the games is
// then held between 1 and 99. Zero starts must give an empty result before any division takes
// place.
TEST(WinRate, RoundsHalvesUpButKeepsAllAndNoneForTheTrueCases) {
    struct Case {
        int won, started;
        std::optional<int> percent;
    };
    // In the last row the wins times 100 come to 2e11, which does not fit a 32-bit int, so the
    // product has to be formed in a wider type; the exact share is 95.24.
    const Case cases[] = {
        {0, 0, std::nullopt},  // nothing started: no rate, not 0 %
        {0, 7, 0},
        {1, 3, 33},
        {2, 3, 67},
        {1, 8, 13},      // 12.5 rounds up
        {3, 8, 38},      // 37.5 rounds up
        {1, 6, 17},      // 16.67
        {1, 300, 1},     // 0.33 would read as none won
        {199, 200, 99},  // 99.5 would read as all won
        {5, 5, 100},
        {6, 5, 100},                         // more wins than starts (an edited store) is capped
        {2'000'000'000, 2'100'000'000, 95},  // no overflow on the way
    };
    for (const Case& c : cases) {
        EXPECT_EQ(game::WinRatePercent(c.won, c.started), c.percent)
            << c.won << " of " << c.started;
    }
}

// No wins means no average, not 0, which also keeps the division away from zero. The largest int
// over 2 is 1,073,741,823.5 and rounds up; adding half the divisor to the sum as a plain int would
// overflow there.
TEST(AverageTime, IsTheMeanOfTheWinningTimesInWholeSecondsHalvesUp) {
    struct Case {
        int seconds, won;
        std::optional<int> average;
    };
    const Case cases[] = {
        {0, 0, std::nullopt},
        {300, 1, 300},
        {301, 2, 151},  // 150.5
        {300, 2, 150},
        {100, 3, 33},  // 33.3
        {200, 3, 67},  // 66.7
        {std::numeric_limits<int>::max(), 2, 1'073'741'824},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(game::AverageSeconds(c.seconds, c.won), c.average)
            << c.seconds << " s over " << c.won;
    }
}

// One moment of a game: S a start, W a win (with its time), L a loss, R a reset.
struct Step {
    char what;
    // The default lets the tables write {'S'} for a step in Easy.
    GameManager::GameModeType mode = Easy;
    // Read by a win step alone, so the streak tables can leave it out.
    float seconds = 0.0f;
};

// Replays the steps in order on a fresh record in memory, through the counting functions and
// without the store. A letter outside the four is passed over, so a slip in a table shows up as
// wrong counts, not as an error.
StatsRecord Play(const std::vector<Step>& steps) {
    StatsRecord record;
    for (const Step& step : steps) {
        switch (step.what) {
            case 'S':
                game::CountStart(record, step.mode);
                break;
            case 'W':
                game::CountWin(record, step.mode, step.seconds);
                break;
            case 'L':
                game::CountLoss(record, step.mode);
                break;
            case 'R':
                // The whole record is replaced, including the mark of a game under way, so a win
                // that follows has to bring its own start.
                record = game::ResetRecord();
                break;
        }
    }
    return record;
}

// A start that finds a game still open settles that game as not won, and this is what ends a
// streak. A loss ends the streak at once but must not make a later win of the same game count a
// second start: S W S L W gives 2 started and 2 won, with a streak of 1.
TEST(Streaks, FollowWinsAndEndWithALossOrAGameLeftUnfinished) {
    struct Case {
        const char* name;
        std::vector<Step> steps;
        GameManager::GameModeType mode;
        // `open` is the number of the difficulty whose game is under way, or -1 for none. The
        // other four belong to the difficulty in `mode`.
        int started, won, streak, best, open;
    };
    // Trace of the unfinished game: S W S W brings the streak and the best to 2, S opens a game,
    // the next S drops the streak to 0, and W lifts it to 1. That makes 4 started and 3 won, with
    // the best still 2.
    const Case cases[] = {
        {"three wins in a row", {{'S'}, {'W'}, {'S'}, {'W'}, {'S'}, {'W'}}, Easy, 3, 3, 3, 3, -1},
        {"a game under way keeps the streak",
         {{'S'}, {'W'}, {'S'}, {'W'}, {'S'}},
         Easy,
         3,
         2,
         2,
         2,
         0},
        {"a new start over an unfinished game ends the streak",
         {{'S'}, {'W'}, {'S'}, {'W'}, {'S'}, {'S'}, {'W'}},
         Easy,
         4,
         3,
         1,
         2,
         -1},
        {"a loss ends it, the best stays",
         {{'S'}, {'W'}, {'S'}, {'W'}, {'S'}, {'L'}, {'S'}, {'W'}},
         Easy,
         4,
         3,
         1,
         2,
         -1},
        {"a loss settled again by the next start counts once",
         {{'S'}, {'W'}, {'S'}, {'L'}, {'S'}},
         Easy,
         3,
         1,
         0,
         1,
         0},
        {"a lost game given a second chance and won is one game won",
         {{'S'}, {'W'}, {'S'}, {'L'}, {'W'}},
         Easy,
         2,
         2,
         1,
         1,
         -1},
        {"leaving a Medium game ends the Medium streak, not the Easy one",
         {{'S'}, {'W'}, {'S', Medium}, {'W', Medium}, {'S', Medium}, {'S'}},
         Medium,
         2,
         1,
         0,
         1,
         Easy},
        {"... and the Easy one goes on",
         {{'S'}, {'W'}, {'S', Medium}, {'W', Medium}, {'S', Medium}, {'S'}, {'W'}},
         Easy,
         2,
         2,
         2,
         2,
         -1},
        {"a win whose start was never counted counts its start",
         {{'W'}, {'W'}},
         Easy,
         2,
         2,
         2,
         2,
         -1},
        {"a reset during a game: its win counts as a game of its own",
         {{'S'}, {'W'}, {'S'}, {'R'}, {'W'}},
         Easy,
         1,
         1,
         1,
         1,
         -1},
    };
    for (const Case& c : cases) {
        // The record holds one open game for all difficulties together, which is why a start in
        // Easy can end a streak in Medium.
        const StatsRecord record = Play(c.steps);
        const game::DifficultyStats& s = record.of(c.mode);
        EXPECT_EQ(s.started, c.started) << c.name;
        EXPECT_EQ(s.won, c.won) << c.name;
        EXPECT_EQ(s.streak, c.streak) << c.name;
        EXPECT_EQ(s.bestStreak, c.best) << c.name;
        EXPECT_EQ(record.open, c.open) << c.name;
    }
}

TEST(WinningTimes, AddUpAndKeepTheBestAcrossWins) {
    // Times become whole seconds before they are kept: 600.4 is 600 and 421.6 is 422. The best is
    // the lowest of them, wherever it falls in the order.
    const StatsRecord record = Play({{'S', Hard},
                                     {'W', Hard, 600.4f},
                                     {'S', Hard},
                                     {'W', Hard, 421.6f},
                                     {'S', Hard},
                                     {'W', Hard, 500.0f}});
    const game::DifficultyStats& s = record.of(Hard);
    EXPECT_EQ(s.winSeconds, 600 + 422 + 500);
    EXPECT_EQ(s.bestSeconds, 422);
    EXPECT_EQ(record.of(Easy), game::DifficultyStats{}) << "other difficulties are untouched";

    struct Time {
        float seconds;
        int whole;
    };
    // Converting a float that is not a number or lies outside the range of int is undefined in
    // C++, so such input needs a fixed answer: 0 at the low end and for NaN, the largest int at
    // the top.
    for (const Time t : {Time{-3.0f, 0}, Time{std::numeric_limits<float>::quiet_NaN(), 0},
                         Time{59.5f, 60}, Time{1e12f, std::numeric_limits<int>::max()}}) {
        EXPECT_EQ(game::WholeSeconds(t.seconds), t.whole) << t.seconds;
    }
    game::DifficultyStats full;
    // There is room for 10 more seconds and the win brings 100, so a plain addition would pass the
    // limit by 90.
    full.winSeconds = std::numeric_limits<int>::max() - 10;
    StatsRecord saturated;
    saturated.of(Easy) = full;
    game::CountWin(saturated, Easy, 100.0f);
    EXPECT_EQ(saturated.of(Easy).winSeconds, std::numeric_limits<int>::max())
        << "the sum stops at the top instead of turning negative";
}

// Until a reset, the best shown is the lower of the record's own best and the time passed in.
// Afterwards the time passed in is ignored, so old results cannot come back into cleared figures.
TEST(Figures, TheGamesOwnBestTimeCountsUntilTheFirstReset) {
    StatsRecord record = Play({{'S'}, {'W', Easy, 300.0f}});
    // The game's record from before the statistics is better, then worse, then absent.
    EXPECT_EQ(game::FiguresOf(record, Easy, 250.0f).bestSeconds, 250);
    EXPECT_EQ(game::FiguresOf(record, Easy, 400.0f).bestSeconds, 300);
    EXPECT_EQ(game::FiguresOf(record, Easy, GameManager::kNoHighScore).bestSeconds, 300);
    EXPECT_EQ(game::FiguresOf(StatsRecord{}, Medium, 95.0f).bestSeconds, 95)
        << "a record from before the statistics shows before any win is counted";

    // A reset record differs from a default one: the default let 95 through for Medium just above,
    // while this one must shut out the 250 that was shown before.
    record = game::ResetRecord();
    EXPECT_EQ(game::FiguresOf(record, Easy, 250.0f).bestSeconds, std::nullopt);
    game::CountStart(record, Easy);
    game::CountWin(record, Easy, 320.0f);
    EXPECT_EQ(game::FiguresOf(record, Easy, 250.0f).bestSeconds, 320);
}

TEST(Figures, TextsShowADashWhereThereIsNothingYet) {
    // A best time that is not a number has to count as absent, or it would reach the conversion to
    // text.
    const game::StatsTexts none = game::TextsOf(
        game::FiguresOf(StatsRecord{}, Easy, std::numeric_limits<float>::quiet_NaN()));
    EXPECT_EQ(none.started, "0");
    EXPECT_EQ(none.winRate, game::kNoFigure);
    EXPECT_EQ(none.bestTime, game::kNoFigure);
    EXPECT_EQ(none.averageTime, game::kNoFigure);

    // Two wins in three starts are 66.7 %, and 200 + 3700 seconds over two wins average 1950,
    // which is 32 minutes 30 seconds. The third game is still under way, so the streak stays at 2.
    const StatsRecord record =
        Play({{'S'}, {'W', Easy, 200.0f}, {'S'}, {'W', Easy, 3700.0f}, {'S'}});
    const game::StatsTexts t = game::TextsOf(game::FiguresOf(record, Easy, 200.0f));
    EXPECT_EQ(t.started, "3");
    EXPECT_EQ(t.won, "2");
    EXPECT_EQ(t.winRate, "67%");
    EXPECT_EQ(t.bestTime, "03 : 20");
    EXPECT_EQ(t.averageTime, "32 : 30");
    EXPECT_EQ(t.streak, "2");
    EXPECT_EQ(t.bestStreak, "2");
    // From an hour on, the text gains a third part: 3700 is 3600 + 60 + 40. The 1e9 passed in is
    // worse than the win and has no bearing on the average.
    EXPECT_EQ(game::TextsOf(game::FiguresOf(Play({{'W', Easy, 3700.0f}}), Easy, 1e9f)).averageTime,
              "01 : 01 : 40");
}

TEST(StoredForm, ReadsBackAndRefusesWhatIsNotARecord) {
    StatsRecord record = Play({{'S'}, {'W', Easy, 80.0f}, {'S', Medium}});
    const std::string text = engine::json::ToText(record);
    // The round trip below would also pass with renamed keys, yet records already stored would
    // then lose their counts; this line pins the names.
    EXPECT_NE(text.find("\"Medium\":{\"started\":1"), std::string::npos) << text;
    engine::Result<StatsRecord> back = engine::json::FromText<StatsRecord>(text);
    ASSERT_TRUE(back.ok()) << back.error();
    EXPECT_EQ(*back, record);

    // A record of an older build, with keys missing, keeps the defaults for them.
    back = engine::json::FromText<StatsRecord>(R"({"Easy": {"started": 4, "won": 2}})");
    ASSERT_TRUE(back.ok()) << back.error();
    EXPECT_EQ(back->of(Easy).started, 4);
    // Minus one stands for no best time here and for no open game below. Zero could not serve for
    // `open`, where it means Easy.
    EXPECT_EQ(back->of(Easy).bestSeconds, -1);
    EXPECT_EQ(back->open, -1);

    // One bad value refuses the whole text, so no half-read record gets into use. The rows cover a
    // wrong outer type, an `open` beyond either end, a number for a flag, and counts that are
    // negative, fractional, quoted or too large for an int.
    const char* damaged[] = {
        R"([])",
        R"({"open": 4})",
        R"({"open": -2})",
        R"({"reset": 1})",
        R"({"Easy": []})",
        R"({"Easy": {"won": -1}})",
        R"({"Easy": {"started": 2.5}})",
        R"({"Hard": {"streak": "3"}})",
        R"({"Expert": {"bestSeconds": -2}})",
        R"({"Medium": {"winSeconds": 1e20}})",
    };
    for (const char* bad : damaged) {
        EXPECT_FALSE(engine::json::FromText<StatsRecord>(bad).ok()) << bad;
    }
}

// The record in the encrypted store of a data folder, read again after a restart.
class StatisticsStore : public ::testing::Test {
  protected:
    // gtest builds a new fixture object for each test, so each works in a folder of its own.
    testing_support::TempDir dir;

    // The data manager is dropped last, so that its next use starts over with the folder and
    // identifier set here. The identifier is fixed because it is also the key the stored text is
    // decrypted with.
    void SetUp() override {
        ASSERT_TRUE(engine::Application::UseDataFolder(dir.path()).ok());
        engine::Device::SetUniqueIdentifier("statistics-device");
        ASSERT_TRUE(engine::Prefs::Open(dir / "prefs.sqlite").ok());
        kit::DataManager::Dispose();
    }
    void TearDown() override {
        kit::DataManager::Dispose();
        engine::Prefs::Close();
        engine::Device::ResetForTests();
        // Some tests silence the log; undoing it here works even when a failed assertion ends them
        // early.
        engine::log::SetQuiet(false);
    }
    // Stands in for ending the program: what the manager held in memory is gone, and the next read
    // has to come from disk.
    static void Restart() { kit::DataManager::Dispose(); }
    // The file name is the Base64 form of the key, so a test can find the file without asking the
    // store.
    fs::path File() const {
        return dir / "_Game_data" / kit::CryptographyManager::ToBase64(game::Statistics::KEY_STATS);
    }
    // Finds the copies by a part of their name, since the rest varies. The folder must exist by
    // then, because directory_iterator throws otherwise.
    std::vector<fs::path> SetAside() const {
        std::vector<fs::path> found;
        for (const auto& entry : fs::directory_iterator(dir / "_Game_data")) {
            if (entry.path().filename().string().find(".damaged-") != std::string::npos)
                found.push_back(entry.path());
        }
        return found;
    }
};

TEST_F(StatisticsStore, FiguresSurviveARestartAndStayApartFromTheGamesCounters) {
    using game::Statistics;
    Statistics::GameStarted(Medium);
    Statistics::GameWon(Medium, 250.0f);
    Statistics::GameStarted(Medium);
    // The open Medium game is settled as not won: 2 started and 1 won give 50 %, the streak falls
    // to 0 and its best stays 1.
    Statistics::GameStarted(Easy);  // leaves the Medium game
    Restart();

    const game::StatsFigures medium = Statistics::Figures(Medium);
    EXPECT_EQ(medium.started, 2);
    EXPECT_EQ(medium.won, 1);
    EXPECT_EQ(medium.winRate, 50);
    EXPECT_EQ(medium.averageSeconds, 250);
    EXPECT_EQ(medium.bestSeconds, 250);
    EXPECT_EQ(medium.streak, 0);
    EXPECT_EQ(medium.bestStreak, 1);
    EXPECT_EQ(Statistics::Read().open, Easy);
    EXPECT_EQ(game::GlobalStats::GamesCompleted(), 0) << "the game's own counters are the board's";
    ASSERT_TRUE(fs::exists(File()));
    // Each difficulty's part of the record has the key "started", so finding the word in the file
    // would mean plain text.
    const std::string stored = testing_support::ReadFile(File());
    EXPECT_EQ(stored.find("started"), std::string::npos) << "the record is stored encrypted";
}

TEST_F(StatisticsStore, AResetClearsEveryDifficultyButNotTheGamesRecords) {
    using game::Statistics;
    for (auto mode : {Easy, Medium, Hard, GameManager::Expert}) {
        Statistics::GameStarted(mode);
        Statistics::GameWon(mode, 100.0f);
    }
    // Leaves a Hard game open, so the reset comes in the middle of one.
    Statistics::GameStarted(Hard);
    // SetHighScoreTime takes no difficulty, so the mode is chosen first.
    GameManager::SetGameMode(Hard);
    GameManager::SetHighScoreTime(90.0f);
    game::GlobalStats::SetHardGamesCompleted(7);

    Statistics::Reset();
    Restart();
    // Compared with ResetRecord() and not with a default record, because the reset mark has to
    // survive the restart too.
    EXPECT_EQ(Statistics::Read(), game::ResetRecord());
    for (auto mode : {Easy, Medium, Hard, GameManager::Expert}) {
        const game::StatsFigures f = Statistics::Figures(mode);
        EXPECT_EQ(f.started, 0) << mode;
        EXPECT_EQ(f.won, 0) << mode;
        EXPECT_EQ(f.bestStreak, 0) << mode;
        // For Hard, the game's own time of 90 is still stored, as checked below, and must not show
        // through here.
        EXPECT_EQ(f.bestSeconds, std::nullopt) << mode;
        EXPECT_EQ(f.winRate, std::nullopt) << mode;
    }
    EXPECT_EQ(GameManager::HighScoreTime(), 90.0f);
    EXPECT_EQ(game::GlobalStats::HardGamesCompleted(), 7);

    // The Hard game under way at the reset is won: one game, one win.
    Statistics::GameWon(Hard, 120.0f);
    // The reset forgot the open game, so this win counts its own start. Its 120 is the best
    // although the game's 90 is lower, since that time dates from before the reset.
    EXPECT_EQ(Statistics::Figures(Hard).started, 1);
    EXPECT_EQ(Statistics::Figures(Hard).bestSeconds, 120);
}

TEST_F(StatisticsStore, ADamagedRecordIsKeptAsideAndCountingStartsAgain) {
    engine::log::SetQuiet(true);
    using game::Statistics;
    // Well-formed JSON with a word where a count belongs, so decrypting and parsing succeed and
    // the failure lies in the record's own rules.
    const std::string damaged = "{\"value\": {\"Easy\": {\"started\": \"many\"}}}";
    ASSERT_TRUE(kit::DataManager::instance().WriteFile(damaged, Statistics::KEY_STATS).ok());
    Restart();
    EXPECT_EQ(Statistics::Figures(Easy).started, 0);
    EXPECT_TRUE(SetAside().empty()) << "a read alone changes nothing on disk";

    // The first write after the damage is what moves the old file away; writing straight over it
    // would destroy the only copy.
    Statistics::GameStarted(Easy);
    EXPECT_EQ(Statistics::Figures(Easy).started, 1);
    const std::vector<fs::path> aside = SetAside();
    ASSERT_EQ(aside.size(), 1u);
    // The copy keeps its encrypted form, so decrypting it must give back exactly the text written
    // above.
    const std::string cipher = testing_support::ReadFile(aside[0]);
    EXPECT_EQ(kit::CryptographyManager::instance()
                  .DecryptString(cipher, engine::Device::uniqueIdentifier())
                  .value(),
              damaged);

    // Text that does not even decrypt is set aside the same way.
    std::ofstream(File(), std::ios::binary | std::ios::trunc) << "not a cipher text";
    Restart();
    Statistics::GameWon(Easy, 30.0f);
    EXPECT_EQ(Statistics::Figures(Easy).won, 1);
    // The first copy must still be there: two set aside almost at the same moment need different
    // names.
    EXPECT_EQ(SetAside().size(), 2u);
}

TEST_F(StatisticsStore, ADifficultyOutsideTheEnumerationCountsNothing) {
    engine::log::SetQuiet(true);
    using game::Statistics;
    const auto bogus = static_cast<GameManager::GameModeType>(7);
    Statistics::GameStarted(bogus);
    Statistics::GameWon(bogus, 10.0f);
    Statistics::GameLost(static_cast<GameManager::GameModeType>(-1));
    // Not even an empty record is written when the difficulty is refused, whether it lies above or
    // below the enumeration.
    EXPECT_FALSE(fs::exists(File()));
    EXPECT_EQ(Statistics::Figures(bogus).started, 0);
}

}  // namespace
