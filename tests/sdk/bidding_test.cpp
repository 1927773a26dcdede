// The bidding SDK stand-in under the simulated clock: answers after the latency, failures from
// the settings, the network and the test's script, requests destroyed or dropped on the way,
// and the list of requests made.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/platform/Log.h"
#include "engine/platform/Settings.h"
#include "sdk/bidding/BiddingSdk.h"
#include "tests/support/ShippedSettings.h"

namespace {

using sdk::bidding::BannerBidRequest;
using sdk::bidding::BiddingSdk;
using sdk::bidding::BidError;
using sdk::bidding::BidRequest;
using sdk::bidding::BidResponse;
using sdk::bidding::TestController;
using sdk::bidding::VideoBidRequest;

// The log test at the end looks for the last four characters of this id and of the banner slot
// ("...5f36" and "...a7c4"), so changing either id means changing those strings too.
constexpr const char* kAppId = "app-7d41c0b2e9a85f36";
constexpr const char* kBannerSlot = "slot-banner-3e91a7c4";
constexpr const char* kVideoSlot = "slot-video-b82f60d1";

// What one request heard: "ok <payload>" or "fail <code> <message>", in order.
struct Heard {
    std::vector<std::string> answers;
    // Both handlers keep a pointer to this object, so a Heard has to outlive whatever answer its
    // request may still get. One Heard may listen to several requests; their answers then share
    // one list, in order of arrival.
    void Listen(BidRequest& request) {
        request.SetSuccessHandler(
            [this](const BidResponse& response) { answers.push_back("ok " + response.payload()); });
        request.SetFailureHandler([this](const BidError& error) {
            answers.push_back("fail " + std::to_string(error.code()) + " " + error.message());
        });
    }
};

class BiddingTest : public ::testing::Test {
  protected:
    void SetUp() override {
        engine::log::SetQuiet(true);
        Arrange();
    }
    // The controller, the settings and the log's quiet flag are reached through static calls, so
    // what a test leaves in them would carry over into the next one.
    void TearDown() override {
        TestController::Reset();
        engine_.world().Clear();
        engine::Settings::Reset();
        engine::log::SetQuiet(false);
    }
    // Shipped settings; the SDK initialised for the mediation, as the game sets it up.
    void Arrange() {
        // Reset also undoes Initialize, so it has to come before it. The table test relies on this
        // too: it calls Reset alone to get an SDK that was never initialised.
        TestController::Reset();
        // A failed ASSERT returns from Arrange only. From SetUp that still skips the test body,
        // but the table test's loop would go on with its row.
        ASSERT_TRUE(testing_support::LoadShippedSettings());
        BiddingSdk::Initialize(kAppId);
        BiddingSdk::SetMediationNetwork("max");
    }
    void Wait(double seconds) { engine_.StepSeconds(seconds); }

    engine::Engine engine_;
};

TEST_F(BiddingTest, ABidArrivesAfterTheLatencyAndTheRequestIsListed) {
    BiddingSdk::EnableTesting(true);
    BiddingSdk::EnableLogging(true);
    EXPECT_TRUE(BiddingSdk::IsTestMode());
    EXPECT_EQ(TestController::mediationNetwork(), "max");
    EXPECT_TRUE(TestController::isLoggingEnabled());

    auto banner = std::make_shared<BannerBidRequest>(320, 50, kBannerSlot);
    auto video = std::make_shared<VideoBidRequest>(320, 480, kVideoSlot);
    Heard bannerHeard, videoHeard;
    bannerHeard.Listen(*banner);
    videoHeard.Listen(*video);
    banner->LoadAd();
    video->LoadAd();
    // The second load adds to the request's load count, 2 at the end, but not to its answers.
    video->LoadAd();  // still waiting: answered once
    // The two waits bracket the shipped latency: nothing has come after 0.25 s, both answers are
    // there after 0.35 s.
    Wait(0.25);
    EXPECT_TRUE(bannerHeard.answers.empty());
    Wait(0.1);
    ASSERT_EQ(bannerHeard.answers.size(), 1u);
    ASSERT_EQ(videoHeard.answers.size(), 1u);
    // rfind with position 0 can match only at the very start, so a result of 0 means "begins
    // with".
    EXPECT_EQ(bannerHeard.answers[0].rfind("ok ", 0), 0u) << bannerHeard.answers[0];
    EXPECT_NE(bannerHeard.answers[0], videoHeard.answers[0]) << "each bid is its own";

    // The list holds one entry per request, in the order of their first loads here, however often
    // each was loaded.
    const auto requests = TestController::requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].kind, BidRequest::Kind::Banner);
    EXPECT_EQ(requests[0].width, 320);
    EXPECT_EQ(requests[0].height, 50);
    EXPECT_EQ(requests[0].slotId, kBannerSlot);
    EXPECT_EQ(requests[0].loads, 1);
    EXPECT_EQ(requests[1].kind, BidRequest::Kind::Video);
    EXPECT_EQ(requests[1].width, 320);
    EXPECT_EQ(requests[1].height, 480);
    EXPECT_EQ(requests[1].slotId, kVideoSlot);
    EXPECT_EQ(requests[1].loads, 2);
}

TEST_F(BiddingTest, FailuresComeFromTheSettingsTheNetworkAndTheScript) {
    struct Case {
        const char* name;
        std::vector<const char*> settings;
        std::optional<int> scriptedFailure;  // a code; the message is "scripted"
        bool initialised;
        // The length counts as well: it is the exact number of answers expected, so an empty list
        // means that none may have arrived.
        std::vector<std::string> prefixes;  // of the answers to three loads, in order
    };
    const Case cases[] = {
        {"shipped settings", {}, std::nullopt, true, {"ok ", "ok ", "ok "}},
        {"two failures from the settings",
         {"sdk.bidding.fails=2"},
         std::nullopt,
         true,
         {"fail 204 No bid", "fail 204 No bid", "ok "}},
        {"offline",
         {"device.network_reachability=none"},
         std::nullopt,
         true,
         {"fail -1009 ", "fail -1009 ", "fail -1009 "}},
        {"scripted once", {}, 503, true, {"fail 503 scripted", "ok ", "ok "}},
        {"never initialised", {}, std::nullopt, false, {"fail -1 ", "fail -1 ", "fail -1 "}},
        {"a longer latency", {"sdk.bidding.latency_seconds=2"}, std::nullopt, true, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each row starts afresh, so overrides and scripted failures of the row before don't reach
        // it.
        Arrange();
        if (!c.initialised) TestController::Reset();
        // The overrides go on top of the shipped settings, so they have to follow Arrange, which
        // loads those.
        for (const char* line : c.settings) ASSERT_TRUE(engine::Settings::Override(line));
        // A scripted failure is used up by one load: the row expects 503 once and then two bids.
        if (c.scriptedFailure) TestController::ScriptFailure(*c.scriptedFailure, "scripted");
        Heard heard;
        for (int i = 0; i < 3; ++i) {
            auto request = std::make_shared<VideoBidRequest>(320, 480, kVideoSlot);
            heard.Listen(*request);
            request->LoadAd();
            // 0.35 s is enough for a shipped-latency answer to arrive before the next load. With
            // the latency of 2 s, the three loads start at 0, 0.35 and 0.7 s and the check comes
            // at 1.05 s, before the first answer is due.
            Wait(0.35);
        }
        ASSERT_EQ(heard.answers.size(), c.prefixes.size());
        for (std::size_t i = 0; i < c.prefixes.size(); ++i) {
            EXPECT_EQ(heard.answers[i].rfind(c.prefixes[i], 0), 0u) << heard.answers[i];
        }
    }
}

TEST_F(BiddingTest, AScriptedBidDeliversItsPayload) {
    TestController::ScriptSuccess("payload-from-the-test");
    auto request = std::make_shared<BannerBidRequest>(320, 50, kBannerSlot);
    Heard heard;
    heard.Listen(*request);
    request->LoadAd();
    // Answers what is pending without moving the clock and returns how many requests that were.
    EXPECT_EQ(TestController::CompletePendingNow(), 1);
    EXPECT_EQ(heard.answers, std::vector<std::string>{"ok payload-from-the-test"});
}

TEST_F(BiddingTest, ADestroyedRequestHearsNothingAndLoadsNothing) {
    auto request = std::make_shared<BannerBidRequest>(320, 50, kBannerSlot);
    Heard heard;
    heard.Listen(*request);
    request->LoadAd();
    // Destroyed while the answer is still due. The load after it must not revive the request, and
    // both waits of 0.5 s are longer than the latency.
    request->DestroyFetchManager();
    Wait(0.5);
    request->LoadAd();
    Wait(0.5);
    EXPECT_TRUE(heard.answers.empty());
    // A destroyed request stays in the list, marked as such, but no longer counts as pending.
    ASSERT_EQ(TestController::requests().size(), 1u);
    EXPECT_TRUE(TestController::requests()[0].destroyed);
    EXPECT_EQ(TestController::CompletePendingNow(), 0);
}

// The test's only shared pointer goes at the end of the inner block, before the latency has
// passed, so the answer may not depend on the caller holding on to the request. The Heard is
// declared outside the block because the late answer still writes to it.
TEST_F(BiddingTest, ARequestLetGoOfStillGetsItsAnswer) {
    Heard heard;
    {
        auto request = std::make_shared<VideoBidRequest>(320, 480, kVideoSlot);
        heard.Listen(*request);
        request->LoadAd();
    }
    Wait(0.35);
    ASSERT_EQ(heard.answers.size(), 1u);
    EXPECT_EQ(heard.answers[0].rfind("ok ", 0), 0u);
}

TEST_F(BiddingTest, ARequestNotOwnedBySharedPointerIsRefusedWithALine) {
    engine::log::Capture log;
    // An object on the stack has no shared pointer owning it. LoadAd then starts nothing and logs
    // a line that names std::make_shared.
    VideoBidRequest request(320, 480, kVideoSlot);
    Heard heard;
    heard.Listen(request);
    request.LoadAd();
    Wait(0.5);
    EXPECT_TRUE(heard.answers.empty());
    EXPECT_TRUE(log.Contains("std::make_shared"));
}

TEST_F(BiddingTest, NoAppOrSlotIdReachesTheLogInFull) {
    // The capture starts before a second Initialize, since the one in SetUp ran too early for its
    // lines to be checked.
    engine::log::Capture log;
    TestController::Reset();
    BiddingSdk::Initialize(kAppId);
    BiddingSdk::EnableLogging(true);
    BiddingSdk::EnableTesting(true);
    // The first load fails and the second gets a bid, so the lines of both outcomes are searched
    // for ids.
    TestController::SetFails(1);
    for (int i = 0; i < 2; ++i) {
        auto request = std::make_shared<BannerBidRequest>(320, 50, kBannerSlot);
        request->SetFailureHandler([](const BidError&) {});
        request->SetSuccessHandler([](const BidResponse&) {});
        request->LoadAd();
        Wait(0.35);
        // Destroying the request and loading it once more brings the lines of those paths into the
        // log too.
        request->DestroyFetchManager();
        request->LoadAd();
    }
    // Without a minimum of lines, the searches below would also pass on an empty log.
    ASSERT_GT(log.lines().size(), 5u);
    for (const std::string& line : log.lines()) {
        EXPECT_EQ(line.find(kAppId), std::string::npos) << line;
        EXPECT_EQ(line.find(kBannerSlot), std::string::npos) << line;
    }
    EXPECT_TRUE(log.Contains("...5f36"));
    EXPECT_TRUE(log.Contains("...a7c4"));
}

}  // namespace
