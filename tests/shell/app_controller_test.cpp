/*
 * Drives the shell's preference and scene helpers, timer, persistent game objects and remote text
 * download through a real engine, with a temporary preference store and silent audio. Each test
 * gets a new engine, and its frames and game time move on only when the test steps them, so a
 * request made in one line shows its effect after a later step. Wall-clock time is separate and is
 * set through an override. The preferences, clock override, settings and scene list are
 * process-wide, so the fixture opens or clears them around each test. Later fixtures add a loaded
 * base scene or a loopback download to the same setup.
 */
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <string>
#include <vector>

#include "ads/AdNetworksManager.h"
#include "engine/audio/AudioDevice.h"
#include "engine/core/Engine.h"
#include "engine/platform/DateTime.h"
#include "engine/platform/Http.h"
#include "engine/platform/Log.h"
#include "engine/platform/Prefs.h"
#include "engine/platform/Settings.h"
#include "shell/BaseController.h"
#include "shell/CUtils.h"
#include "shell/GTil.h"
#include "shell/GameConfig.h"
#include "shell/GameMaster.h"
#include "shell/JobWorker.h"
#include "shell/Music.h"
#include "shell/Sound.h"
#include "shell/Timer.h"
#include "tests/support/LoopbackServer.h"
#include "tests/support/TempDir.h"

using shell::CUtils;

namespace {

// 2026-12-23 10:00:00 UTC, as ticks.
constexpr std::int64_t kBaseTicks =
    engine::DateTime::kUnixEpochTicks + 1'797'933'600LL * engine::DateTime::kTicksPerSecond;

// The offset is scaled to ticks as a double and only then cut to an integer, so fractions such as
// 90.25 s survive. Casting the seconds first would drop them. The override holds until TearDown
// clears it.
void SetNow(double secondsAfterBase) {
    engine::DateTime::SetNowOverride(
        kBaseTicks +
        static_cast<std::int64_t>(secondsAfterBase * engine::DateTime::kTicksPerSecond));
}

}  // namespace

// A preference store, a silent audio device and an engine on the simulated clock.
class ShellFixture : public ::testing::Test {
  protected:
    // Holds prefs.sqlite. Members outlive TearDown, so the store is closed before the directory
    // object is destroyed.
    testing_support::TempDir dir;
    // A pointer, so that a test can destroy the engine and start another one midway, as the banner
    // test does.
    std::unique_ptr<engine::Engine> engine;

    void SetUp() override {
        engine::AudioDevice::Get().Configure(engine::AudioOutput::Silent);
        ASSERT_TRUE(engine::Prefs::Open(dir / "prefs.sqlite").ok());
        engine = std::make_unique<engine::Engine>();
    }
    void TearDown() override {
        // The engine goes first, while the store is still open, so anything its objects save as
        // they are destroyed still has a place to go.
        engine.reset();
        engine::Prefs::Close();
        // This and the next two calls undo process-wide state that the following test would
        // otherwise inherit.
        engine::DateTime::SetNowOverride(std::nullopt);
        engine::Settings::Reset();
        CUtils::SetScenes({});
    }
    engine::World& world() { return engine->world(); }
    // The world owns the returned behaviour. The reference is good only until its object is
    // destroyed or the engine is reset.
    engine::Behaviour& Host(const std::string& name = "Host") {
        return world().Create(name).AddComponent<engine::Behaviour>();
    }
};

// ---- CUtils -------------------------------------------------------------------------------

using CUtilsTest = ShellFixture;

TEST_F(CUtilsTest, DoubleToStringIsLossless) {
    // The values cover a fraction with no exact binary form, a negative, a present-day time with a
    // fraction, a very large number, the smallest positive double and zero.
    for (double v : {0.1, -2.5, 1.0 / 3.0, 1797933600.1234567, 1e300, 5e-324, 0.0}) {
        const std::string text = CUtils::DoubleToString(v);
        // NaN compares equal to nothing, so a parse that writes no value fails the comparison
        // below, even for the 0.0 case.
        double back = std::nan("");
        const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), back);
        EXPECT_EQ(ec, std::errc{}) << text;
        // The parse must use up the whole text; trailing characters would otherwise go unnoticed.
        EXPECT_EQ(end, text.data() + text.size()) << text;
        EXPECT_EQ(back, v) << text;
    }
    // Pins the short form: a round trip alone would also accept 0.1 written out to seventeen
    // digits.
    EXPECT_EQ(CUtils::DoubleToString(0.1), "0.1");
}

TEST_F(CUtilsTest, CurrentTimeFollowsTheClockWithFraction) {
    SetNow(0);
    const double a = CUtils::GetCurrentTime();
    SetNow(90.25);
    const double b = CUtils::GetCurrentTime();
    // The local zone's offset is in both readings and cancels out, so this holds in whatever zone
    // the test runs.
    EXPECT_DOUBLE_EQ(b - a, 90.25);
    // Local clock time: within a day of the UTC value.
    EXPECT_NEAR(a, 1'797'933'600.0, 14 * 3600.0 + 1);
}

TEST_F(CUtilsTest, ActionTimeIsStoredAsTextUnderTheActionKey) {
    // The fraction .125 is an exact binary value, so the stored text can be compared character by
    // character.
    CUtils::SetActionTime("rewarded_video", 1797933600.125);
    EXPECT_EQ(engine::Prefs::GetString("rewarded_video_time"), "1797933600.125");
    EXPECT_DOUBLE_EQ(CUtils::GetActionTime("rewarded_video"), 1797933600.125);

    SetNow(12.5);
    // Without a time argument the current time is stamped. An action that was never stamped reads
    // as 0.
    CUtils::SetActionTime("gift");
    EXPECT_DOUBLE_EQ(CUtils::GetActionTime("gift"), CUtils::GetCurrentTime());
    EXPECT_EQ(CUtils::GetActionTime("never"), 0.0);
}

TEST_F(CUtilsTest, GetDoubleReadsEmptyAsZeroAndSurvivesBadText) {
    // The default stands in for a missing key and for unreadable text, but not for an empty
    // string, which counts as 0. "12abc" is rejected whole rather than read as 12.
    EXPECT_EQ(CUtils::GetDouble("missing", 4.5), 4.5);
    engine::Prefs::SetString("empty", "");
    EXPECT_EQ(CUtils::GetDouble("empty", 4.5), 0.0);
    engine::Prefs::SetString("bad", "12abc");
    engine::log::Capture log;
    EXPECT_EQ(CUtils::GetDouble("bad", 4.5), 4.5);
    EXPECT_TRUE(log.Contains("error: CUtils: the value under 'bad' is not a number"));
    EXPECT_EQ(engine::Prefs::GetString("bad"), "12abc");  // nothing overwritten
}

TEST_F(CUtilsTest, NeverSeenActionIsStampedThenAvailableAfterItsTime) {
    SetNow(0);
    // The last argument is the answer for an action with no stamp. With false, the question itself
    // stamps the current time, so the wait starts here and ends at 10 s, that second included.
    // With true, the action is available at once and nothing is stamped.
    EXPECT_FALSE(CUtils::IsActionAvailable("daily", 10, false));
    EXPECT_TRUE(engine::Prefs::HasKey("daily_time"));
    SetNow(9.9);  // 9.9 s truncate to 9 whole seconds
    EXPECT_FALSE(CUtils::IsActionAvailable("daily", 10, false));
    SetNow(10.0);
    EXPECT_TRUE(CUtils::IsActionAvailable("daily", 10, false));

    EXPECT_TRUE(CUtils::IsActionAvailable("first", 10, true));
    EXPECT_FALSE(engine::Prefs::HasKey("first_time"));
}

TEST_F(CUtilsTest, BoolIsTrueOnlyForExactlyOne) {
    EXPECT_TRUE(CUtils::GetBool("flag", true));
    EXPECT_FALSE(CUtils::GetBool("flag", false));
    CUtils::SetBool("flag", false);
    EXPECT_EQ(engine::Prefs::GetInt("flag", -1), 0);
    // The default applies only while the key is missing: a stored 0 wins over true here, and so
    // does the stored 2 below.
    EXPECT_FALSE(CUtils::GetBool("flag", true));
    engine::Prefs::SetInt("flag", 2);
    EXPECT_FALSE(CUtils::GetBool("flag", true));
    CUtils::SetBool("flag", true);
    EXPECT_TRUE(CUtils::GetBool("flag", false));
}

TEST_F(CUtilsTest, LoadSceneByIndexWithAndWithoutFader) {
    int built = 0;
    CUtils::SetScenes({{"menu", [](engine::World&) {}}, {"game", [&built](engine::World& w) {
                                                             ++built;
                                                             w.Create("GameRoot");
                                                         }}});
    // The load is only requested here; the checks come after a frame has been stepped.
    CUtils::LoadScene(1, false);
    engine->StepFrames(1);
    EXPECT_EQ(world().sceneName(), "game");
    EXPECT_EQ(CUtils::ActiveSceneIndex(), 1);
    EXPECT_EQ(built, 1);

    std::vector<int> faded;
    // With a fader installed, a faded load hands over the scene index and builds nothing itself.
    // The callback refers to a local vector, so it is removed again before the test ends.
    CUtils::SetScreenFaderGoto([&faded](int index) { faded.push_back(index); });
    CUtils::ReloadScene(true);
    engine->StepFrames(1);
    CUtils::SetScreenFaderGoto({});
    EXPECT_EQ(faded, std::vector<int>{1});
    EXPECT_EQ(built, 1);  // the fader decides when to load

    engine::log::Capture log;
    // An index outside the list is logged and leaves the current scene in place.
    CUtils::LoadScene(7, false);
    engine->StepFrames(1);
    EXPECT_TRUE(log.Contains("error: CUtils: no scene with index 7"));
    EXPECT_EQ(world().sceneName(), "game");
}

// ---- Timer --------------------------------------------------------------------------------

using TimerTest = ShellFixture;

TEST_F(TimerTest, RunsOnceAfterItsDelayOfGameTime) {
    engine::Behaviour& host = Host();
    int runs = 0;
    shell::Timer::Schedule(&host, 0.5, [&runs] { ++runs; });
    EXPECT_EQ(shell::Timer::behaviour(), &host);
    // 0.45 s falls short of the 0.5 s delay and the next 0.1 s takes it to 0.55 s. The further 2 s
    // show that the task does not repeat.
    engine->StepSeconds(0.45);
    EXPECT_EQ(runs, 0);
    engine->StepSeconds(0.1);
    EXPECT_EQ(runs, 1);
    engine->StepSeconds(2.0);
    EXPECT_EQ(runs, 1);

    // Game time: a stopped clock holds the task.
    engine::Time::SetTimeScale(0.0);
    // Scheduled while the scale is 0, so a second of frames adds no game time. At scale 1, 0.2 s
    // covers the 0.1 s delay.
    shell::Timer::Schedule(&host, 0.1, [&runs] { ++runs; });
    engine->StepSeconds(1.0);
    EXPECT_EQ(runs, 1);
    engine::Time::SetTimeScale(1.0);
    engine->StepSeconds(0.2);
    EXPECT_EQ(runs, 2);
}

TEST_F(TimerTest, ZeroDelayRunsOnTheNextFrame) {
    engine::Behaviour& host = Host();
    int runs = 0;
    shell::Timer::Schedule(&host, 0.0, [&runs] { ++runs; });
    // Even with no delay the task must not run inside Schedule, so callers can finish their own
    // work first.
    EXPECT_EQ(runs, 0);
    engine->StepFrames(1);
    EXPECT_EQ(runs, 1);
}

TEST_F(TimerTest, TaskOfAGoneOrInactiveHostNeverRuns) {
    engine::Behaviour& destroyed = Host("Destroyed");
    engine::Behaviour& hidden = Host("Hidden");
    int runs = 0;
    shell::Timer::Schedule(&destroyed, 0.2, [&runs] { ++runs; });
    shell::Timer::Schedule(&hidden, 0.2, [&runs] { ++runs; });
    world().Destroy(destroyed.gameObject());
    hidden.gameObject().SetActive(false);
    engine->StepSeconds(1.0);
    EXPECT_EQ(runs, 0);
    // Hiding the host drops its task rather than pausing it: showing it again and waiting well
    // past the delay still runs nothing.
    hidden.gameObject().SetActive(true);
    engine->StepSeconds(1.0);
    EXPECT_EQ(runs, 0);
}

// ---- GameMaster and BaseController --------------------------------------------------------

class GameMasterTest : public ShellFixture {
  protected:
    engine::Scene scene{"game", [](engine::World& w) { shell::CreateBaseController(w); }};

    void SetUp() override {
        // The base setup must come first, because world() dereferences the engine created there.
        ShellFixture::SetUp();
        world().LoadSceneNow(scene);
        engine->StepFrames(2);
    }
};

TEST_F(GameMasterTest, OneInstanceSurvivesSceneReloads) {
    shell::GameMaster* first = shell::GameMaster::instance();
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->gameObject().isPersistent());
    ASSERT_NE(shell::GameConfig::instance(), nullptr);
    EXPECT_EQ(shell::GameConfig::instance()->rewardedVideoAmount, 1);

    engine::log::Capture log;
    for (int i = 0; i < 2; ++i) {
        world().ReloadScene();
        engine->StepFrames(2);
    }
    // Comparing the pointer shows that the first object itself survived, not that a new one took
    // its place.
    EXPECT_EQ(shell::GameMaster::instance(), first);
    EXPECT_EQ(world().FindObjectsOfType<shell::GameMaster>(true).size(), 1u);
    EXPECT_EQ(world().FindObjectsOfType<shell::Music>(true).size(), 1u);
    EXPECT_EQ(log.Count("Show Banner (s)"), 0u);        // the app object starts once per process
    ASSERT_NE(shell::GameConfig::instance(), nullptr);  // the new scene's config
}

TEST_F(GameMasterTest, StartsAdsAndBannerOnceAndACopyRemovesItself) {
    // The fixture's start already asked; a fresh process-like start shows what it asked.
    engine.reset();
    // The previous engine is already gone at this point; assigning without the reset would briefly
    // keep two alive.
    engine = std::make_unique<engine::Engine>();
    // Switched off beforehand, so that finding ads enabled after the load proves the start-up did
    // it.
    ads::AdNetworksManager::instance()->SetAdsEnabled(false);
    engine::log::Capture log;
    world().LoadSceneNow(scene);
    engine->StepFrames(2);
    EXPECT_TRUE(ads::AdNetworksManager::instance()->AdsEnabled());
    EXPECT_EQ(log.Count("### [ADS]: Show Banner (s)   "), 1u);

    shell::GameMaster* first = shell::GameMaster::instance();
    shell::Music* music = shell::Music::instance();
    shell::JobWorker* worker = shell::JobWorker::instance();
    // Drops the first start's banner line, so the zero below speaks for the copy alone.
    log.Clear();
    world().Instantiate(shell::GameMasterPrefab());
    engine->StepFrames(2);
    EXPECT_EQ(log.Count("Show Banner (s)"), 0u);
    EXPECT_EQ(shell::GameMaster::instance(), first);
    EXPECT_EQ(shell::Music::instance(), music);
    EXPECT_EQ(shell::JobWorker::instance(), worker);
    EXPECT_EQ(world().FindObjectsOfType<shell::GameMaster>(true).size(), 1u);
}

using BaseControllerTest = GameMasterTest;

TEST_F(BaseControllerTest, AnnouncesTheSceneOnEachStart) {
    ASSERT_NE(shell::JobWorker::instance(), nullptr);
    std::vector<std::string> entered;
    // Added after the fixture's first load, so that entry is not in the list. The worker outlives
    // scene loads, and the handler stays with it.
    shell::JobWorker::instance()->onEnterScene.Add(
        [&entered](const std::string& name) { entered.push_back(name); });
    world().ReloadScene();
    engine->StepFrames(2);
    world().LoadScene({"menu", [](engine::World& w) { shell::CreateBaseController(w); }});
    engine->StepFrames(2);
    EXPECT_EQ(entered, (std::vector<std::string>{"game", "menu"}));
}

TEST_F(BaseControllerTest, SavePrefsRunsForAsLongAsItsHostLives) {
    engine::Behaviour& host = Host();
    engine->StepSeconds(1.0);  // the music's start-up fade is over
    // Other services (the ad manager waiting for its SDK to show the banner) keep routines
    // of their own.
    const std::size_t others = world().routines().Count();
    host.StartRoutine(shell::BaseController::SavePrefs());
    engine::Prefs::SetInt("saved", 7);
    engine->StepSeconds(11.0);
    // Counted against the baseline: one extra routine after 11 s means the saver is still going.
    // Destroying its host is what ends it.
    EXPECT_EQ(world().routines().Count(), others + 1);
    EXPECT_EQ(engine::Prefs::GetInt("saved"), 7);
    world().Destroy(host.gameObject());
    engine->StepFrames(1);
    EXPECT_EQ(world().routines().Count(), others);
}

// ---- Remote text --------------------------------------------------------------------------

class RemoteTextTest : public ShellFixture {
  protected:
    // Runs the download from the configured address until the transfer and routine end.
    void Download(const std::string& url) {
        // The address must be in the settings before Init starts the download.
        engine::Settings::LoadJson({{"shell", {{"remote_text_url", url}}}});
        engine::Behaviour& host = Host();
        shell::GTil::Init(&host);
        // Real network time passes in Wait while the frames move the routine along. The limit of
        // 400 rounds keeps a stuck transfer from hanging the test.
        for (int i = 0; i < 400 && engine::Http::ActiveCount() > 0; ++i) {
            engine::Http::Wait(25);
            engine->StepFrames(1);
        }
        // Extra frames let the routine handle the finished transfer. This fixture loads no scene,
        // so the routine count must fall to zero.
        engine->StepFrames(2);
        EXPECT_EQ(world().routines().Count(), 0u);
    }
    static std::vector<std::string> Stored() {
        std::vector<std::string> keys;
        // Results come back in this fixed order, whatever order they were stored in, so expected
        // lists must follow it: "ra" before "bi".
        for (const char* key : {"ba", "ia", "ra", "bi", "ii", "ri"}) {
            if (engine::Prefs::HasKey(key))
                keys.push_back(key + ("=" + engine::Prefs::GetString(key)));
        }
        return keys;
    }
};

TEST_F(RemoteTextTest, StoresOnlyTheKnownKeysPresent) {
    struct Case {
        int status;
        std::string body;
        std::vector<std::string> stored;
    };
    // A number is stored as its text, so 7 becomes "7". A 500 reply stores nothing although its
    // body is valid, and neither does an empty body, broken JSON or an array.
    const std::vector<Case> cases = {
        {200, R"({"ra":"r1"})", {"ra=r1"}},
        {200, R"({"ba":"b","ii":7,"ri":"x","zz":"no"})", {"ba=b", "ii=7", "ri=x"}},
        {500, R"({"ra":"server error page"})", {}},
        {200, "", {}},
        {200, "not json", {}},
        {200, R"(["ra"])", {}},
    };
    // The route is registered once and reads the current case through this pointer, which must be
    // set before each download.
    const Case* current = nullptr;
    testing_support::LoopbackServer server;
    server.server().Get("/games/sudoku_analytic.txt",
                        [&current](const httplib::Request&, httplib::Response& res) {
                            res.status = current->status;
                            res.set_content(current->body, "text/plain");
                        });
    ASSERT_TRUE(server.Start());
    for (const Case& c : cases) {
        // Clears what the previous case stored, which would otherwise show up in this one.
        engine::Prefs::DeleteAll();
        current = &c;
        Download(server.Url("/games/sudoku_analytic.txt"));
        EXPECT_EQ(Stored(), c.stored) << c.status << " " << c.body;
    }
}

TEST_F(RemoteTextTest, OverwritesEarlierValuesAndKeepsOthers) {
    engine::Prefs::SetString("ra", "old");
    engine::Prefs::SetString("bi", "kept");
    testing_support::LoopbackServer server;
    server.server().Get("/games/sudoku_analytic.txt",
                        [](const httplib::Request&, httplib::Response& res) {
                            res.set_content(R"({"ra":"new"})", "text/plain");
                        });
    ASSERT_TRUE(server.Start());
    Download(server.Url("/games/sudoku_analytic.txt"));
    EXPECT_EQ(Stored(), (std::vector<std::string>{"ra=new", "bi=kept"}));
}

TEST_F(RemoteTextTest, NoServerFailsQuietlyWithOneLine) {
    std::string url;
    {
        testing_support::LoopbackServer closed;  // a port nobody listens on any more
        ASSERT_TRUE(closed.Start());
        url = closed.Url("/games/sudoku_analytic.txt");
    }
    engine::Prefs::SetString("ra", "kept");
    engine::log::Capture log;
    Download(url);
    // An unreachable server is an expected condition: it leaves a single line below error level,
    // and earlier values stay.
    EXPECT_EQ(log.Count("GTil"), 1u);
    EXPECT_EQ(log.Count("error: GTil"), 0u);
    EXPECT_EQ(Stored(), std::vector<std::string>{"ra=kept"});
}
