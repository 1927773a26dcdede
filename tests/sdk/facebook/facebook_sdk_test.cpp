// The social network's SDK stand-in: its initialisation, the login sheet and its answers, and
// the session it keeps between runs.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/input/Input.h"
#include "engine/platform/Log.h"
#include "engine/platform/Prefs.h"
#include "engine/platform/Settings.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Label.h"
#include "engine/ui/Screen.h"
#include "engine/ui/UiBuild.h"
#include "sdk/facebook/FacebookSdk.h"
#include "sdk/facebook/FacebookSdkHost.h"
#include "sdk/facebook/FacebookTestController.h"
#include "tests/support/TempDir.h"

namespace {

using engine::GameObject;
using sdk::facebook::FacebookSdk;
using sdk::facebook::LoginResult;
using Controller = sdk::facebook::FacebookTestController;
namespace names = sdk::facebook::names;

// Login tests run against a real sheet on the canvas, pressed through the controller or the Escape
// key, while the engine's steps move the time. Prefs lie in a temporary folder, so a stored
// session lasts across a controller reset but not from one test to the next.
class FacebookSdkTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(engine::Prefs::Open(dir / "prefs.sqlite").ok());
        // The 0.2 s of initialising is what the tests' steps are measured against: 0.1 s is too
        // short, 0.3 s is enough. The user's id and name come back in the token and on the sheet.
        engine::Settings::LoadJson(
            {{"app", {{"name", "Ninefold"}}},
             {"sdk",
              {{"facebook",
                {{"init_seconds", 0.2}, {"user_id", "4242"}, {"user_name", "robin Example"}}}}}});
        Controller::Reset();
        engine::Screen::SetCurrent({1080, 1920, 160.0f, {}});
        engine::EventSystem::Reset();
        engine.SetInputPump([this] { engine::EventSystem::Process(world); });
        // The SDK's host lives on this canvas and goes with it, which one of the tests uses to
        // take the host away.
        canvas = &engine::ui::CreateCanvas(world, "FacebookCanvas", 70);
        sdk::facebook::CreateFacebookSdk(*canvas);
    }
    // The world goes first, and the host with it, while the settings and prefs are still open.
    void TearDown() override {
        world.Clear();
        Controller::Reset();
        engine::Input::Reset();
        engine::Settings::Reset();
        engine::Prefs::Close();
    }
    void Initialise() {
        FacebookSdk::Init({});
        // 0.3 s is past the configured 0.2 s. The ASSERT below ends only this helper; the calling
        // test would go on.
        engine.StepSeconds(0.3);
        ASSERT_TRUE(FacebookSdk::IsInitialized());
    }
    // Logs in with `permissions`; what the login ended with lands in `results`.
    void LogIn(std::vector<std::string> permissions = {"public_profile", "email"}) {
        // Results are stored in the order the logins end, which need not be the order they began:
        // a refused second login lands before the first one's answer.
        FacebookSdk::LogInWithReadPermissions(
            std::move(permissions), [this](const LoginResult& r) { results.push_back(r); });
    }
    std::string Text(const std::string& name, const std::string& child = "") {
        GameObject* object = world.Find(name);
        if (object != nullptr && !child.empty()) object = object->FindChild(child);
        const auto* label = object != nullptr ? object->GetComponent<engine::Label>() : nullptr;
        return label != nullptr ? label->text() : "<none>";
    }
    void Back() {
        // Press and release each get a frame of their own, and the key is up again when the helper
        // returns.
        engine::Input::QueueKey(engine::KeyCode::Escape, true);
        engine.StepFrames(1);
        engine::Input::QueueKey(engine::KeyCode::Escape, false);
        engine.StepFrames(1);
    }

    testing_support::TempDir dir;
    // The engine has to be declared before the world reference, as members are initialised in the
    // order of declaration.
    engine::Engine engine;
    engine::World& world = engine.world();
    GameObject* canvas = nullptr;
    std::vector<LoginResult> results;
};

TEST_F(FacebookSdkTest, InitialisingTakesItsTimeAndRunsEveryWaitingCompletionOnce) {
    std::vector<std::string> calls;
    FacebookSdk::Init([&] { calls.push_back("first"); });
    // The second call joins the initialisation already running: both completions wait for it and
    // run in the order they were given.
    FacebookSdk::Init([&] { calls.push_back("second"); });
    FacebookSdk::ActivateApp();
    engine.StepSeconds(0.1);
    EXPECT_FALSE(FacebookSdk::IsInitialized());
    EXPECT_TRUE(calls.empty());
    engine.StepSeconds(0.2);
    EXPECT_TRUE(FacebookSdk::IsInitialized());
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "second"}));
    // No step follows, so this completion has to run inside Init itself.
    FacebookSdk::Init([&] { calls.push_back("later"); });
    EXPECT_EQ(calls.back(), "later") << "once initialised, at once";
    // Three calls to Init, one initialisation: the second found it running and the third found it
    // done.
    EXPECT_EQ(Controller::Inits(), 1);
    EXPECT_EQ(Controller::Activations(), 0) << "an app start before initialisation is ignored";
    FacebookSdk::ActivateApp();
    EXPECT_EQ(Controller::Activations(), 1);
}

TEST_F(FacebookSdkTest, AFailedInitialisationCompletesUninitialisedAndTheNextOneMayWork) {
    Controller::FailNextInits(1);
    engine::log::Capture log;
    int completions = 0;
    FacebookSdk::Init([&] { ++completions; });
    // A scripted failure completes inside the call, without any step of the clock.
    EXPECT_EQ(completions, 1);
    EXPECT_FALSE(FacebookSdk::IsInitialized());
    EXPECT_TRUE(log.Contains("initialisation failed"));
    // A login before initialisation is answered at once with an error and opens no sheet.
    LogIn();
    ASSERT_EQ(results.size(), 1u);
    EXPECT_FALSE(results[0].accessToken);
    EXPECT_EQ(results[0].error, "the SDK is not initialised");
    EXPECT_FALSE(Controller::SheetShown());
    // Only one failure was asked for, so this attempt goes through and shows that the failed one
    // left nothing blocking.
    Initialise();
}

TEST_F(FacebookSdkTest, ContinueGrantsTheConfiguredUserWhatWasAskedAndTheSessionOutlivesTheRun) {
    Initialise();
    EXPECT_FALSE(FacebookSdk::IsLoggedIn());
    LogIn();
    engine.StepSeconds(0.3);
    ASSERT_TRUE(Controller::SheetShown());
    ASSERT_NE(world.Find(names::kSheet), nullptr);
    EXPECT_EQ(Text(names::kMessage),
              "Ninefold asks for your public profile and email address. It cannot post "
              "anything for you.");
    EXPECT_EQ(Text(names::kAccount), "robin Example");
    EXPECT_EQ(Text(names::kContinue, "Label"), "Continue as robin");
    EXPECT_TRUE(results.empty()) << "the sheet waits for the player";

    ASSERT_TRUE(Controller::PressContinue());
    // The press delivers the result in the same call; no frame is needed.
    ASSERT_EQ(results.size(), 1u);
    ASSERT_TRUE(results[0].accessToken);
    EXPECT_EQ(results[0].accessToken->userId, "4242");
    EXPECT_EQ(results[0].accessToken->permissions,
              (std::vector<std::string>{"public_profile", "email"}));
    EXPECT_FALSE(Controller::SheetShown());
    // The controller reports the sheet as closed at once, but its object is gone from the world
    // only after a frame.
    engine.StepFrames(1);
    EXPECT_EQ(world.Find(names::kSheet), nullptr);
    EXPECT_TRUE(FacebookSdk::IsLoggedIn());
    EXPECT_EQ(FacebookSdk::CurrentAccessToken()->userId, "4242");

    // The next run: the profile is known at once, the login once initialised.
    Controller::Reset();
    // The reset plays the part of a new run: what the SDK held in memory is gone, the session in
    // the prefs is not. The profile can be read from there straight away, while the login counts
    // only after initialising.
    EXPECT_FALSE(FacebookSdk::IsLoggedIn());
    ASSERT_TRUE(FacebookSdk::CurrentProfile());
    EXPECT_EQ(FacebookSdk::CurrentProfile()->name, "robin Example");
    Initialise();
    EXPECT_TRUE(FacebookSdk::IsLoggedIn());
    EXPECT_EQ(FacebookSdk::CurrentAccessToken()->permissions,
              (std::vector<std::string>{"public_profile", "email"}));

    FacebookSdk::LogOut();
    EXPECT_FALSE(FacebookSdk::IsLoggedIn());
    // Another run, to show that the logout reached the stored session and not just the one in
    // memory.
    Controller::Reset();
    Initialise();
    EXPECT_FALSE(FacebookSdk::IsLoggedIn()) << "the logout is kept too";
    EXPECT_FALSE(FacebookSdk::CurrentProfile());
}

TEST_F(FacebookSdkTest, CancelAndTheBackKeyEndTheLoginWithoutAToken) {
    Initialise();
    // An empty permission list still asks for the public profile, and the message then leaves out
    // the email address.
    LogIn({});
    EXPECT_EQ(Text(names::kMessage),
              "Ninefold asks for your public profile. It cannot post anything for you.");
    ASSERT_TRUE(Controller::PressCancel());
    // The sheet is up as soon as the login is asked for, so the key can follow without a step in
    // between.
    LogIn();
    Back();
    EXPECT_FALSE(Controller::SheetShown());
    ASSERT_EQ(results.size(), 2u);
    for (const LoginResult& r : results) {
        EXPECT_FALSE(r.accessToken);
        EXPECT_TRUE(r.cancelled);
    }
    EXPECT_FALSE(FacebookSdk::IsLoggedIn());
}

// The host goes with the app: nothing pending is answered, as a cancel would be taken for the
// player's; what comes after fails plainly.
TEST_F(FacebookSdkTest, WhatWaitsOnAHostThatGoesIsDroppedUnanswered) {
    Initialise();
    LogIn();
    // Makes the SDK uninitialised again. Otherwise the Init below would complete at once and there
    // would be no pending completion to drop.
    Controller::Reset();
    int completions = 0;
    FacebookSdk::Init([&] { ++completions; });
    canvas->world().Destroy(*canvas);
    // Longer than the 0.2 s of initialising, so a completion that had survived its host would have
    // run by now.
    engine.StepSeconds(0.5);
    EXPECT_TRUE(results.empty());
    EXPECT_EQ(completions, 0);
    // With no host, Init doesn't wait: it completes inside the call and leaves the SDK
    // uninitialised.
    FacebookSdk::Init([&] { ++completions; });
    EXPECT_EQ(completions, 1);
    EXPECT_FALSE(FacebookSdk::IsInitialized()) << "no host to run in";
}

TEST_F(FacebookSdkTest, ASecondLoginWhileTheSheetIsUpIsRefusedAndTheFirstStillAnswers) {
    Initialise();
    LogIn();
    LogIn();
    // This is the second login's answer, given at once. The first stays open and answers at index
    // 1 when Continue is pressed.
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].error, "another login is open");
    ASSERT_TRUE(Controller::PressContinue());
    ASSERT_EQ(results.size(), 2u);
    EXPECT_TRUE(results[1].accessToken);
    // The refused login isn't listed as a request.
    EXPECT_EQ(Controller::LoginRequests().size(), 1u);
}

TEST_F(FacebookSdkTest, ADamagedStoredSessionCountsAsLoggedOut) {
    // Four kinds of damage: text that doesn't parse, an id that is a number and not a string, an
    // empty id, and valid JSON that isn't an object.
    for (const char* stored : {"{not json", R"({"user_id": 4242, "name": "", "permissions": []})",
                               R"({"user_id": "", "name": "", "permissions": []})", "[]"}) {
        SCOPED_TRACE(stored);
        engine::Prefs::SetString("FacebookSdk.session", stored);
        // Reset after storing, so that the next initialisation reads the session as a new run
        // would.
        Controller::Reset();
        engine::log::Capture log;
        Initialise();
        EXPECT_FALSE(FacebookSdk::IsLoggedIn());
        EXPECT_TRUE(log.Contains("the stored session is damaged"));
        // The damaged entry is removed as well, so it isn't read again on the next start.
        EXPECT_FALSE(engine::Prefs::HasKey("FacebookSdk.session"));
    }
}

}  // namespace
