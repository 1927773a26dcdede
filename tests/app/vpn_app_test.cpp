// The VPN check through the real binary and the dev server: the layer at start without a VPN,
// the warning and its retry with a refused VPN, and play with a vouched one.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "engine/platform/Prefs.h"
#include "game/board/GameManager.h"
#include "tests/app/RunBinary.h"
#include "tests/support/DevServer.h"
#include "tests/support/StartupCheck.h"
#include "tests/support/TempDir.h"

namespace {

constexpr const char* kPath = "/c/s";
constexpr const char* kWarning = "In order to play this game you must disable your VPN connection";

class VpnApp : public ::testing::Test {
  protected:
    void SetUp() override {
        const engine::Status started = server.Start();
        ASSERT_TRUE(started.ok()) << started.error();
        std::filesystem::create_directories(dir / "data");
        ASSERT_TRUE(engine::Prefs::Open(dir / "data" / "prefs.sqlite").ok());
        game::GameManager::SetTutorialDone(true);
        game::GameManager::SetFirstMistakeDone(true);
        engine::Prefs::Close();
        for (int i = 0; i < 81; ++i) {
            if (level.blocks[i].canEdit) open.push_back(i);
        }
    }

    // One start of the game on the same data, every endpoint on the dev server.
    Outcome Run(const std::string& script, const std::vector<std::string>& extra = {}) {
        const std::string file = (dir / ("run" + std::to_string(++runs) + ".txt")).string();
        std::ofstream(file) << script;
        std::vector<std::string> args = server.SetArgs();
        for (const std::string& a :
             {std::string("--headless"), std::string("--data-dir"), (dir / "data").string(),
              std::string("--device-id"), std::string("vpn-device"), std::string("--set"),
              std::string("device.network_reachability=wifi"), std::string("--script"), file})
            args.push_back(a);
        args.insert(args.end(), extra.begin(), extra.end());
        return RunNinefold(args);
    }
    std::string Cell(int k) const { return testing_support::CellName(open[k]); }
    std::string Digit(int k, int shift = 0) const {
        return std::to_string((level.blocks[open[k]].andNum + shift - 1) % 9 + 1);
    }

    const std::vector<std::string> withVpn = {"--set", "device.network_interfaces=wlan0,tun0"};
    testing_support::DevServer server;
    testing_support::TempDir dir;
    game::DataGame level = testing_support::ReadLevel("Easy/Level_0.json");
    std::vector<int> open;
    int runs = 0;
};

TEST_F(VpnApp, TheLayerCoversTheStartAndARefusedVpnKeepsItWithAWarning) {
    // No VPN: the layer fades in at start, out after the first check, and play goes on.
    Outcome plain =
        Run("wait 1\nexpect-visible VpnBlockingLayer\nwait 1.25\n"
            "expect-hidden VpnBlockingLayer\ntap ButtonEasy\nwait 1\n"
            "tap " +
            Cell(0) + "\ntap " + Digit(0) +
            "\n"
            "expect-text " +
            Cell(0) + " " + Digit(0) + "\nexpect-pref Mistakes 0\n");
    ASSERT_EQ(plain.exitCode, 0) << plain.output;
    EXPECT_TRUE(server.Requests(kPath).empty()) << "nothing to ask without a VPN";

    // A VPN the server refuses. A tap on the board reaches the layer (which checks again),
    // not the cell; the warning follows, and "Try Again" asks the server again.
    ASSERT_TRUE(server.Configure({{"vpn", {{"default", false}}}}).ok());
    Outcome refused = Run("wait 1\ntap " + Cell(1) + "\ntap " + Digit(1, 1) +
                              "\n"
                              "expect-pref Mistakes 0\nwait 2\n"
                              "expect-visible NativePopup\n"
                              "expect-text LabelNativePopupTitle Warning\n"
                              "expect-text LabelNativePopupMessage " +
                              kWarning +
                              "\n"
                              "expect-text ButtonNativePopup0 Try Again\n"
                              "expect-visible VpnBlockingLayer\n"
                              "tap ButtonNativePopup0\nwait 0.4\nexpect-hidden NativePopup\n"
                              "wait 1.5\nexpect-visible NativePopup\nquit\n",
                          withVpn);
    ASSERT_EQ(refused.exitCode, 0) << refused.output;
    const std::size_t retry = refused.output.find("###VpnCheck: Try again click");
    ASSERT_NE(retry, std::string::npos) << refused.output;
    EXPECT_NE(refused.output.find("###VpnCheck: = Request responce: ", retry), std::string::npos)
        << "the server was asked again after Try Again\n"
        << refused.output;
    // Each tap on the layer checks afresh, dropping a request under way: at least the last
    // tap's and the retry's arrived.
    const std::vector<testing_support::RecordedRequest> asked = server.Requests(kPath);
    ASSERT_GE(asked.size(), 2u) << refused.output;
    for (const auto& request : asked) {
        EXPECT_EQ(request.Header("vd"), "true");
        EXPECT_EQ(request.Query("package"), "com.ninefold.sudoku");
        EXPECT_EQ(request.Query("gaid").value_or("").size(), 36u) << "the id, consent given";
    }

    // The server vouches: the saved game plays on.
    ASSERT_TRUE(server.Configure({{"vpn", {{"default", true}}}}).ok());
    Outcome vouched =
        Run("wait 3\nexpect-hidden VpnBlockingLayer\nexpect-hidden NativePopup\n"
            "expect-text " +
                Cell(0) + " " + Digit(0) +
                "\n"
                "tap " +
                Cell(1) + "\ntap " + Digit(1) +
                "\n"
                "expect-text " +
                Cell(1) + " " + Digit(1) + "\n",
            withVpn);
    ASSERT_EQ(vouched.exitCode, 0) << vouched.output;
    EXPECT_EQ(server.Requests(kPath).size(), asked.size() + 1);
}

// A VPN the server vouches for: play goes on, and the ad units start once the test has passed,
// once, with the player's consent; the banner follows.
TEST_F(VpnApp, AVouchedVpnLetsPlayGoOnAndStartsTheAds) {
    ASSERT_TRUE(server.Configure({{"vpn", {{"default", true}}}}).ok());
    Outcome run = Run(std::string(testing_support::kWaitStartupCheck) +
                          "wait 1\nexpect-hidden VpnBlockingLayer\ntap ButtonEasy\nwait 1\n"
                          "tap " +
                          Cell(0) + "\ntap " + Digit(0) + "\nexpect-text " + Cell(0) + " " +
                          Digit(0) + "\nwait 4\nexpect-visible AdBanner\n",
                      withVpn);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(server.Requests(kPath).size(), 1u);
    const std::size_t passed =
        run.output.find("###AdInit AdNetworksManagerVpnInitializer : Test Passed - INIT NEXT");
    ASSERT_NE(passed, std::string::npos) << run.output;
    const std::size_t started = run.output.find("### [ADS]: INIT Adnetworks...");
    ASSERT_NE(started, std::string::npos) << run.output;
    EXPECT_LT(passed, started) << "no unit starts before the test has passed";
    EXPECT_EQ(run.output.find("### [ADS]: INIT Adnetworks...", started + 1), std::string::npos)
        << "the units start once";
    EXPECT_NE(run.output.find("###AdInit AdNetworksGDPRInitializer : Initalize... 2"),
              std::string::npos);
}

// Dismissing the warning (the back key) quits the game.
TEST_F(VpnApp, DismissingTheWarningQuits) {
    ASSERT_TRUE(server.Configure({{"vpn", {{"default", false}}}}).ok());
    // The last line would fail: reaching it would mean the game did not quit.
    Outcome run =
        Run("wait 3\nexpect-visible NativePopup\nkey escape\nwait 1\n"
            "expect-pref NoSuchKey 1\n",
            withVpn);
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_NE(run.output.find("###VpnCheck: Quit app"), std::string::npos) << run.output;
}

}  // namespace
