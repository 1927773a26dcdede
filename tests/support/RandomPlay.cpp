/*
 * Boots the real game scene headless, plays it with seeded random input and counts the live
 * objects left at rest. SoakRig owns the process-wide setup and must outlive the RandomPlay that
 * borrows its engine and screen. PlayGame repeats Act until its simulated time is used up, then
 * runs Finish and Settle. Most time passes through Step, which moves the engine, the overridden
 * wall clock and simulated_ together and then closes an ad that came up. The choices draw from one
 * generator, so adding or reordering a draw changes the rest of the run for a given seed.
 */
#include "tests/support/RandomPlay.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <map>
#include <sstream>
#include <thread>

#include "engine/core/Behaviour.h"
#include "engine/core/Event.h"
#include "engine/core/GameObject.h"
#include "engine/input/Input.h"
#include "engine/platform/Application.h"
#include "engine/platform/DateTime.h"
#include "engine/platform/Log.h"
#include "engine/platform/Prefs.h"
#include "engine/platform/Resources.h"
#include "engine/platform/Settings.h"
#include "engine/tween/Tween.h"
#include "engine/ui/EventSystem.h"
#include "game/board/GameFlow.h"
#include "game/board/SudokuManager.h"
#include "game/screens/MainMenu.h"
#include "scene/GameScene.h"
#include "sdk/mediation/MediationAds.h"
#include "tests/support/CellName.h"
#include "tests/support/Endpoints.h"
#include "tests/support/GameData.h"
#include "tests/support/StartupCheck.h"

namespace testing_support {

using sdk::mediation::AdsTestController;

// Objects and routines are read from this engine's world; tweens and handlers come from calls that
// take no engine, so they are not tied to this one.
LiveCounts SampleLiveCounts(engine::Engine& engine) {
    return {engine.world().objectCount(), engine.world().routines().Count(),
            engine::Tween::ActiveCount(), engine::LiveEventHandlers()};
}

std::string ToString(const LiveCounts& c) {
    std::ostringstream out;
    out << "objects " << c.objects << ", routines " << c.routines << ", tweens " << c.tweens
        << ", handlers " << c.handlers;
    return out.str();
}

LiveCounts SampleAtRest(engine::Engine& engine, const LiveCounts& level) {
    LiveCounts counts = SampleLiveCounts(engine);
    // A hundred tries of 10 ms make the second of real time. Each try also steps a frame, so the
    // engine can act on what finished meanwhile. The test is equality, so counts below the level
    // wait out all the tries too.
    for (int tries = 0; tries < 100 && !(counts == level); ++tries) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        engine.StepFrames(1);
        counts = SampleLiveCounts(engine);
    }
    return counts;
}

std::string RoutineHosts(engine::Engine& engine) {
    // The map adds up hosts that share a name and sorts them, giving text such as "A x2, B x1"
    // whatever order the routines are in.
    std::map<std::string, int> byName;
    for (const engine::Behaviour* host : engine.world().routines().Hosts()) {
        ++byName[host != nullptr ? host->gameObject().name() : "(no host)"];
    }
    std::string text;
    for (const auto& [name, count] : byName) {
        if (!text.empty()) text += ", ";
        text += name + " x" + std::to_string(count);
    }
    return text.empty() ? "none" : text;
}

// The screen holds references to the engine and the display, so it goes first. All three go before
// the process-wide state is reset, and Prefs closes while dir_ still exists, since members are
// destroyed after this body. A rig that was never started touches nothing.
SoakRig::~SoakRig() {
    if (!started_) return;
    screen_.reset();
    engine_.reset();
    display_.reset();
    engine::Input::Reset();
    engine::EventSystem::Reset();
    sdk::mediation::AdsTestController::Reset();
    engine::Prefs::Close();
    engine::Resources::SetRoot(oldResources_);
    engine::Application::ResetQuit();
    engine::log::SetQuiet(false);
    engine::Settings::Reset();
}

engine::Status SoakRig::Start(const std::filesystem::path& sourceRoot) {
    // Set before anything can fail, so a start that stops half way is still undone by the
    // destructor. The resource root is saved first for the same reason.
    started_ = true;
    oldResources_ = engine::Resources::Root();
    if (auto status = OpenGameData(dir_.path(), "soak-device", sourceRoot); !status.ok()) {
        return status;
    }
    engine::log::SetQuiet(true);
    if (auto status = server_.Start(); !status.ok()) {
        return engine::Error{"the dev server did not start: " + server_.output()};
    }
    // The shipped settings, with every endpoint on the dev server.
    if (auto status = engine::Settings::LoadFile(sourceRoot / "config" / "settings.json");
        !status.ok()) {
        return status;
    }
    // Needs the dev server already running, as its address goes into the settings, and comes after
    // the file whose endpoints it overrides.
    if (auto status = OverrideEndpointSettings(server_.BaseUrl()); !status.ok()) return status;
    if (auto status = engine::Settings::Override("device.network_reachability=wifi");
        !status.ok()) {
        return status;
    }
    sdk::mediation::AdsTestController::Reset();
    auto display = app::Display::CreateHeadless(540, 960, 160);
    if (!display.ok()) return engine::Error{"no headless display"};
    display_ = std::move(display.value());
    engine_ = std::make_unique<engine::Engine>();
    display_->Attach(*engine_);
    engine_->world().LoadSceneNow(scene::GameScene());
    screen_ = std::make_unique<app::UiScriptScreen>(*engine_, *display_);
    // Only after these simulated seconds is the scene handed over; engine() and screen() may be
    // used once Ok is returned.
    engine_->StepSeconds(kStartupCheckSeconds);
    return engine::Status::Ok();
}

// The clock starts at the current time and from then on moves only in Step. Frames stepped for a
// key press or an ad leave it, and simulated_, unchanged.
RandomPlay::RandomPlay(engine::Engine& engine, app::UiScriptScreen& screen, std::uint32_t seed)
    : engine_(engine), screen_(screen), random_(seed), clock_(engine::DateTime::UtcNow().ticks) {
    engine::DateTime::SetNowOverride(clock_);
}

RandomPlay::~RandomPlay() {
    engine::DateTime::SetNowOverride(std::nullopt);
}

void RandomPlay::Step(double seconds) {
    // The wall clock moves with the simulated time, as it would for a player: throttles,
    // intervals and caps that read it see the hour go by.
    constexpr double kStepSeconds = 0.25;
    // Slices of at most a quarter second keep the clock close behind the engine: 0.6 s runs as
    // 0.25, 0.25 and 0.1, with the clock moved after each.
    for (double left = seconds; left > 0; left -= kStepSeconds) {
        const double step = std::min(left, kStepSeconds);
        engine_.StepSeconds(step);
        clock_ += static_cast<std::int64_t>(step * engine::DateTime::kTicksPerSecond);
        engine::DateTime::SetNowOverride(clock_);
    }
    simulated_ += seconds;
    CloseFullScreenAd();
    // Two back presses in a row quit; the run goes on as a player who reopened the game.
    if (engine::Application::IsQuitRequested()) engine::Application::ResetQuit();
}

bool RandomPlay::Tap(const std::string& name) {
    return screen_.TapObject(name).ok();
}

// Press and release get a frame each, so the game sees the key go down before it comes up.
void RandomPlay::Key(engine::KeyCode key) {
    engine::Input::QueueKey(key, true);
    engine_.StepFrames(1);
    engine::Input::QueueKey(key, false);
    engine_.StepFrames(1);
}

void RandomPlay::Back() {
    Key(engine::KeyCode::Escape);
}

// Handles the one ad that is up, if there is one, and counts it by format. The platform threads
// are joined before the three frames run, so those frames follow whatever the threads did on
// closing.
void RandomPlay::CloseFullScreenAd() {
    const auto ad = AdsTestController::fullScreenAd();
    if (!ad) return;
    if (ad->format == sdk::mediation::AdFormat::Interstitial) {
        ++interstitials_;
    } else {
        ++videos_;
    }
    // Most videos are watched to the end; some are closed early and earn nothing.
    if (std::uniform_int_distribution<int>(0, 3)(random_) != 0) AdsTestController::WatchToEnd();
    AdsTestController::PressClose();
    AdsTestController::JoinPlatformThreads();
    engine_.StepFrames(3);
}

bool RandomPlay::Playing() const {
    const game::GameFlow* flow = game::GameFlow::Current();
    return flow != nullptr && flow->phase() == game::GamePhase::Playing && !flow->Covered();
}

// Picks among editable cells not yet holding their solution, and does nothing when none is left.
// Callers check Playing() first, because the board is used without a null check.
void RandomPlay::EnterDigit(bool right) {
    game::SudokuManager& board = *game::SudokuManager::intance;
    std::vector<int> open;
    for (int i = 0; i < 81; ++i) {
        const auto& cell = board.board().cell(i);
        if (cell.canEdit && cell.num != cell.andNum) open.push_back(i);
    }
    if (open.empty()) return;
    const int i = open[std::uniform_int_distribution<std::size_t>(0, open.size() - 1)(random_)];
    const int solution = board.board().cell(i).andNum;
    // The wrong digit can never equal the solution: with solution 5 the draws 0 to 7 give 6, 7, 8,
    // 9, 1, 2, 3, 4, and only a draw of 8 would give 5 again.
    const int digit =
        right ? solution : (solution + std::uniform_int_distribution<int>(0, 7)(random_)) % 9 + 1;
    if (Tap(CellName(i))) Tap(std::to_string(digit));
}

// One turn: a roll of 0 to 99 picks the kind of action. Taps on buttons that are not there fail
// and are ignored, so a turn may do nothing but pass time.
void RandomPlay::Act() {
    ++actions_;
    static const std::array<const char*, 10> kTools = {
        "ButtonPencil",     "ButtonUndo",         "ButtonRedo",     "ButtonEraser",
        "ButtonPause",      "ButtonResume",       "ButtonSettings", "ButtonRestart",
        "ButtonCopyPuzzle", "ButtonCloseSettings"};
    // Explain the next step, fill every note, notes on or off.
    static const std::array<engine::KeyCode, 3> kKeys = {engine::KeyCode::H, engine::KeyCode::F,
                                                         engine::KeyCode::N};
    // The size must be above zero, since zero minus one wraps round to the largest index.
    const auto pick = [this](std::size_t size) {
        return std::uniform_int_distribution<std::size_t>(0, size - 1)(random_);
    };
    const int roll = std::uniform_int_distribution<int>(0, 99)(random_);
    if (roll < 42) {
        // Rolls 0 to 35 enter the right digit and 36 to 41 a wrong one, so six in seven entries
        // are right.
        if (Playing()) EnterDigit(roll < 36);
    } else if (roll < 47) {
        // Often enough that the hints run out and the button offers its video.
        Tap("ButtonHint");
    } else if (roll < 72) {
        Tap(kTools[pick(kTools.size())]);
    } else if (roll < 78) {
        // A theme, through the settings panel.
        if (Tap("ButtonSettings")) {
            Step(0.5);
            Tap("ToggleTheme" + std::to_string(pick(3)));
            Step(0.3);
            Tap("ButtonCloseSettings");
        }
    } else if (roll < 82) {
        Key(kKeys[pick(kKeys.size())]);
        Step(0.5);
        Tap("ButtonExplainPlace");
    } else if (roll < 86) {
        // The statistics, now and then asking to reset them.
        if (Tap("ButtonStats")) {
            Step(0.5);
            if (pick(4) == 0 && Tap("ButtonStatsReset")) {
                Step(0.3);
                Tap(pick(2) == 0 ? "ButtonDialogYes" : "ButtonDialogNo");
            }
            Step(0.3);
            Tap("ButtonCloseStats");
        }
    } else if (roll < 91) {
        Back();
    } else if (roll < 95) {
        // A difficulty, or the daily puzzle's month: today's puzzle or back out.
        Tap("ButtonNewGame");
        Step(0.5);
        // One time in five the daily puzzle is tried; if its button cannot be tapped, a difficulty
        // is chosen instead.
        if (pick(5) == 0 && Tap("ButtonDaily")) {
            Step(0.5);
            Tap(pick(2) == 0 ? "ButtonDailyPlay" : "ButtonCloseDaily");
        } else {
            Tap(std::array{"ButtonEasy", "ButtonMedium", "ButtonHard", "ButtonExpert"}[pick(4)]);
        }
    } else {
        // Whatever answers the dialog or sheet that is up.
        for (const char* name : {"ButtonDialogYes", "ButtonDialogOk", "ButtonDialogNo",
                                 "ButtonReviewNotNow", "ButtonExplainPlace", "ButtonSecondChance",
                                 "ButtonLoseNewGame", "ButtonWinNewGame"}) {
            // The first button that answers ends the turn, so the list's order is the priority.
            if (Tap(name)) break;
        }
    }
    // At least 0.1 s passes in every turn, which is what lets the loop in PlayGame end.
    Step(std::uniform_real_distribution<double>(0.1, 2.0)(random_));
}

void RandomPlay::Finish() {
    // Won, lost or left: the right digits, three wrong ones, or nothing.
    const int how = std::uniform_int_distribution<int>(0, 2)(random_);
    // The guard bounds the entries at 200, and a draw of 2 skips the loop, leaving the game as it
    // stands.
    for (int guard = 0; guard < 200 && how < 2; ++guard) {
        if (game::MainMenu::intance->currentScreen != game::ScreenType::GAMEPLAYSCREEN) break;
        if (!Playing()) {
            // A panel or pause may cover the board; one attempt is made to clear it, and the game
            // is given up if that fails.
            for (const char* name : {"ButtonResume", "ButtonCloseSettings", "ButtonDialogNo"}) {
                Tap(name);
            }
            Step(0.5);
            if (!Playing()) break;
        }
        EnterDigit(how == 0);
        Step(0.2);
    }
    // The phase, not the screen: the win and lose screens come after their sequences.
    if (const game::GameFlow* flow = game::GameFlow::Current()) {
        if (flow->phase() == game::GamePhase::Won) ++wins_;
        if (flow->phase() == game::GamePhase::Lost) ++losses_;
    }
}

void RandomPlay::Settle() {
    // Closing one panel can uncover another that is earlier in the list; the next round reaches
    // it.
    for (int round = 0; round < 4; ++round) {
        for (const char* name :
             {"ButtonReviewNotNow", "ButtonCloseSettings", "ButtonResume", "ButtonCloseStats",
              "ButtonCloseDaily", "ButtonDialogNo", "ButtonDialogOk"}) {
            if (Tap(name)) Step(0.5);
        }
    }
    game::MainMenu::intance->StartEasyGame();
    game::MainMenu::intance->CloseNewMenu();
    // Eight steps of one second, not one of eight, because Step looks for an ad only at its end.
    for (int k = 0; k < 8; ++k) Step(1.0);
}

// The time limit is checked between turns, so play can run somewhat past it; Finish and Settle
// then add their own time.
void RandomPlay::PlayGame(double seconds) {
    const double end = simulated_ + seconds;
    while (simulated_ < end) Act();
    Finish();
    Step(6.0);  // the win or lose sequence plays out
    Settle();
}

}  // namespace testing_support
