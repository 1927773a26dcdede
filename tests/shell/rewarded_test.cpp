#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ads/AdNetworksManager.h"
#include "engine/core/Engine.h"
#include "engine/platform/Log.h"
#include "engine/platform/Prefs.h"
#include "engine/ui/UiBuild.h"
#include "game/board/GameManager.h"
#include "game/board/GameFlow.h"
#include "game/screens/MainMenu.h"
#include "shell/CUtils.h"
#include "shell/GameConfig.h"
#include "shell/RewardedVideoButton.h"
#include "tests/support/TempDir.h"

namespace {

using game::GameManager;
using shell::RewardedVideoButton;
using shell::RewardedVideoType;

// An ad manager whose rewarded video is loaded or not, and closes when the test says so.
class ScriptedAds : public ads::IAdnetworksManager {
  public:
    bool loaded = true;
    int shows = 0;
    std::vector<std::string> asked;  // labels passed to RewardedVideoLoaded
    std::string identifier = "?", placement = "?";
    bool forced = true;
    bool errorCallback = true;
    std::function<void(bool)> pending;

    void ShowInterstitial(const std::string&) override {}
    bool RewardedVideoLoaded(const std::string& name) override {
        asked.push_back(name);
        return loaded;
    }
    void ShowRewardedVideo(std::function<void(bool)> onWatched, const std::string& id,
                           bool isForced, const std::string& where,
                           std::function<void()> onShowingError) override {
        ++shows;
        identifier = id;
        forced = isForced;
        placement = where;
        errorCallback = static_cast<bool>(onShowingError);
        pending = std::move(onWatched);
    }
    // The video closes: watched to the end or not.
    void Close(bool watched) {
        ASSERT_TRUE(pending) << "no video is showing";
        auto done = std::move(pending);
        pending = nullptr;
        done(watched);
    }
};

// A main menu on the lose screen with three mistakes, no hints, a configuration paying three
// hints per video, and the scripted ad manager installed.
class RewardedTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(engine::Prefs::Open(dir_ / "prefs.sqlite").ok());
        ads::AdNetworksManager::SetCurrentForTests(&ads_);
        engine::World& world = engine_.world();
        world.Create("GameConfig").AddComponent<shell::GameConfig>().rewardedVideoAmount = 3;
        engine::GameObject& canvas = engine::ui::CreateCanvas(world, "Canvas", 0);
        engine::GameObject& pause = engine::ui::CreateChild(canvas, "PauseDialog");
        pause.SetActive(false);
        flow_ = &engine::ui::CreateChild(canvas, "Board").AddComponent<game::GameFlow>();
        menu_ = &engine::ui::CreateChild(canvas, "Menu").AddComponent<game::MainMenu>();
        menu_->pauseDialoag = pause.ref();
        button_ =
            &engine::ui::CreateChild(canvas, "ButtonVideo").AddComponent<RewardedVideoButton>();
        engine_.StepFrames(2);
        Arrange();
    }
    // The lose screen with no hints and nothing stamped.
    void Arrange() {
        engine::Prefs::DeleteAll();
        ads_ = ScriptedAds{};
        GameManager::SetHints(0);
        GameManager::SetMistakes(3);
        flow_->BeginGame(false, false);
        flow_->Lose();
        menu_->SetScreen(game::ScreenType::LOSESCREEN);
    }
    void TearDown() override {
        ads::AdNetworksManager::SetCurrentForTests(nullptr);
        engine_.world().Clear();
        engine::Prefs::Close();
    }

    static bool Stamped() { return engine::Prefs::HasKey("rewarded_video_time"); }

    testing_support::TempDir dir_;
    engine::Engine engine_;
    ScriptedAds ads_;
    game::GameFlow* flow_ = nullptr;
    game::MainMenu* menu_ = nullptr;
    RewardedVideoButton* button_ = nullptr;
};

TEST_F(RewardedTest, PayoutTable) {
    struct Case {
        const char* name;
        RewardedVideoType reward;
        bool loaded;
        bool watched;
        int hints, mistakes;
        game::ScreenType screen;
        const char* toast;  // "" for none
        const char* seconds;
        bool stamped;
    };
    using game::ScreenType;
    const char* none = "";
    const Case cases[] = {
        {"hint watched", RewardedVideoType::HINT, true, true, 3, 3, ScreenType::LOSESCREEN,
         "You've received 3 hints", "2", true},
        {"hint closed early", RewardedVideoType::HINT, true, false, 0, 3, ScreenType::LOSESCREEN,
         RewardedVideoButton::kWatchFully, "1.5", false},
        {"mistake watched", RewardedVideoType::MISTAKE, true, true, 0, 2,
         ScreenType::GAMEPLAYSCREEN, RewardedVideoButton::kMistakeGiven, "2", true},
        {"mistake closed early", RewardedVideoType::MISTAKE, true, false, 0, 3,
         ScreenType::LOSESCREEN, RewardedVideoButton::kWatchFully, "1.5", false},
        {"none watched", RewardedVideoType::NONE, true, true, 0, 3, ScreenType::LOSESCREEN, none,
         none, false},
        {"hint, none ready", RewardedVideoType::HINT, false, true, 0, 3, ScreenType::LOSESCREEN,
         RewardedVideoButton::kNotAvailable, "1.5", false},
        {"mistake, none ready", RewardedVideoType::MISTAKE, false, true, 0, 3,
         ScreenType::LOSESCREEN, RewardedVideoButton::kNotAvailable, "1.5", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Arrange();
        ads_.loaded = c.loaded;
        button_->callBack = c.reward;

        engine::log::Capture log;
        button_->OnClick();
        ASSERT_EQ(ads_.asked, std::vector<std::string>{""});
        if (c.loaded) {
            EXPECT_TRUE(log.Contains("###SHOW video"));
            ASSERT_EQ(ads_.shows, 1);
            EXPECT_EQ(ads_.identifier, "");
            EXPECT_EQ(ads_.placement, "");
            EXPECT_FALSE(ads_.forced);
            EXPECT_FALSE(ads_.errorCallback);
            EXPECT_EQ(GameManager::Hints(), 0) << "nothing is paid before the video closes";
            ads_.Close(c.watched);
        } else {
            EXPECT_TRUE(log.Contains("###DONTSHOW video"));
            EXPECT_EQ(ads_.shows, 0);
        }

        EXPECT_EQ(GameManager::Hints(), c.hints);
        EXPECT_EQ(GameManager::Mistakes(), c.mistakes);
        EXPECT_EQ(menu_->currentScreen, c.screen);
        EXPECT_EQ(Stamped(), c.stamped);
        if (*c.toast != '\0') {
            EXPECT_EQ(log.Count(std::string("Toast: \"") + c.toast + "\" for " + c.seconds + " s"),
                      1u);
        }
        EXPECT_EQ(log.Count("Toast:"), *c.toast != '\0' ? 1u : 0u) << "exactly one toast or none";
    }
}

TEST_F(RewardedTest, TheStampIsTheTimeOfTheReward) {
    button_->callBack = RewardedVideoType::HINT;
    const double before = shell::CUtils::GetCurrentTime();
    button_->OnClick();
    ads_.Close(true);
    const double stamped = shell::CUtils::GetActionTime("rewarded_video");
    EXPECT_GE(stamped, before);
    EXPECT_LE(stamped, shell::CUtils::GetCurrentTime());
}

// The player watched the whole video; the screen that asked is gone when it closes.
TEST_F(RewardedTest, AVideoThatClosesAfterItsButtonIsGoneStillPays) {
    button_->callBack = RewardedVideoType::HINT;
    button_->OnClick();
    engine_.world().Destroy(button_->gameObject());
    engine_.StepFrames(1);
    ads_.Close(true);
    EXPECT_EQ(GameManager::Hints(), 3);
}

// Until the ad network arrives the real manager has no video: the button says so.
TEST_F(RewardedTest, TheRealManagerHasNoVideoSoNothingIsPaid) {
    ads::AdNetworksManager::SetCurrentForTests(nullptr);
    for (RewardedVideoType reward : {RewardedVideoType::HINT, RewardedVideoType::MISTAKE}) {
        button_->callBack = reward;
        engine::log::Capture log;
        button_->OnClick();
        engine_.StepSeconds(3.0);
        EXPECT_EQ(log.Count(std::string("Toast: \"") + RewardedVideoButton::kNotAvailable +
                            "\" for 1.5 s"),
                  1u);
        EXPECT_EQ(GameManager::Hints(), 0);
        EXPECT_EQ(GameManager::Mistakes(), 3);
        EXPECT_FALSE(Stamped());
    }
    // Asked directly, the manager refuses without ever calling back.
    bool called = false;
    ads::AdNetworksManager::Current()->ShowRewardedVideo([&](bool) { called = true; }, "", false,
                                                         "", nullptr);
    EXPECT_FALSE(called);
    EXPECT_FALSE(ads::AdNetworksManager::Current()->IsRewardedVideoReady(""));
}

TEST_F(RewardedTest, AMissingOrNegativeAmountFallsBackSafely) {
    button_->callBack = RewardedVideoType::HINT;
    shell::GameConfig::instance()->rewardedVideoAmount = -4;
    engine::log::Capture log;
    button_->OnClick();
    ads_.Close(true);
    EXPECT_EQ(GameManager::Hints(), 0);
    EXPECT_TRUE(log.Contains("rewardedVideoAmount -4 is negative"));

    engine_.world().Destroy(*shell::GameConfig::instance());
    engine_.StepFrames(1);
    button_->OnClick();
    ads_.Close(true);
    EXPECT_EQ(GameManager::Hints(), 1) << "GameConfig's own default";
}

}  // namespace
