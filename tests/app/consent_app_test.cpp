// The consent question through the real binary and the dev server: asked once where it applies,
// answered and stored, never asked where it does not.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "engine/platform/Prefs.h"
#include "tests/app/RunBinary.h"
#include "tests/support/DevServer.h"
#include "tests/support/TempDir.h"

namespace {

// The exact path the tests look up in the server's record of requests. Counting the requests for
// it shows whether a run downloaded the panel's texts or did without them.
constexpr const char* kDocumentPath = "/gdpr_consent_games_2/gdpr_game_data_qvx.json";
constexpr const char* kConsentKeys[] = {"_isConsentSaved", "_isAdsEnabledLastTime",
                                        "_isAnalyticsEnabledLastTime"};

class ConsentApp : public ::testing::Test {
  protected:
    // Each text served is worded so that the script can recognise it on the panel. The link text
    // sits in a raw string, so its \r\n reach the server as JSON escapes and become line breaks
    // only when the JSON is parsed.
    void SetUp() override {
        const engine::Status started = server.Start();
        ASSERT_TRUE(started.ok()) << started.error();
        ASSERT_TRUE(server
                        .SetDocument(R"({"data": [
                {"name": "main_text", "text": "Served by the dev server."},
                {"name": "analytics_text", "text": "Analytics partners, served."},
                {"name": "ads_text", "text": "Ad partners, served."},
                {"name": "links_to_partners",
                 "text": "Our partners:\r\nhttps://a.example/privacy\r\n\r\nhttps://b.example/privacy"}
            ]})")
                        .ok());
    }

    // Runs the game headless on `data` with the consent state given, every endpoint on the
    // dev server, and `script` as its input.
    Outcome Run(const std::string& state, const std::string& script) {
        // The counter gives each run its own script file, while the data folder stays the same.
        // That shared folder lets a second run find what the first one stored.
        const std::string file = (dir / ("run" + std::to_string(++runs) + ".txt")).string();
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before the binary reads it.
        std::ofstream(file) << script;
        std::vector<std::string> args = server.SetArgs();
        for (const std::string& a :
             {std::string("--headless"), std::string("--data-dir"), (dir / "data").string(),
              std::string("--set"), "sdk.mediation.consent_dialog_state=" + state,
              std::string("--set"), std::string("device.network_reachability=wifi"),
              std::string("--script"), file}) {
            args.push_back(a);
        }
        return RunNinefold(args);
    }

    // Which of the three stored answers exist after the runs.
    std::vector<std::string> StoredKeys() {
        std::vector<std::string> keys;
        // A store that cannot be opened yields one entry instead of an empty list. Otherwise a run
        // that left no store would pass the check that no answer was stored.
        if (!engine::Prefs::Open(dir / "data" / "prefs.sqlite").ok()) return {"<no store>"};
        for (const char* key : kConsentKeys) {
            if (engine::Prefs::HasKey(key)) keys.emplace_back(key);
        }
        engine::Prefs::Close();
        return keys;
    }

    testing_support::DevServer server;
    testing_support::TempDir dir;
    int runs = 0;
};

TEST_F(ConsentApp, WhereItAppliesTheDownloadedPanelAsksOnceAndTheAnswerIsKept) {
    // The link text has four lines, the third of them empty, so rows 0 to 3 are shown and row 4 is
    // hidden. Only the analytics toggle is tapped before accepting, which is why analytics is
    // stored as 0 and ads as 1.
    const Outcome first = Run("applies", R"(wait 3
expect-visible GDPRPanel
expect-text LabelGDPRMain Served by the dev server.
expect-text LabelGDPRAnalytics Analytics partners, served.
expect-text GdprLinkRow0 Our partners:
expect-text GdprLinkRow1 https://a.example/privacy
expect-visible GdprLinkRow2
expect-text GdprLinkRow3 https://b.example/privacy
expect-hidden GdprLinkRow4
tap ToggleGDPRAnalytics
tap ButtonGDPRAccept
wait 1
expect-hidden GDPRPanel
expect-pref _isConsentSaved 1
expect-pref _isAdsEnabledLastTime 1
expect-pref _isAnalyticsEnabledLastTime 0
)");
    ASSERT_EQ(first.exitCode, 0) << first.output;
    EXPECT_EQ(server.Requests(kDocumentPath).size(), 1u);

    const Outcome second = Run("applies", "wait 3\nexpect-hidden GDPRPanel\n");
    EXPECT_EQ(second.exitCode, 0) << second.output;
    EXPECT_EQ(server.Requests(kDocumentPath).size(), 1u) << "a stored answer needs no document";
    EXPECT_EQ(StoredKeys().size(), 3u);
}

TEST_F(ConsentApp, WhereItDoesNotApplyNothingIsAskedOrStored) {
    // The wait matches the one in the other test, where the panel is up after 3 seconds, so a
    // hidden panel here is not just one that has yet to open.
    const Outcome run = Run("not_applies", "wait 3\nexpect-hidden GDPRPanel\n");
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_TRUE(server.Requests(kDocumentPath).empty());
    EXPECT_TRUE(StoredKeys().empty());
}

}  // namespace
