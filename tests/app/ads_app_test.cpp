// The game's ads through the real binary and the SDK stand-ins: the banner from launch, a
// rewarded video for hints and for a second chance, and the first interstitial at a new game
// once its interval has passed.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/platform/Prefs.h"
#include "game/board/GameManager.h"
#include "tests/app/RunBinary.h"
#include "tests/support/ReadFile.h"
#include "tests/support/ShippedSettings.h"
#include "tests/support/StartupCheck.h"
#include "tests/support/TempDir.h"

namespace {

class AdsApp : public ::testing::Test {
  protected:
    testing_support::TempDir dir;
    std::string data = (dir / "data").string();
    game::DataGame level = testing_support::ReadLevel("Easy/Level_0.json");
    std::vector<int> open;

    // A player who has seen both tutorials, with no hints left.
    void SetUp() override {
        for (int i = 0; i < 81; ++i) {
            if (level.blocks[i].canEdit) open.push_back(i);
        }
        std::filesystem::create_directories(data);
        ASSERT_TRUE(engine::Prefs::Open(std::filesystem::path(data) / "prefs.sqlite").ok());
        game::GameManager::SetTutorialDone(true);
        game::GameManager::SetFirstMistakeDone(true);
        game::GameManager::SetHints(0);
        engine::Prefs::Close();
    }

    Outcome Play(const std::string& script) {
        const auto path = dir / "script.txt";
        std::ofstream(path) << script;
        return RunNinefold({"--headless", "--data-dir", data, "--device-id", "ads-app", "--script",
                            path.string()});
    }
    template <class Read>
    auto Stored(Read read) {
        return testing_support::WithStoredPrefs(data, read);
    }
    std::string Cell(int k) const { return testing_support::CellName(open[k]); }
    std::string Wrong(int k, int n) const {
        return std::to_string((level.blocks[open[k]].andNum + n) % 9 + 1);
    }

    // Past the start-up check, an Easy game with the ads loaded (the SDK starts in 0.5 s;
    // bids and loads take 2.3 s).
    const std::string startScript =
        std::string(testing_support::kWaitStartupCheck) + "tap ButtonEasy\nwait 3\n";
    // The new game topped the empty stock up to one hint: spend it.
    std::string SpendTheHint() const {
        return "tap " + Cell(0) + "\ntap ButtonHint\nexpect-pref Hints 0\n";
    }
};

TEST_F(AdsApp, TheBannerShowsFromLaunch) {
    // The units start once the start-up check has passed; the banner's bid and load follow.
    Outcome run = Play(std::string(testing_support::kWaitStartupCheck) +
                       "wait 3.5\nexpect-visible AdBanner\nexpect-hidden AdFullScreen\n");
    EXPECT_EQ(run.exitCode, 0) << run.output;
}

TEST_F(AdsApp, ARewardedVideoWatchedToTheEndOnTheHintButtonBuysHints) {
    std::string script = startScript + SpendTheHint();
    script +=
        "tap ButtonHint\nwait 0.5\nexpect-text LabelAdKind rewarded\n"
        "wait 5.2\ntap ButtonAdClose\nwait 0.3\n"
        "expect-hidden AdFullScreen\nexpect-text LabelToast You've received 1 hints\n"
        "expect-pref Hints 1\nexpect-text LabelHints 1\n";
    Outcome run = Play(script);
    EXPECT_EQ(run.exitCode, 0) << run.output;

    // Ids and keys go into the log and the analytics only as short tags.
    const nlohmann::json settings = testing_support::ShippedSettingsJson();
    const std::string analytics =
        testing_support::ReadFile(std::filesystem::path(data) / "analytics.jsonl");
    EXPECT_NE(analytics.find("ad_impression"), std::string::npos);
    const nlohmann::json& ads = settings["ads"];
    for (const std::string& id :
         {ads["max_sdk_key"].get<std::string>(), ads["banner_unit_id"].get<std::string>(),
          ads["interstitial_unit_id"].get<std::string>(), ads["midgame_unit_id"].get<std::string>(),
          ads["rewarded_unit_id"].get<std::string>(), ads["bidding"]["app_id"].get<std::string>(),
          ads["bidding"]["banner_slot_id"].get<std::string>(),
          ads["bidding"]["rewarded_slot_id"].get<std::string>()}) {
        EXPECT_EQ(run.output.find(id), std::string::npos) << id << " is logged";
        EXPECT_EQ(analytics.find(id), std::string::npos) << id << " is reported";
    }
}

TEST_F(AdsApp, ARewardedVideoClosedEarlyPaysNothing) {
    std::string script = startScript + SpendTheHint();
    script +=
        "tap ButtonHint\nwait 1\nexpect-text LabelAdKind rewarded\ntap ButtonAdClose\nwait 0.3\n"
        "expect-text LabelToast Please watch the full reward video\nexpect-pref Hints 0\n";
    Outcome run = Play(script);
    EXPECT_EQ(run.exitCode, 0) << run.output;
}

// The clock stands on the lose screen and under the video, and runs again after it.
TEST_F(AdsApp, TheSecondChanceOnTheLoseScreenTakesOneMistakeBack) {
    std::string script = startScript;
    for (int n = 0; n < 3; ++n) script += "tap " + Cell(1) + "\ntap " + Wrong(1, n) + "\n";
    script += "wait 1\nexpect-pref Mistakes 3\nwait 10\n";
    script +=
        "tap ButtonSecondChance\nwait 0.5\nexpect-text LabelAdKind rewarded\n"
        "wait 5.2\ntap ButtonAdClose\nwait 0.5\n"
        "expect-text LabelToast You can make one more mistake now\n"
        "expect-pref Mistakes 2\nexpect-pref isGamePause 0\nwait 3\nquit\n";
    Outcome run = Play(script);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    const float clock = Stored([] { return game::GameManager::GameTime(); });
    // About 4 s of play before the loss and 3 s after the video; 16 s stood still between.
    EXPECT_GE(clock, 6.0f);
    EXPECT_LE(clock, 10.0f);
}

TEST_F(AdsApp, AnInterstitialShowsAtANewGameOnceTheFirstIntervalHasPassed) {
    const std::string newGame = "tap ButtonNewGame\nwait 0.5\ntap ButtonEasy\nwait 0.5\n";
    std::string script = startScript;
    script += "wait 20\n" + newGame + "expect-hidden AdFullScreen\n";  // 26 s after launch
    script += "wait 5\n" + newGame + "expect-visible AdFullScreen\n";  // 32 s
    script += "expect-text LabelAdKind interstitial\nwait 3.1\ntap ButtonAdClose\nwait 0.5\n";
    script += "expect-hidden AdFullScreen\n";
    Outcome run = Play(script);
    EXPECT_EQ(run.exitCode, 0) << run.output;
}

}  // namespace
