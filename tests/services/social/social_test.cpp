// The social login over the SDK stand-in and a loopback picture server: the login step, the
// first-login bonus, the avatar and the files it is kept in, auto-login on later launches,
// logout and the remote switch of the login buttons.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/platform/Application.h"
#include "engine/platform/Http.h"
#include "engine/platform/Log.h"
#include "engine/platform/Prefs.h"
#include "engine/platform/Settings.h"
#include "engine/render/RgbaImage.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/UiBuild.h"
#include "sdk/facebook/FacebookSdk.h"
#include "sdk/facebook/FacebookSdkHost.h"
#include "sdk/facebook/FacebookTestController.h"
#include "sdk/firebase/TestController.h"
#include "services/consent_config/FirebaseInitializer.h"
#include "services/consent_config/FirebaseRemoteConfigController.h"
#include "services/social/ButtonFacebookLogin.h"
#include "services/social/FacebookAvatar.h"
#include "services/social/MFacebookController.h"
#include "services/social/TarnFacebookLoginButton.h"
#include "tests/support/LoopbackServer.h"
#include "tests/support/ReadFile.h"
#include "tests/support/TempDir.h"
#include "tests/support/Transfers.h"

namespace {

namespace fs = std::filesystem;
using engine::GameObject;
using services::MFacebookController;
using Sdk = sdk::facebook::FacebookTestController;

using testing_support::ReadFile;

// The stream is a temporary, so the file is flushed and closed when the statement ends and the
// next step can read it. An existing file is replaced, and binary mode keeps PNG bytes unchanged
// on each platform.
void WriteAll(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

// A square picture of one colour, as PNG bytes.
std::string Png(const fs::path& dir, int side, std::uint8_t red) {
    // The colour goes through the engine's own encoder: four bytes a pixel, so a side of 100 gives
    // 40,000 bytes of pixels. Each call overwrites the same made.png, which does no harm because
    // the bytes are returned as a string.
    engine::RgbaImage image;
    image.width = image.height = side;
    for (int k = 0; k < side * side; ++k) image.pixels.insert(image.pixels.end(), {red, 9, 9, 255});
    const fs::path file = dir / "made.png";
    EXPECT_TRUE(engine::SavePng(image, file).ok());
    return ReadFile(file);
}

// The red of a picture's first pixel; -1 for none.
int Red(const engine::PicturePtr& picture) {
    // Pixels are stored as RGBA bytes, so byte 0 is the red that Png() was given. Since -1 cannot
    // be a byte value, a missing picture is not mistaken for a black one.
    return picture != nullptr && picture->valid() ? picture->pixels[0] : -1;
}
// Decodes what is really on disk, apart from what the controller holds in memory. Bytes that do
// not decode give -1, and the tests below expect the same for a file that is not there.
int RedOfFile(const fs::path& path) {
    engine::Result<engine::RgbaImage> decoded = engine::DecodeImage(ReadFile(path));
    return decoded ? decoded->pixels[0] : -1;
}

// The graph picture endpoint on loopback: answers with `body` and records what it was asked.
class PictureServer {
  public:
    // The route is registered before Start(), so no request can meet a server without it. The
    // handler runs on a thread of the server while the test runs on its own, which is why it takes
    // the lock for its whole length.
    PictureServer() {
        server_.server().Get(R"(/graph/(.*)/picture)", [this](const httplib::Request& request,
                                                              httplib::Response& response) {
            std::lock_guard lock(mutex_);
            // The record is rebuilt from the path and the two size parameters, so a test can
            // compare one fixed string whatever order the query had. A parameter that was not sent
            // shows up as an empty value.
            asked_.push_back(request.path + "?width=" + request.get_param_value("width") +
                             "&height=" + request.get_param_value("height"));
            response.status = status_;
            response.set_content(body_, status_ == 200 ? "image/png" : "text/html");
        });
        EXPECT_TRUE(server_.Start());
    }
    // Body and status change under one lock, so a request cannot get the new body with the old
    // status. Leaving out the status puts it back to 200 after an earlier 503.
    void Serve(std::string body, int status = 200) {
        std::lock_guard lock(mutex_);
        body_ = std::move(body);
        status_ = status;
    }
    // Returns a copy made under the lock; a reference would be read while the handler may still
    // append to it.
    std::vector<std::string> asked() {
        std::lock_guard lock(mutex_);
        return asked_;
    }
    // The port is known only once the server has started, which the constructor has done by now.
    // The address goes into the settings as the graph endpoint, and the login adds "/4242/picture"
    // and the size to it.
    std::string Base() const { return server_.Url("/graph"); }

  private:
    testing_support::LoopbackServer server_;
    // Guards the body, the status and the list of requests, which are shared between the test and
    // the server's handler.
    std::mutex mutex_;
    std::string body_;
    int status_ = 200;
    std::vector<std::string> asked_;
};

// Each test gets its own folder, preferences, picture server and a first launch. What belongs to
// the install (files, preferences) and what the test records (grants, toasts, events) outlives
// Launch(), while the engine and the controller are replaced by it.
class SocialLogin : public ::testing::Test {
  protected:
    void SetUp() override {
        // The data folder comes before the preferences, because their database lies inside it.
        ASSERT_TRUE(engine::Application::UseDataFolder(dir / "data").ok());
        ASSERT_TRUE(engine::Prefs::Open(dir / "data" / "prefs.sqlite").ok());
        // The SDK takes no simulated time to initialise, so a short Run() is enough to have it
        // ready. The user id 4242 is the one that later appears in the picture address and under
        // fb_uid.
        engine::Settings::LoadJson(
            {{"endpoints", {{"graph_picture", pictures.Base()}}},
             {"sdk",
              {{"facebook",
                {{"init_seconds", 0.0}, {"user_id", "4242"}, {"user_name", "Robin Example"}}}}},
             {"device", {{"network_reachability", "wifi"}}}});
        pictures.Serve(Png(dir.path(), 100, 200));
        Sdk::Reset();
        sdk::firebase::TestController::Reset();
        Launch();
    }
    // The engine goes first, so the components are destroyed while the SDK, the settings and the
    // preferences they may use are still there.
    void TearDown() override {
        engine_.reset();
        Sdk::Reset();
        sdk::firebase::TestController::Reset();
        engine::Http::Shutdown();
        engine::Settings::Reset();
        engine::Prefs::Close();
    }

    // A start of the app: a new engine with the SDK's host and the controller; the SDK
    // forgets what it held in memory, as a new process does.
    void Launch(bool loginOnce = false) {
        // The old world must be gone before the SDK is reset and a new engine is made. Any pointer
        // into it, the old `controller` included, is dead from here on.
        if (engine_) engine_.reset();
        Sdk::Reset();
        engine_ = std::make_unique<engine::Engine>();
        GameObject& canvas = engine::ui::CreateCanvas(world(), "FacebookCanvas", 70);
        sdk::facebook::CreateFacebookSdk(canvas);
        GameObject& object = world().Create("FacebookController");
        controller = &object.AddComponent<MFacebookController>();
        // Set after the component is added but before the first frame is stepped, so the value is
        // in place when frames begin to run.
        controller->isLoginOnce = loginOnce;
        controller->grantHints = [this](int hints) { granted.push_back(hints); };
        // The duration is recorded with the text. std::to_string prints six decimals, so two
        // seconds read "2.000000" in the expected toast.
        controller->showToast = [this](const std::string& text, float seconds) {
            toasts.push_back(text + " / " + std::to_string(seconds));
        };
        // One entry for each success, kept over launches, so a test with several logins can check
        // both the number and the order against other callbacks.
        controller->onLoginSuccess.Add([this] { events.push_back("success"); });
    }
    engine::World& world() { return engine_->world(); }

    // Frames for `seconds`; a frame waits for a transfer under way to finish first, so the
    // simulated clock never outruns the loopback server.
    void Run(double seconds) { testing_support::RunFramesAfterTransfers(*engine_, seconds); }
    // A login through the sheet, answered with Continue, and the picture downloaded.
    void LogInThroughTheSheet(std::function<void()> action = {}) {
        // The sheet is open as soon as Login() returns, so Continue can be pressed without a frame
        // between. The 0.2 s after it carry the download and the completion of the login. A failed
        // assertion here leaves only this helper, not the test that called it.
        controller->Login(std::move(action));
        ASSERT_TRUE(Sdk::PressContinue());
        Run(0.2);
    }
    // The two names the controller uses on disk: the finished avatar, and the file beside it that
    // may be left over when a write is cut short.
    fs::path Avatar() const { return dir / "data" / "avatar.pic"; }
    fs::path Temp() const { return dir / "data" / "avatar.pic.tmp"; }
    // The counter is static and survives a launch, so tests can read it, or set it, without going
    // through the current controller.
    int Count() const { return MFacebookController::successfullLoginsCount(); }

    // Declared first and therefore destroyed last, after the picture server and the engine that
    // work with files in it.
    testing_support::TempDir dir;
    PictureServer pictures;
    std::unique_ptr<engine::Engine> engine_;
    // Owned by the world of the current engine; Launch() points it at the new controller.
    MFacebookController* controller = nullptr;
    // One entry for each bonus, holding the number of hints. A list tells one grant of 2 from two
    // grants of 1.
    std::vector<int> granted;
    std::vector<std::string> toasts;
    std::vector<std::string> events;
};

// Follows one login from end to end: press, sheet, Continue, one picture request, then the user in
// memory, the file, the saved id, the bonus, the count and the event.
TEST_F(SocialLogin, AFirstLoginDownloadsThePictureKeepsItGrantsTheBonusOnceAndCounts) {
    Run(0.1);  // initialised
    EXPECT_EQ(Sdk::Activations(), 1) << "the app start is reported once initialised";
    GameObject& buttonObject = world().Create("ButtonFacebookLogin");
    buttonObject.AddComponent<engine::Button>();
    buttonObject.AddComponent<services::ButtonFacebookLogin>();
    Run(0.1);
    ASSERT_TRUE(buttonObject.activeSelf());

    buttonObject.GetComponent<engine::Button>()->Press();
    ASSERT_TRUE(Sdk::SheetShown());
    // This button asks for the profile and the email. The remote-switched button further down asks
    // for an empty list of permissions.
    EXPECT_EQ(Sdk::LoginRequests().back(), (std::vector<std::string>{"public_profile", "email"}));
    ASSERT_TRUE(Sdk::PressContinue());
    Run(0.2);

    // The whole list is compared, so a second request, or one for another size, fails as well.
    EXPECT_EQ(pictures.asked(),
              std::vector<std::string>{"/graph/4242/picture?width=100&height=100"});
    ASSERT_TRUE(controller->loggedUser);
    EXPECT_EQ(controller->loggedUser->id, "4242");
    EXPECT_EQ(controller->loggedUser->name, "Robin Example");
    // 200 is the red of the picture served in SetUp(), so both the copy in memory and the file
    // checked below must come from the download.
    EXPECT_EQ(Red(controller->loggedUser->avatar), 200);
    EXPECT_EQ(controller->loggedUser->avatar->width, 100);
    EXPECT_EQ(RedOfFile(Avatar()), 200) << "kept as a PNG in the data folder";
    EXPECT_FALSE(fs::exists(Temp()));
    EXPECT_EQ(engine::Prefs::GetString("fb_uid"), "4242");
    // Compared as a list: exactly one grant, of one hint.
    EXPECT_EQ(granted, std::vector<int>{1});
    EXPECT_EQ(toasts, std::vector<std::string>{"You've received 1 hints / 2.000000"});
    EXPECT_EQ(Count(), 1);
    EXPECT_EQ(events, std::vector<std::string>{"success"});
    EXPECT_FALSE(buttonObject.activeSelf()) << "the login button hides itself after a login";
    EXPECT_TRUE(controller->isLoggedIn());
}

// A login counted before grants nothing; a logout re-arms the bonus.
TEST_F(SocialLogin, TheBonusComesWithTheFirstLoginAfterEachResetOnly) {
    Run(0.1);
    int actions = 0;
    struct Step {
        bool logOutFirst;
        int countAfter;
        // All the grants since the test began, not only those of this step.
        std::vector<int> grantedAfter;
    };
    // The first login takes the count from 0 to 1 and grants one hint. The second makes it 2 and
    // grants nothing, so the list stays {1}. The third follows a logout, which set the count to 0,
    // so it becomes 1 again and the list {1, 1}.
    const Step steps[] = {{false, 1, {1}}, {false, 2, {1}}, {true, 1, {1, 1}}};
    for (const Step& step : steps) {
        if (step.logOutFirst) {
            controller->LogOut();
            EXPECT_EQ(Count(), 0);
            EXPECT_FALSE(sdk::facebook::FacebookSdk::IsLoggedIn());
        }
        // The action runs inside the helper, before the count is checked below. For the first
        // login `actions` becomes 1 and one "success" must already be recorded; if the action ran
        // first, the list would still be empty.
        LogInThroughTheSheet([&] {
            ++actions;
            EXPECT_EQ(events.size(), static_cast<std::size_t>(actions))
                << "the caller's action runs after onLoginSuccess";
        });
        EXPECT_EQ(Count(), step.countAfter);
        EXPECT_EQ(granted, step.grantedAfter);
    }
    EXPECT_EQ(actions, 3);
}

// The same cancel is made twice, first with nobody on onLoginFailed and then with one listener.
// Only the second one logs the failure and takes the count from 1 back to 0.
TEST_F(SocialLogin, ALoginWithoutATokenResetsTheCounterOnlyWhenSomeoneListens) {
    Run(0.1);
    LogInThroughTheSheet();
    ASSERT_EQ(Count(), 1);
    // Begins after the successful login, so the log checks below see nothing but the two cancelled
    // ones.
    engine::log::Capture log;
    controller->Login();
    ASSERT_TRUE(Sdk::PressCancel());
    EXPECT_EQ(Count(), 1) << "without listeners a cancelled login changes nothing";
    EXPECT_FALSE(log.Contains("Facebook Login Failed!"));

    int failures = 0;
    controller->onLoginFailed.Add([&] { ++failures; });
    controller->Login();
    ASSERT_TRUE(Sdk::PressCancel());
    EXPECT_EQ(failures, 1);
    EXPECT_EQ(Count(), 0);
    EXPECT_TRUE(log.Contains("Facebook Login Failed!"));
    // The one request is that of the login at the top of the test.
    EXPECT_EQ(pictures.asked().size(), 1u) << "no picture without a token";
}

// A body that is no picture: the placeholder stands for it, and what is on disk is kept for
// the same user, removed for another, never replaced by the broken body.
TEST_F(SocialLogin, ABodyThatIsNoPictureGivesThePlaceholderAndIsNeverStored) {
    struct Case {
        const char* what;
        const char* previousUser;  // nullptr: no avatar before
        int redAfter;              // of the shown avatar and of the file; -1 for none
    };
    // Without a file from before, or with one of another user, no picture is left and the file
    // must be absent. With a file of the same user, its red of 120 must still be both shown and
    // stored.
    const Case cases[] = {
        {"first login", nullptr, -1},
        {"again, same user", "4242", 120},
        {"after another user", "1111", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The rounds share one data folder, so what the previous round left is removed first.
        fs::remove(Avatar());
        engine::Prefs::DeleteKey("fb_uid");
        if (c.previousUser != nullptr) {
            // Red 120 differs from the 200 served in SetUp(), so the value seen later tells the
            // kept file from a downloaded one.
            WriteAll(Avatar(), Png(dir.path(), 100, 120));
            engine::Prefs::SetString("fb_uid", c.previousUser);
        }
        // Set before Launch(), because from the second round on a login is already counted and the
        // start itself may fetch the picture.
        pictures.Serve("<html><body>Service unavailable</body></html>", 503);
        Launch();
        Run(0.1);
        // Begins after the start-up frames, so the message checked below must come from the login
        // made next.
        engine::log::Capture log;
        LogInThroughTheSheet();
        ASSERT_TRUE(controller->loggedUser);
        EXPECT_EQ(controller->loggedUser->id, "4242");
        EXPECT_EQ(Red(controller->loggedUser->avatar), c.redAfter);
        EXPECT_EQ(RedOfFile(Avatar()), c.redAfter);
        // RedOfFile() gives -1 both for a missing file and for a broken one. This check tells them
        // apart: where no avatar is expected, no file may exist at all.
        EXPECT_EQ(fs::exists(Avatar()), c.redAfter >= 0);
        EXPECT_TRUE(log.Contains("did not come (HTTP 503); a placeholder stands for it"));
        // The id is saved although no picture came. In the third round it has replaced "1111".
        EXPECT_EQ(engine::Prefs::GetString("fb_uid"), "4242");
        // The events of earlier rounds are still in the list, so only the last one is looked at.
        EXPECT_TRUE(events.size() >= 1 && events.back() == "success") << "the login completes";
    }
}

// Sets up a disk as a crash during a save would leave it: a whole old avatar, and half of a new
// one under the temporary name. The old one, red 77, must win, and the half file, cut from a red
// 200 picture, must go.
TEST_F(SocialLogin, AWriteCutShortLeavesTheOldAvatarWhichTheNextStartShows) {
    WriteAll(Avatar(), Png(dir.path(), 100, 77));
    engine::Prefs::SetString("fb_uid", "4242");
    // With a count of 0 a launch renews nothing, so the count has to say that a login took place
    // before.
    MFacebookController::SetSuccessfullLoginsCount(1);
    const std::string half = Png(dir.path(), 100, 200);
    WriteAll(Temp(), half.substr(0, half.size() / 2));

    // The files are in place before this launch, and the one made in SetUp() has not stepped a
    // frame, so the controller's first frames see them. With `loginOnce` the saved user is taken
    // in place of a new login.
    Launch(/*loginOnce=*/true);
    Run(0.1);
    EXPECT_FALSE(fs::exists(Temp())) << "the leftover is cleaned";
    ASSERT_TRUE(controller->loggedUser);
    EXPECT_EQ(controller->loggedUser->id, "4242");
    EXPECT_EQ(Red(controller->loggedUser->avatar), 77);
    EXPECT_TRUE(controller->isLoggedIn());
    EXPECT_TRUE(pictures.asked().empty()) << "the saved user stands for the login";

    // A leftover beside a save does not survive it either, and the new avatar is whole.
    WriteAll(Temp(), "junk");
    // A third colour, 33, is put straight into the user in memory. The file can then show it only
    // if SaveUserData() really replaced the avatar, and not if the old 77 or the junk remained.
    controller->loggedUser->avatar = std::make_shared<const engine::RgbaImage>(
        engine::DecodeImage(Png(dir.path(), 4, 33)).value());
    controller->SaveUserData();
    EXPECT_EQ(RedOfFile(Avatar()), 33);
    EXPECT_FALSE(fs::exists(Temp()));
}

// The saved id is enough to bring the user back. The undecodable file gives a null avatar, which
// code that reads the user has to expect, and it leads to no new download.
TEST_F(SocialLogin, ASavedAvatarThatIsNoPictureStillCountsAsTheSavedUser) {
    WriteAll(Avatar(), "not a picture");
    engine::Prefs::SetString("fb_uid", "4242");
    MFacebookController::SetSuccessfullLoginsCount(1);
    Launch(/*loginOnce=*/true);
    Run(0.1);
    ASSERT_TRUE(controller->loggedUser);
    EXPECT_EQ(controller->loggedUser->avatar, nullptr);
    EXPECT_TRUE(pictures.asked().empty());
    EXPECT_EQ(ReadFile(Avatar()), "not a picture") << "a failed read overwrites nothing";
}

TEST_F(SocialLogin, LaterLaunchesRenewTheLoginWithoutAnotherBonus) {
    Run(0.1);
    LogInThroughTheSheet();
    ASSERT_EQ(Count(), 1);

    Launch();  // the SDK kept its session
    // No frame has run since the launch, so the user cannot be there yet.
    EXPECT_TRUE(controller->isWaitingForAutologin() || !controller->loggedUser);
    Run(0.3);
    EXPECT_FALSE(Sdk::SheetShown()) << "logged in already: only the picture is fetched";
    // Two requests in total: one for the first login and one for the renewal after the launch.
    EXPECT_EQ(pictures.asked().size(), 2u);
    ASSERT_TRUE(controller->loggedUser);
    EXPECT_EQ(Red(controller->loggedUser->avatar), 200);
    // A renewal counts as a login, 1 to 2. The bonus depends on the count having been 0, so the
    // list of grants stays {1}.
    EXPECT_EQ(Count(), 2);
    EXPECT_EQ(granted, std::vector<int>{1});
    EXPECT_FALSE(controller->isWaitingForAutologin());

    // Back in the app with the user there: nothing to renew.
    engine_->SetApplicationFocused(true);
    Run(0.3);
    EXPECT_EQ(pictures.asked().size(), 2u);

    // The network's session is gone, the count is not: the login sheet asks again.
    sdk::facebook::FacebookSdk::LogOut();
    // The session was ended on the SDK itself. The controller's own LogOut() would also have set
    // the count to 0, and this launch would then ask for nothing.
    Launch();
    Run(0.3);
    EXPECT_TRUE(Sdk::SheetShown());

    // Nothing counted: no renewal at all.
    ASSERT_TRUE(Sdk::PressCancel());
    // The count is set by hand, because a cancelled login with nobody listening for failures
    // leaves it as it was.
    MFacebookController::SetSuccessfullLoginsCount(0);
    Launch();
    Run(0.3);
    EXPECT_FALSE(Sdk::SheetShown());
    EXPECT_FALSE(controller->isWaitingForAutologin());
}

// Repeats the steps of Launch() by hand, because the failure has to be scripted between creating
// the SDK's host and the first frame.
TEST_F(SocialLogin, AFailedInitialisationIsLoggedAndLeavesTheAutoLoginWaiting) {
    MFacebookController::SetSuccessfullLoginsCount(1);
    engine_.reset();
    Sdk::Reset();
    // Starts before the new engine is made, so an error logged at any point of the initialisation
    // is caught.
    engine::log::Capture log;
    engine_ = std::make_unique<engine::Engine>();
    sdk::facebook::CreateFacebookSdk(engine::ui::CreateCanvas(world(), "FacebookCanvas", 70));
    Sdk::FailNextInits(1);
    controller = &world().Create("FacebookController").AddComponent<MFacebookController>();
    Run(0.5);
    EXPECT_TRUE(log.Contains("Failed to Initialize the Facebook SDK"));
    EXPECT_EQ(Sdk::Activations(), 0);
    // The count of 1 asks for a renewal, but that needs an initialised SDK. The controller keeps
    // waiting and sends no picture request.
    EXPECT_TRUE(controller->isWaitingForAutologin());
    EXPECT_TRUE(pictures.asked().empty());
}

// The frames give the second controller time to find the first and go. Both the instance and the
// object found by name must then be the first one.
TEST_F(SocialLogin, ASecondControllerRemovesItself) {
    GameObject& copy = world().Create("FacebookController");
    copy.AddComponent<MFacebookController>();
    Run(0.1);
    EXPECT_EQ(MFacebookController::instance(), controller);
    EXPECT_EQ(world().Find("FacebookController", true), &controller->gameObject());
}

// The remote switch: hidden until the values are fetched; then shown only with the key on
// and no login counted. A login through it counts, is reported and hides it.
class TarnButton : public SocialLogin {
  protected:
    // The outcome is scripted before the components exist, so their fetch finds it. Call it after
    // Launch(), since the objects are made in the current world and `remote` points into it.
    void Remote(std::map<std::string, std::string> values) {
        sdk::firebase::TestController::ScriptNextFetch(
            sdk::firebase::FetchOutcome::Succeeds(std::move(values)));
        GameObject& object = world().Create("Firebase");
        object.AddComponent<services::FirebaseInitializer>();
        remote = &object.AddComponent<services::FirebaseRemoteConfigController>();
    }
    // Waiting for the workers after each frame lets a fetch finish on its own thread before the
    // next frame, so the number of frames needed does not depend on thread timing.
    void Frames(int n) {
        for (int i = 0; i < n; ++i) {
            engine_->StepFrames(1);
            sdk::firebase::TestController::WaitForWorkers();
        }
    }
    // Builds what a scene would hold: the component on the holder, the pressable button on a
    // child, and the press wired to Login(). The press goes through an engine reference and not a
    // plain C++ one. The world owns the result, so it ends with the next Launch() or Destroy().
    services::TarnFacebookLoginButton& MakeButton(bool remoteDefault = false) {
        GameObject& holder = world().Create("TarnFacebookLogin");
        GameObject& button = engine::ui::CreateChild(holder, "TarnFacebookLoginButton");
        button.AddComponent<engine::Button>();
        auto& tarn = holder.AddComponent<services::TarnFacebookLoginButton>();
        tarn.remoteStateDefault = remoteDefault;
        button.GetComponent<engine::Button>()->onClick.Add(
            [ref = engine::MakeRef(&tarn)] { ref->Login(); });
        return tarn;
    }
    services::FirebaseRemoteConfigController* remote = nullptr;
};

TEST_F(TarnButton, ShownByTheRemoteSwitchOnlyWhileNoLoginIsCounted) {
    struct Case {
        std::map<std::string, std::string> values;
        bool remoteDefault;
        int count;
        bool shown;
    };
    // A fetched value beats the local default, as in the second row. With the key absent the
    // default decides, rows three and four. In the last row the key is on, but three counted
    // logins still hide the button.
    const Case cases[] = {
        {{{"facebook_login_button_enable", "true"}}, false, 0, true},
        {{{"facebook_login_button_enable", "false"}}, true, 0, false},
        {{}, true, 0, true},
        {{}, false, 0, false},
        {{{"facebook_login_button_enable", "true"}}, false, 3, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.values.size()) + " " + std::to_string(c.remoteDefault) + " " +
                     std::to_string(c.count));
        MFacebookController::SetSuccessfullLoginsCount(c.count);
        Launch();
        // Comes after Launch() has destroyed the previous round's engine and before Remote()
        // scripts the fetch of this round.
        sdk::firebase::TestController::Reset();
        services::TarnFacebookLoginButton& tarn = MakeButton(c.remoteDefault);
        Remote(c.values);
        Frames(1);
        EXPECT_TRUE(tarn.isStarted);
        EXPECT_FALSE(tarn.State()) << "hidden until the values are in";
        Frames(20);
        // Without this check the rows that expect a hidden button would also pass if the values
        // had never arrived.
        ASSERT_TRUE(remote->isUpdated());
        EXPECT_EQ(tarn.State(), c.shown);
    }
}

TEST_F(TarnButton, ALoginThroughItCountsIsReportedAndHidesIt) {
    services::TarnFacebookLoginButton& tarn = MakeButton();
    Remote({{"facebook_login_button_enable", "true"}});
    Frames(20);
    ASSERT_TRUE(tarn.State());
    EXPECT_GE(Sdk::Activations(), 1);

    engine::log::Capture log;
    world().Find("TarnFacebookLoginButton")->GetComponent<engine::Button>()->Press();
    ASSERT_TRUE(Sdk::SheetShown());
    // An empty list: unlike the other login button, this one names no permissions.
    EXPECT_EQ(Sdk::LoginRequests().back(), std::vector<std::string>{});
    ASSERT_TRUE(Sdk::PressCancel());
    EXPECT_TRUE(tarn.State()) << "a login without a token changes nothing";
    EXPECT_EQ(Count(), 0);

    world().Find("TarnFacebookLoginButton")->GetComponent<engine::Button>()->Press();
    // No frame runs between Continue and the next checks: the count and the hiding happen within
    // the press, as this login has no picture to wait for.
    ASSERT_TRUE(Sdk::PressContinue());
    EXPECT_EQ(Count(), 1);
    EXPECT_FALSE(tarn.State());
    // Reported once to the stats sender, which drops it here: no advertising id in this run.
    EXPECT_EQ(log.Count("[appspot-stats-sender]: Can't make correct url string"), 1u);
    EXPECT_TRUE(pictures.asked().empty()) << "this button fetches no picture";

    // Switching the object off and on gives the component another chance to show the button while
    // the remote key is still on; the counted login must win.
    tarn.gameObject().SetActive(false);
    tarn.gameObject().SetActive(true);
    EXPECT_FALSE(tarn.State()) << "it stays hidden while a login is counted";
}

TEST_F(TarnButton, AButtonGoneBeforeTheValuesArriveIsOnlyLogged) {
    services::TarnFacebookLoginButton& tarn = MakeButton();
    Remote({{"facebook_login_button_enable", "true"}});
    Frames(1);
    // One frame has started the button, and the fetch is still under way. The values then arrive
    // for an object that is gone. `tarn` must not be used after this line.
    world().Destroy(tarn.gameObject());
    engine::log::Capture log;
    Frames(20);
    EXPECT_TRUE(remote->isUpdated());
    EXPECT_TRUE(log.Contains("TarnFacebookLoginButton: the object is already destroyed"));
}

// The avatar view: hidden without a user, the picture once logged in, the initial on a disc
// when the picture did not decode.
TEST_F(SocialLogin, TheAvatarShowsThePictureOrThePlaceholder) {
    // The view's parts are connected before the first frame, so its first update already has them.
    GameObject& card = world().Create("Account");
    GameObject& imageObject = engine::ui::CreateChild(card, "ImageAvatar");
    engine::Image& image = engine::ui::AddImage(imageObject, {}, engine::ShapeKind::Circle);
    GameObject& letterObject = engine::ui::CreateChild(imageObject, "Initial");
    engine::Label& letter = engine::ui::AddLabel(letterObject, "", 40, {});
    GameObject& nameObject = engine::ui::CreateChild(card, "Name");
    engine::Label& name = engine::ui::AddLabel(nameObject, "", 40, {});
    auto& view = card.AddComponent<services::FacebookAvatar>();
    view.image = engine::MakeRef(&image);
    view.initial = engine::MakeRef(&letter);
    view.name = engine::MakeRef(&name);
    view.loggedOutText = "Not logged in";
    GameObject& detailObject = engine::ui::CreateChild(card, "Detail");
    engine::Label& detail = engine::ui::AddLabel(detailObject, "", 30, {});
    view.detail = engine::MakeRef(&detail);
    view.loggedOutDetail = "Log in for a hint";
    view.loggedInDetail = "Logged in";
    view.SetPlaceholderColours(engine::Color::Hex(0x336699), engine::Color::Hex(0xFFFFFF));
    Run(0.1);
    EXPECT_FALSE(imageObject.activeSelf());
    EXPECT_EQ(name.text(), "Not logged in");
    EXPECT_EQ(detail.text(), "Log in for a hint");

    // An empty body with status 200: the request succeeds, yet there is nothing to decode, which
    // must also lead to the placeholder.
    pictures.Serve("");
    LogInThroughTheSheet();
    EXPECT_TRUE(imageObject.activeSelf());
    // The placeholder is made of three parts: no picture, the disc in the given colour, and the
    // letter "R" taken from "Robin Example".
    EXPECT_EQ(image.picture(), nullptr);
    EXPECT_EQ(image.color(), engine::Color::Hex(0x336699));
    EXPECT_TRUE(letter.enabled());
    EXPECT_EQ(letter.text(), "R");
    EXPECT_EQ(name.text(), "Robin Example");
    EXPECT_EQ(detail.text(), "Logged in");

    pictures.Serve(Png(dir.path(), 100, 200));
    // A second login in the same run. The view has to undo the placeholder as a whole: picture
    // set, colour back to white, letter off.
    LogInThroughTheSheet();
    EXPECT_EQ(Red(image.picture()), 200);
    EXPECT_EQ(image.color(), engine::colors::kWhite);
    EXPECT_FALSE(letter.enabled());
}

TEST(GraphPicture, TheAddressHoldsTheIdAsOneSegmentAndTheSize) {
    struct Case {
        const char* base;
        const char* id;
        const char* url;
    };
    // A slash at the end of the base is not doubled. The id is encoded down to its dots, so
    // "../me?x=1#f" can neither climb the path nor begin a query or a fragment, and a space
    // becomes %20. An empty id gives an empty address.
    const Case cases[] = {
        {"https://graph.example", "10157",
         "https://graph.example/10157/picture?width=100&height=100"},
        {"https://graph.example/", "10157",
         "https://graph.example/10157/picture?width=100&height=100"},
        {"https://graph.example", "../me?x=1#f",
         "https://graph.example/%2E%2E%2Fme%3Fx%3D1%23f/picture?width=100&height=100"},
        {"https://graph.example", "a b/c",
         "https://graph.example/a%20b%2Fc/picture?width=100&height=100"},
        {"https://graph.example", "", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(services::GraphPictureUrl(c.base, c.id, 100), c.url) << c.id;
    EXPECT_EQ(services::AvatarInitial("robin"), "R");
    // The first character takes two bytes in UTF-8, and cutting after the first byte would leave
    // invalid text. It comes back as it was, while the ASCII "r" above is raised to "R".
    EXPECT_EQ(services::AvatarInitial("\xC3\xA9lise"), "\xC3\xA9") << "a whole character";
    EXPECT_EQ(services::AvatarInitial(""), "?");
}

}  // namespace
