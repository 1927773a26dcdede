// The social login through the real binary and the dev server, with the remote switch on:
// the account row shows, the login goes through the sheet, the profile picture is asked of the
// dev server and shown, the next start restores it from the data folder, and the login link
// reports its login.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/platform/Prefs.h"
#include "engine/render/RgbaImage.h"
#include "game/board/GameManager.h"
#include "tests/app/RunBinary.h"
#include "tests/support/DevServer.h"
#include "tests/support/ReadFile.h"
#include "tests/support/TempDir.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kUser = "100000000004242";
constexpr const char* kPicturePath = "/graph/100000000004242/picture";

using testing_support::ReadFile;

class SocialApp : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(server.Start().ok()) << server.output();
        ASSERT_TRUE(server.SetRemoteValues({{"facebook_login_button_enable", true}}).ok());
        for (const char* folder : {"first", "second"}) {
            // A player who has seen both tutorials.
            fs::create_directories(dir / folder);
            ASSERT_TRUE(engine::Prefs::Open(dir / folder / "prefs.sqlite").ok());
            game::GameManager::SetTutorialDone(true);
            game::GameManager::SetFirstMistakeDone(true);
            engine::Prefs::Close();
        }
    }
    Outcome Run(const char* folder, const std::string& script) {
        const fs::path file = dir / ("run" + std::to_string(++runs) + ".txt");
        std::ofstream(file) << script;
        std::vector<std::string> args = server.SetArgs();
        for (const std::string& a :
             {std::string("--headless"), std::string("--data-dir"), (dir / folder).string(),
              std::string("--script"), file.string()}) {
            args.push_back(a);
        }
        return RunNinefold(args);
    }

    testing_support::DevServer server;
    testing_support::TempDir dir;
    int runs = 0;
};

TEST_F(SocialApp, ALoginThroughTheSheetShowsThePictureFromTheServerAndTheNextStartKeepsIt) {
    const Outcome first = Run("first", R"(wait 2.25
tap ButtonEasy
wait 1
tap ButtonSettings
expect-visible FacebookAccount
expect-visible ButtonFacebookLogin
expect-hidden ImageAvatar
tap ButtonFacebookLogin
wait 1
expect-visible FacebookLoginSheet
expect-text LabelFacebookSheetAccount Robin Example
tap ButtonFacebookContinue
wait 1
expect-hidden FacebookLoginSheet
expect-visible ImageAvatar
expect-hidden ButtonFacebookLogin
expect-text LabelFacebookName Robin Example
expect-pref facebook_logins_count 1
expect-pref fb_uid 100000000004242
expect-pref Hints 4
)");
    ASSERT_EQ(first.exitCode, 0) << first.output;
    const std::vector<testing_support::RecordedRequest> asked = server.Requests(kPicturePath);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].Query("width"), "100");
    EXPECT_EQ(asked[0].Query("height"), "100");
    EXPECT_EQ(asked[0].status, 200);
    engine::Result<engine::RgbaImage> avatar =
        engine::DecodeImage(ReadFile(dir / "first" / "avatar.pic"));
    ASSERT_TRUE(avatar.ok()) << avatar.error();
    EXPECT_EQ(avatar->width, 100);
    EXPECT_FALSE(fs::exists(dir / "first" / "avatar.pic.tmp"));

    // The saved avatar and id stand for the login: nothing is asked again, nothing granted.
    const Outcome second = Run("first", R"(wait 2.25
tap ButtonSettings
expect-visible ImageAvatar
expect-hidden ButtonFacebookLogin
expect-text LabelFacebookName Robin Example
expect-pref facebook_logins_count 1
expect-pref Hints 4
)");
    ASSERT_EQ(second.exitCode, 0) << second.output;
    EXPECT_EQ(server.Requests(kPicturePath).size(), 1u);
}

// The stats sender is still a stand-in that only logs, so the report reaches the log and no
// request the server; once it sends, the request with type=fb_login shows up instead.
TEST_F(SocialApp, TheLoginLinkUnderTheDifficultiesCountsAndReportsItsLogin) {
    const Outcome run = Run("second", R"(wait 2.25
expect-visible TarnFacebookLoginButton
tap TarnFacebookLoginButton
wait 1
expect-visible FacebookLoginSheet
tap ButtonFacebookContinue
wait 1
expect-hidden TarnFacebookLoginButton
expect-pref facebook_logins_count 1
)");
    ASSERT_EQ(run.exitCode, 0) << run.output;
    bool requested = false;
    for (const testing_support::RecordedRequest& r : server.Requests("/games/progress"))
        requested |= r.Query("type") == "fb_login";
    const bool logged =
        ReadFile(dir / "second" / "ninefold.log").find("type=fb_login") != std::string::npos;
    EXPECT_TRUE(requested || logged) << run.output;
    EXPECT_TRUE(server.Requests(kPicturePath).empty()) << "the link fetches no picture";
}

}  // namespace
