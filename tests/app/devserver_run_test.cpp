// The game run headless against the dev server: what the game requests arrives there, and what
// the server answers is what the game keeps.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "tests/app/RunBinary.h"
#include "tests/support/DevServer.h"
#include "tests/support/TempDir.h"

namespace {

TEST(DevServerRun, TheGameFetchesTheRemoteTextFromTheDevServer) {
    testing_support::DevServer server;
    const engine::Status started = server.Start();
    ASSERT_TRUE(started.ok()) << started.error();
    // The document carries one text and one number, which the script expects as prefs under the
    // same names. The text names its source, so a match shows that it came from this server.
    ASSERT_TRUE(server.SetRemoteText(R"({"ra": "from-devserver", "ii": 7, "other": "x"})").ok());

    testing_support::TempDir dir;
    const std::string script = (dir / "run.txt").string();
    std::ofstream(script) << "wait 2\nexpect-pref ra from-devserver\nexpect-pref ii 7\n";
    // The server's own arguments go first and direct the game to it; the options for a scripted
    // headless run are added after them.
    std::vector<std::string> args = server.SetArgs();
    for (const char* a : {"--headless", "--data-dir"}) args.push_back(a);
    args.push_back((dir / "data").string());
    args.push_back("--script");
    args.push_back(script);
    const Outcome run = RunNinefold(args);
    EXPECT_EQ(run.exitCode, 0) << run.output;

    const std::vector<testing_support::RecordedRequest> fetched =
        server.Requests("/games/sudoku_analytic.txt");
    // The assertion stops the test before the first element is used if the list is empty, and it
    // also catches a repeated request.
    ASSERT_EQ(fetched.size(), 1u) << server.output();
    EXPECT_EQ(fetched[0].method, "GET");
    EXPECT_EQ(fetched[0].status, 200);
    // Comparing with nullopt requires the header to be absent; one sent with an empty value would
    // fail.
    EXPECT_EQ(fetched[0].Header("Cookie"), std::nullopt);
    EXPECT_EQ(fetched[0].Header("Authorization"), std::nullopt) << "nothing about the player";
}

}  // namespace
