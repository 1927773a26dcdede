// Kills through the real binary while a rewarded video is up and around its payout: at the
// next start the store is whole and a reward that arrived is paid exactly once. The script
// line `kill` ends the run between frames; the random trials kill from outside at any moment
// of a frame, the way a phone does.
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <random>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/platform/Prefs.h"
#include "game/board/GameManager.h"
#include "services/engagement/RateUsPopupController.h"
#include "services/social/MFacebookController.h"
#include "shell/RewardedVideoButton.h"
#include "tests/app/RunBinary.h"
#include "tests/support/DevServer.h"
#include "tests/support/ReadFile.h"
#include "tests/support/StartupCheck.h"
#include "tests/support/TempDir.h"

namespace {

namespace fs = std::filesystem;

using testing_support::ReadFile;

std::string IntegrityCheck(const fs::path& file) {
    sqlite3* db = nullptr;
    std::string result = "cannot open";
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &stmt, nullptr) == SQLITE_OK &&
            sqlite3_step(stmt) == SQLITE_ROW) {
            result = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
        }
        sqlite3_finalize(stmt);
    }
    sqlite3_close(db);
    return result;
}

class KillApp : public ::testing::Test {
  protected:
    testing_support::TempDir dir;
    fs::path data = dir / "data";
    game::DataGame level = testing_support::ReadLevel("Easy/Level_0.json");
    std::vector<int> open;

    // A player who has seen both tutorials, with no hints left.
    void SetUp() override {
        for (int i = 0; i < 81; ++i) {
            if (level.blocks[i].canEdit) open.push_back(i);
        }
        Reset();
    }
    void Reset() {
        fs::remove_all(data);
        fs::create_directories(data);
        ASSERT_TRUE(engine::Prefs::Open(data / "prefs.sqlite").ok());
        game::GameManager::SetTutorialDone(true);
        game::GameManager::SetFirstMistakeDone(true);
        game::GameManager::SetHints(0);
        engine::Prefs::Close();
    }
    std::vector<std::string> Args(const std::string& script) {
        const fs::path path = dir / "script.txt";
        std::ofstream(path) << script;
        std::vector<std::string> args = extra;
        args.insert(args.end(), {"--headless", "--data-dir", data.string(), "--device-id",
                                 "kill-app", "--script", path.string()});
        return args;
    }
    // Arguments every run of the test starts with (a dev server's endpoints, flow settings).
    std::vector<std::string> extra;
    Outcome Play(const std::string& script) { return RunNinefold(Args(script)); }
    // Runs the script; once the log shows `marker`, waits `delayMs` of real time and kills
    // the process wherever it is (a negative delay: lets it run to its end). Returns the real
    // milliseconds from the marker to the process's end.
    int PlayAndKill(const std::string& script, const std::string& marker, int delayMs) {
        const std::vector<std::string> args =
            testing_support::WithClosedLoopbackEndpoints(Args(script));
        const pid_t pid = fork();
        if (pid < 0) return -1;
        if (pid == 0) {
            const int null = ::open("/dev/null", O_WRONLY);
            dup2(null, STDOUT_FILENO);
            dup2(null, STDERR_FILENO);
            std::vector<char*> argv{const_cast<char*>(NINEFOLD_BINARY)};
            for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
            argv.push_back(nullptr);
            execv(NINEFOLD_BINARY, argv.data());
            _exit(127);
        }
        int status = 0;
        bool ended = false;
        while (ReadFile(data / "ninefold.log").find(marker) == std::string::npos) {
            if (waitpid(pid, &status, WNOHANG) == pid) {
                ended = true;
                break;
            }
            usleep(500);
        }
        const auto seen = std::chrono::steady_clock::now();
        if (!ended) {
            if (delayMs >= 0) {
                usleep(static_cast<useconds_t>(delayMs) * 1000);
                kill(pid, SIGKILL);
            }
            waitpid(pid, &status, 0);
        }
        return static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                    std::chrono::steady_clock::now() - seen)
                                    .count());
    }
    template <class Read>
    auto Stored(Read read) {
        return testing_support::WithStoredPrefs(data, read);
    }
    // Runs `script` once whole to time it from `marker` to its end, then kills it at random
    // moments of that span, each time from a fresh store; `judge` looks at what a kill left.
    // NINEFOLD_KILL_TRIALS, when set, is the number of trials.
    template <class Judge>
    void KillAtRandom(const std::string& label, const std::string& script,
                      const std::string& marker, int trials, Judge judge) {
        if (const char* env = std::getenv("NINEFOLD_KILL_TRIALS")) {
            trials = std::max(1, std::atoi(env));
        }
        Reset();
        const int runMs = PlayAndKill(script, marker, -1);
        ASSERT_GT(runMs, 0);
        ASSERT_NE(ReadFile(data / "ninefold.log").find(marker), std::string::npos);
        std::mt19937 random(16);
        int clean = 0;
        for (int trial = 0; trial < trials; ++trial) {
            Reset();
            const int delay = std::uniform_int_distribution<int>(0, runMs)(random);
            SCOPED_TRACE("trial " + std::to_string(trial) + ", killed after " +
                         std::to_string(delay) + " ms of " + std::to_string(runMs));
            PlayAndKill(script, marker, delay);
            const bool before = HasFailure();
            judge();
            if (HasFailure() == before) ++clean;
        }
        std::cout << "[ kills ] " << label << clean << "/" << trials << " clean\n";
        EXPECT_EQ(clean, trials);
    }
    std::string Cell(int k) const { return testing_support::CellName(open[k]); }
    std::string Wrong(int k, int n) const {
        return std::to_string((level.blocks[open[k]].andNum + n) % 9 + 1);
    }

    // Past the start-up check, an Easy game with the ads loaded, its one hint spent.
    std::string StartAndSpendTheHint() const {
        return std::string(testing_support::kWaitStartupCheck) + "tap ButtonEasy\nwait 3\ntap " +
               Cell(0) + "\ntap ButtonHint\nexpect-pref Hints 0\n";
    }
    // The video on the hint button, watched past its reward (at 5 s), not yet closed.
    std::string WatchTheHintVideo() const {
        return "tap ButtonHint\nwait 0.5\nexpect-text LabelAdKind rewarded\nwait 5\n";
    }
    static std::string Continue() {
        return std::string(testing_support::kWaitStartupCheck) + "quit\n";
    }
};

}  // namespace

// Killed after the reward, before the close: the next start pays it once, and the start
// after that pays nothing more. Killed after the close: paid once, never again.
TEST_F(KillApp, AHintVideoRewardedBeforeAKillIsPaidOnceAtTheNextStart) {
    struct Case {
        const char* name;
        std::string afterReward;
    } cases[] = {
        {"killed under the video", "kill\n"},
        {"killed right after the close", "tap ButtonAdClose\nkill\n"},
        {"killed a second after the close", "tap ButtonAdClose\nwait 1\nkill\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Reset();
        Outcome killed = Play(StartAndSpendTheHint() + WatchTheHintVideo() + c.afterReward);
        ASSERT_NE(killed.exitCode, 0) << killed.output;
        ASSERT_NE(killed.output.find("reward stored until paid (hint 1)"), std::string::npos)
            << killed.output;
        for (int start = 0; start < 2; ++start) {
            Outcome next = Play(Continue() + "");
            ASSERT_EQ(next.exitCode, 0) << next.output;
            EXPECT_EQ(IntegrityCheck(data / "prefs.sqlite"), "ok");
            EXPECT_EQ(Stored([] { return game::GameManager::Hints(); }), 1);
            EXPECT_EQ(Stored([] { return game::GameManager::HintsUsed(); }), 1);
            EXPECT_EQ(Stored([] {
                          return engine::Prefs::GetString(shell::RewardedVideoButton::kPendingKey);
                      }),
                      "");
        }
    }
}

// The second chance's video rewarded, then a kill: the lost game comes back with one mistake
// taken away, instead of a new game replacing it.
TEST_F(KillApp, ASecondChanceRewardedBeforeAKillContinuesTheLostGame) {
    std::string script =
        std::string(testing_support::kWaitStartupCheck) + "tap ButtonEasy\nwait 3\n";
    for (int n = 0; n < 3; ++n) script += "tap " + Cell(1) + "\ntap " + Wrong(1, n) + "\n";
    script +=
        "wait 1\nexpect-pref Mistakes 3\nwait 2\ntap ButtonSecondChance\nwait 0.5\n"
        "expect-text LabelAdKind rewarded\nwait 5.2\nkill\n";
    Outcome killed = Play(script);
    ASSERT_NE(killed.output.find("reward stored until paid (mistake)"), std::string::npos)
        << killed.output;
    Outcome next = Play(std::string(testing_support::kWaitStartupCheck) +
                        "expect-pref Mistakes 2\nexpect-pref LoadNew_ 0\n"
                        "expect-hidden ButtonSecondChance\nquit\n");
    EXPECT_EQ(next.exitCode, 0) << next.output;
    EXPECT_NE(next.output.find("paying the reward the last run received"), std::string::npos);
    EXPECT_EQ(IntegrityCheck(data / "prefs.sqlite"), "ok");
}

// SIGKILL at random moments of a run that spends a hint, watches a hint video to its end,
// closes it and plays on. After each kill, and one start to settle what it left: the store
// passes its integrity check, nothing is left unpaid, and the hints add up: a reward the log
// shows stored was paid exactly once, one not stored was not paid. NINEFOLD_KILL_TRIALS
// raises the number of trials for a run by hand.
TEST_F(KillApp, RandomKillsAroundAHintVideoLeaveTheHintsWhole) {
    // The player lingers on the finished video, so many kills land between reward and close.
    const std::string script = StartAndSpendTheHint() + WatchTheHintVideo() +
                               "wait 20\ntap ButtonAdClose\nwait 1\ntap " + Cell(3) +
                               "\ntap ButtonHint\n"
                               "wait 2\nquit\n";
    // The kills spread over the run from the video's start to its end.
    KillAtRandom("", script, "###SHOW video", 10, [&] {
        // What the killed run left, read from the store itself: the log's last line may be
        // lost to the kill even after the write it reports was committed.
        const bool logged =
            ReadFile(data / "ninefold.log").find("reward stored until paid") != std::string::npos;
        const std::string check = IntegrityCheck(data / "prefs.sqlite");
        const auto hintsAndUsed = [] {
            return game::GameManager::Hints() + game::GameManager::HintsUsed();
        };
        const int before = Stored(hintsAndUsed);
        const bool unpaid =
            !Stored([] {
                 return engine::Prefs::GetString(shell::RewardedVideoButton::kPendingKey);
             }).empty();
        ASSERT_EQ(Play(Continue()).exitCode, 0);
        const int after = Stored(hintsAndUsed);
        const std::string pending = Stored(
            [] { return engine::Prefs::GetString(shell::RewardedVideoButton::kPendingKey); });
        EXPECT_EQ(check, "ok");
        EXPECT_EQ(pending, "");
        // One hint from the new game's top-up and one per reward paid; a spent one counts as
        // used. A reward left unpaid is paid once at the next start, nothing else changes.
        EXPECT_EQ(after, before + (unpaid ? 1 : 0)) << "before " << before << ", after " << after;
        EXPECT_TRUE(after == 1 || after == 2) << "hints and used " << after;
        if (logged) {
            EXPECT_EQ(after, 2) << "a reward that was stored is never lost";
        }
    });
}

namespace {

// The moments of one of the kit's flows at which a kill is tried: `reach` brings the flow up
// and leaves it up; each moment's lines follow it and end in `kill`, and `check` looks at the
// store the next start left. The random trials kill anywhere from `marker` (the log line the
// flow starts with) to the end of `reach` + `playOn`.
struct KillMoment {
    const char* name;
    std::string lines;
    std::function<void()> check;
};
struct KitFlow {
    const char* name;
    std::vector<std::string> settings;  // --set KEY=VALUE
    std::string reach;
    std::vector<KillMoment> moments;
    std::string playOn;
    std::string marker;
    int hintsBeforeLogin = -1;  // with a login: the hints the flow had before it (-1: unchecked)
};

constexpr const char* kConsentKeys[] = {"_isConsentSaved", "_isAdsEnabledLastTime",
                                        "_isAnalyticsEnabledLastTime"};

int ConsentKeysStored() {
    int stored = 0;
    for (const char* key : kConsentKeys) stored += engine::Prefs::HasKey(key) ? 1 : 0;
    return stored;
}

std::vector<KitFlow> KitFlows() {
    const game::DataGame level = testing_support::ReadLevel("Easy/Level_0.json");
    std::vector<int> open;
    for (int i = 0; i < 81; ++i) {
        if (level.blocks[i].canEdit) open.push_back(i);
    }
    const auto wrong = [&](int k) {
        return "tap " + testing_support::CellName(open[k]) + "\ntap " +
               std::to_string(level.blocks[open[k]].andNum % 9 + 1) + "\n";
    };
    std::string solve;
    for (int i : open) {
        solve += "tap " + testing_support::CellName(i) + "\ntap " +
                 std::to_string(level.blocks[i].andNum) + "\n";
    }
    const auto consent = [](int expected) {
        return [expected] { EXPECT_EQ(ConsentKeysStored(), expected); };
    };
    const auto rated = [](int expected) {
        return [expected] {
            EXPECT_EQ(engine::Prefs::GetInt(services::RateUsPopupController::KEY_ALREADY_RATED, 0),
                      expected);
        };
    };
    const auto loginCount = [](bool loggedIn) {
        return [loggedIn] {
            EXPECT_EQ(engine::Prefs::GetInt(services::MFacebookController::KEY_LOGINS_COUNT, 0) > 0,
                      loggedIn);
        };
    };
    const std::string startup = testing_support::kWaitStartupCheck;
    return {
        {"ConsentPanel",
         {"sdk.mediation.consent_dialog_state=applies", "device.network_reachability=wifi"},
         "wait 3\nexpect-visible GDPRPanel\n",
         {{"under the panel", "kill\n", consent(0)},
          {"right after Accept", "tap ToggleGDPRAnalytics\ntap ButtonGDPRAccept\nkill\n",
           consent(3)}},
         "wait 1\ntap ToggleGDPRAnalytics\ntap ButtonGDPRAccept\nwait 2\nquit\n",
         "###Show Consent"},
        {"Interstitial",
         {"ads.interstitial.first_delay=0"},
         startup + "wait 3\n" + wrong(0) + "tap ButtonEasy\nwait 0.5\n" +
             "expect-text LabelAdKind interstitial\n",
         {{"under the ad", "kill\n", {}},
          {"right after the close", "wait 3.5\ntap ButtonAdClose\nkill\n", {}}},
         "wait 3.5\ntap ButtonAdClose\nwait 0.5\n" + wrong(1) + wrong(2) + "wait 1\nquit\n",
         "Show Interstitial"},
        // The account row's login, whose first success grants a hint.
        {"LoginSheet",
         {},
         startup + "tap ButtonEasy\nwait 1\ntap ButtonSettings\ntap ButtonFacebookLogin\nwait 1\n" +
             "expect-visible FacebookLoginSheet\n",
         {{"under the sheet", "kill\n", loginCount(false)},
          {"right after Continue", "tap ButtonFacebookContinue\nkill\n", {}},
          {"a second after Continue", "tap ButtonFacebookContinue\nwait 1\nkill\n",
           loginCount(true)}},
         "wait 1\ntap ButtonFacebookContinue\nwait 2\nquit\n",
         "login sheet shown",
         1},
        {"ReviewCard",
         {"services.rate_us.trigger_on_start=true"},
         "wait 1\ntap ButtonEasy\nwait 3\nexpect-visible ReviewCard\n",
         // The install counts as asked from the moment the card shows.
         {{"under the card", "kill\n", rated(1)},
          {"right after Submit", "tap ButtonReviewStar5\ntap ButtonReviewSubmit\nkill\n",
           rated(1)}},
         "wait 1\ntap ButtonReviewStar4\ntap ButtonReviewSubmit\nwait 2\nquit\n",
         "review card shown"},
        // The app services and the advertising id take a minute: the analytics event waits
        // in its queue meanwhile, and the won game's score is handed to the stats sender.
        {"QueuedEvents",
         {"sdk.gaid.latency_seconds=60", "sdk.firebase.dependency_latency_seconds=60",
          "services.analytics.test_event_on_start=kill_probe"},
         startup + "tap ButtonEasy\nwait 1\n" + solve + "wait 1\n",
         {{"with both queues holding", "kill\n", {}}},
         "wait 2\nquit\n",
         "Add to queue"},
    };
}

void PrintTo(const KitFlow& flow, std::ostream* out) {
    *out << flow.name;
}

class KillFlows : public KillApp, public ::testing::WithParamInterface<KitFlow> {
  protected:
    void SetUp() override {
        KillApp::SetUp();
        ASSERT_TRUE(server.Start().ok()) << server.output();
        ASSERT_TRUE(server
                        .SetRemoteValues({{"facebook_login_button_enable", true},
                                          {"rate_review_delay", 0},
                                          {"score_submit_throttle_time", 0}})
                        .ok());
        extra = server.SetArgs();
        for (const std::string& setting : GetParam().settings) {
            extra.push_back("--set");
            extra.push_back(setting);
        }
    }

    // What a kill may never leave behind, as the next start finds it: a store that fails its
    // check, an answer, a login or a mistake written in part, a reward left unpaid, a torn
    // analytics line.
    void ExpectWhole(const std::string& check) {
        EXPECT_EQ(check, "ok");
        Stored([this] {
            const int consent = ConsentKeysStored();
            EXPECT_TRUE(consent == 0 || consent == 3) << consent << " of the consent keys";
            const int logins =
                engine::Prefs::GetInt(services::MFacebookController::KEY_LOGINS_COUNT, 0);
            const std::string user =
                engine::Prefs::GetString(services::MFacebookController::KEY_USER_ID, "");
            EXPECT_EQ(logins > 0, !user.empty()) << logins << " logins, user '" << user << "'";
            if (const int before = GetParam().hintsBeforeLogin; before >= 0) {
                EXPECT_EQ(game::GameManager::Hints() + game::GameManager::HintsUsed(),
                          before + (logins > 0 ? 1 : 0))
                    << "the first login's hint, once";
            }
            EXPECT_EQ(engine::Prefs::GetString(shell::RewardedVideoButton::kPendingKey), "");
            if (engine::Prefs::HasKey(game::GameManager::KEY_SAVED_GAME)) {
                const game::DataGame saved = game::GameManager::SavedGame();
                int wrong = 0;
                for (const game::DataBlock& b : saved.blocks)
                    wrong += b.canEdit && b.num != 0 && b.num != b.andNum ? 1 : 0;
                EXPECT_EQ(game::GameManager::Mistakes(), wrong) << "mistakes against the board";
            }
            return 0;
        });
        std::ifstream events(data / "analytics.jsonl");
        for (std::string line; std::getline(events, line);)
            EXPECT_TRUE(nlohmann::json::accept(line)) << "analytics line: " << line;
    }
    // Runs the next start, then checks what it left.
    void StartAgainAndExpectWhole() {
        const std::string check = IntegrityCheck(data / "prefs.sqlite");
        const Outcome next = Play(Continue());
        EXPECT_EQ(next.exitCode, 0) << next.output;
        ExpectWhole(check);
    }

    testing_support::DevServer server;
};

}  // namespace

// Each flow killed at its telling moments, then at random ones: the next start finds the
// store whole. NINEFOLD_KILL_TRIALS raises the number of random trials per flow.
TEST_P(KillFlows, AKillDuringTheFlowLeavesTheStoreWhole) {
    const KitFlow& flow = GetParam();
    for (const KillMoment& moment : flow.moments) {
        SCOPED_TRACE(moment.name);
        Reset();
        const Outcome killed = Play(flow.reach + moment.lines);
        ASSERT_EQ(killed.exitCode, 128 + SIGKILL) << killed.output;
        StartAgainAndExpectWhole();
        if (moment.check)
            Stored([&] {
                moment.check();
                return 0;
            });
    }

    KillAtRandom(std::string(flow.name) + ": ", flow.reach + flow.playOn, flow.marker, 3,
                 [&] { StartAgainAndExpectWhole(); });
}

INSTANTIATE_TEST_SUITE_P(KitFlows, KillFlows, ::testing::ValuesIn(KitFlows()),
                         [](const ::testing::TestParamInfo<KitFlow>& info) {
                             return std::string(info.param.name);
                         });
