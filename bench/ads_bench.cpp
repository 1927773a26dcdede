// The frame cost of the game while an ad is on screen, and whether a shown banner keeps the
// game drawing: the game scene on a 1080 × 1920 headless target with the SDK stand-ins.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <functional>

#include "ads/AdNetworksManager.h"
#include "ads/InterstitialAdUnit.h"
#include "ads/LoadingScreenPopup.h"
#include "app/Display.h"
#include "engine/platform/Application.h"
#include "engine/platform/Device.h"
#include "engine/platform/Log.h"
#include "engine/platform/Prefs.h"
#include "engine/platform/Resources.h"
#include "engine/platform/Settings.h"
#include "game/board/GameManager.h"
#include "game/screens/MainMenu.h"
#include "scene/GameScene.h"
#include "sdk/mediation/MediationAds.h"
#include "tests/support/Endpoints.h"
#include "tests/support/GameData.h"
#include "tests/support/StandIns.h"
#include "tests/support/StartupCheck.h"
#include "tests/support/TempDir.h"

namespace {

using sdk::mediation::AdsTestController;

void Require(bool ok, const char* what) {
    if (ok) return;
    std::fprintf(stderr, "ads_bench: %s\n", what);
    std::abort();
}

// The game scene with a Medium game under way, the SDK up and every unit loaded.
struct Game {
    testing_support::TempDir dir;
    std::unique_ptr<app::Display> display;
    std::unique_ptr<engine::Engine> engine;

    Game() {
        engine::log::SetQuiet(true);
        engine::Prefs::SetWriteBehind(true);
        const engine::Status data =
            testing_support::OpenGameData(dir.path(), "bench", NINEFOLD_SOURCE_ROOT);
        Require(data.ok(), "no game data");
        Require(engine::Settings::LoadFile(std::filesystem::path(NINEFOLD_SOURCE_ROOT) / "config" /
                                           "settings.json")
                    .ok(),
                "no settings");
        Require(engine::Settings::Override("device.network_reachability=wifi").ok(), "no wifi");
        Require(
            testing_support::OverrideEndpointSettings(testing_support::ClosedLoopbackBase()).ok(),
            "the endpoint settings");
        display = std::move(app::Display::CreateHeadless(1080, 1920, 420).value());
        engine = std::make_unique<engine::Engine>();
        display->Attach(*engine);
        engine->world().LoadSceneNow(scene::GameScene());
        // The ad units start once the start-up check has let the game through.
        engine->StepSeconds(testing_support::kStartupCheckSeconds);
        game::MainMenu::intance->StartMediumGame();
        game::MainMenu::intance->CloseNewMenu();
        engine->StepSeconds(4.0);
        Require(ads::AdNetworksManager::instance()->IsBannerShowing(), "no banner");
    }
    ~Game() {
        engine.reset();
        display.reset();
        // The stand-ins outlive the scene: the next benchmark's game starts as a new process.
        testing_support::ResetForNextStart();
        engine::Prefs::Close();
        engine::Prefs::SetWriteBehind(false);
        engine::log::SetQuiet(false);
    }

    // Frames with their repainted pixels and how long the run loop would sleep after each.
    void Frames(benchmark::State& state) {
        double pixels = 0, sleep = 0;
        for (auto _ : state) {
            engine->StepFrames(1);
            state.PauseTiming();
            pixels += static_cast<double>(display->renderer().lastFrameDrawnPixels());
            sleep += engine->SecondsUntilNextFrame();
            state.ResumeTiming();
        }
        state.counters["pixels"] = benchmark::Counter(pixels, benchmark::Counter::kAvgIterations);
        state.counters["sleep_s"] = benchmark::Counter(sleep, benchmark::Counter::kAvgIterations);
    }
};

// The open board with the banner shown: most frames change nothing.
void BM_IdleFrameWithBanner(benchmark::State& state) {
    Game game;
    game.Frames(state);
}

// The same board with the banner hidden, for comparison.
void BM_IdleFrameWithoutBanner(benchmark::State& state) {
    Game game;
    ads::AdNetworksManager::instance()->HideBanner();
    game.engine->StepFrames(2);
    game.Frames(state);
}

// One showing of a full-screen ad, from the request to the frames after its close: each
// iteration runs every frame of it (the loading screen's, the ad's own while its countdown or
// close button changes, the close), then the time is given per frame.
void ShowingFrames(benchmark::State& state, Game& game, double seconds,
                   const std::function<void()>& request) {
    const int frames = static_cast<int>(seconds * 60);
    double pixels = 0;
    for (auto _ : state) {
        request();
        for (int i = 0; i < frames; ++i) {
            game.engine->StepFrames(1);
            pixels += static_cast<double>(game.display->renderer().lastFrameDrawnPixels());
        }
        state.PauseTiming();
        Require(AdsTestController::PressClose(), "no ad to close");
        game.engine->StepFrames(3);
        game.engine->StepSeconds(8.0);  // loaded again
        state.ResumeTiming();
    }
    state.counters["frame_us"] = benchmark::Counter(
        frames, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["pixels_per_frame"] =
        benchmark::Counter(pixels / frames, benchmark::Counter::kAvgIterations);
}

// An interstitial over the game until its close button shows (3 s).
void BM_InterstitialShowing(benchmark::State& state) {
    Game game;
    ShowingFrames(state, game, 3.2,
                  [] { ads::AdNetworksManager::instance()->ShowInterstitialNoTimers(""); });
}

// A rewarded video counting down its reward (5 s).
void BM_RewardedShowing(benchmark::State& state) {
    Game game;
    ShowingFrames(state, game, 5.2, [] {
        ads::AdNetworksManager::instance()->ShowRewardedVideo([](bool) {}, "", false, "", nullptr);
    });
}

// The midgame interstitial: the loading screen's 2.5 s countdown with its turning spinner,
// then the ad until its close button shows.
void BM_MidgameWithCountdown(benchmark::State& state) {
    Game game;
    auto* unit = ads::AdNetworksManager::instance()->GetInterstitial("midgame");
    // Through the unit with the countdown on: the manager's request would wait for the interval.
    ShowingFrames(state, game, 5.7, [unit] {
        ads::LoadingScreenPopup::instance()->isAdsBreak = true;
        unit->Show(nullptr, false, true);
    });
}

}  // namespace

BENCHMARK(BM_IdleFrameWithBanner)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_IdleFrameWithoutBanner)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_InterstitialShowing)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RewardedShowing)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MidgameWithCountdown)->Unit(benchmark::kMillisecond);
