// The mediation SDK stand-in (latency, the consent-dialog state, offline) and the ad
// manager's start of it.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "ads/AdNetworksManager.h"
#include "engine/core/Engine.h"
#include "engine/platform/Log.h"
#include "engine/platform/Settings.h"
#include "sdk/mediation/MediationSdk.h"

namespace {

using sdk::mediation::ConsentDialogState;
using sdk::mediation::MediationSdk;
using sdk::mediation::SdkConfiguration;
using sdk::mediation::TestController;

class MediationTest : public ::testing::Test {
  protected:
    void SetUp() override {
        TestController::Reset();
        engine::log::SetQuiet(true);
    }
    void TearDown() override {
        TestController::Reset();
        engine::Settings::Reset();
        engine::log::SetQuiet(false);
    }
    // Has to run before the SDK or the manager is started, since both work from these settings.
    // The key is 86 equal letters, so a test can rebuild it to compare it or to search the log for
    // it.
    static void Configure(const std::string& state, const std::string& reachability,
                          double initSeconds) {
        engine::Settings::LoadJson(
            {{"device", {{"network_reachability", reachability}}},
             {"sdk",
              {{"mediation", {{"init_seconds", initSeconds}, {"consent_dialog_state", state}}}}},
             {"ads", {{"max_sdk_key", std::string(86, 'k')}}}});
    }

    engine::Engine engine;
};

TEST_F(MediationTest, InitialisationTakesItsLatencyThenReportsTheStateOnTheMainThread) {
    struct Case {
        std::string state;
        std::string reachability;
        ConsentDialogState reported;
        bool complains;
    };
    const std::vector<Case> cases = {
        {"not_applies", "wifi", ConsentDialogState::DoesNotApply, false},
        {"applies", "carrier", ConsentDialogState::Applies, false},
        {"unknown", "wifi", ConsentDialogState::Unknown, false},
        {"sometimes", "wifi", ConsentDialogState::Unknown, true},
        // The service cannot be asked offline.
        {"applies", "none", ConsentDialogState::Unknown, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.state + " / " + c.reachability);
        // The engine and its clock go on from case to case. The reset makes the SDK uninitialised
        // again; without it the check at 1.9 s would find it still up from the case before.
        TestController::Reset();
        Configure(c.state, c.reachability, 2.0);
        std::vector<ConsentDialogState> delivered;
        std::vector<std::thread::id> threads;
        MediationSdk::OnSdkInitialized().Add([&](const SdkConfiguration& configuration) {
            delivered.push_back(configuration.consentDialogState);
            threads.push_back(std::this_thread::get_id());
        });
        engine::log::Capture log;
        MediationSdk::InitializeSdk();
        // The two steps bracket the 2.0 s latency: nothing may have come at 1.9 s and everything
        // must be there at 2.1 s, which leaves 0.1 s on either side for frame rounding.
        engine.StepSeconds(1.9);
        EXPECT_FALSE(MediationSdk::IsInitialized());
        EXPECT_TRUE(delivered.empty());
        engine.StepSeconds(0.2);
        EXPECT_TRUE(MediationSdk::IsInitialized());
        // Comparing whole vectors also proves there was exactly one delivery: a second would make
        // the list longer even if its state were right.
        EXPECT_EQ(delivered, std::vector<ConsentDialogState>{c.reported});
        EXPECT_EQ(threads, std::vector<std::thread::id>{std::this_thread::get_id()});
        // Three cases report Unknown, but the complaint belongs to "sometimes" alone: "unknown" is
        // a proper setting, and being offline is no mistake in the settings.
        EXPECT_EQ(log.Contains("error: MediationSdk: sdk.mediation.consent_dialog_state '" +
                               c.state + "'"),
                  c.complains);
    }
}

TEST_F(MediationTest, AskedTwiceItInitialisesOnceAndOnceDoneItDeliversAgain) {
    Configure("applies", "wifi", 0.5);
    int delivered = 0;
    MediationSdk::OnSdkInitialized().Add([&](const SdkConfiguration&) { ++delivered; });
    MediationSdk::InitializeSdk();
    // Half of the 0.5 s latency has passed, so the second request falls into the running one. If
    // it began a start of its own, that would deliver at about 0.75 s, well before the count is
    // read at 1.25 s.
    engine.StepSeconds(0.25);
    MediationSdk::InitializeSdk();
    engine.StepSeconds(1.0);
    EXPECT_EQ(delivered, 1);

    // A component that subscribes late still hears the configuration.
    MediationSdk::InitializeSdk();
    EXPECT_EQ(delivered, 1) << "never within the call";
    engine.StepFrames(1);
    EXPECT_EQ(delivered, 2);
    EXPECT_EQ(MediationSdk::configuration().consentDialogState, ConsentDialogState::Applies);

    // Held, it never reports: the case of an SDK that does not come up.
    TestController::Reset();
    // The reset has to come first, because an initialised SDK answers the next call with another
    // delivery. The 30 s are sixty times the configured latency.
    TestController::HoldInitialization(true);
    MediationSdk::InitializeSdk();
    engine.StepSeconds(30.0);
    EXPECT_FALSE(MediationSdk::IsInitialized());
}

TEST_F(MediationTest, TheAdManagerStartsTheSdkWithTheKeyThreeFramesLater) {
    Configure("applies", "wifi", 0.5);
    ads::AdNetworksManager& manager = *ads::AdNetworksManager::instance();
    // Cleared first, so that the true found after the third frame must have been set by the start
    // itself.
    manager.isWaitInit = false;
    engine::log::Capture log;
    manager.InitializeMaxSdk();
    engine.StepFrames(2);
    EXPECT_FALSE(log.Contains("INIT 1"));
    EXPECT_EQ(TestController::initializeCalls(), 0);
    engine.StepFrames(1);
    EXPECT_TRUE(manager.isWaitInit);
    EXPECT_EQ(TestController::initializeCalls(), 1);
    EXPECT_EQ(TestController::sdkKey(), std::string(86, 'k'));
    EXPECT_FALSE(log.Contains("MAX Sdk INITED"));

    engine.StepSeconds(1.0);
    EXPECT_EQ(manager._maxConf.consentDialogState, ConsentDialogState::Applies);
    std::vector<std::string> lines;
    // The search is case-sensitive. "MAX Sdk INITED" passes through its "INIT", while "init
    // without UserId" has it in small letters and passes through "UserId".
    for (const std::string& line : log.lines()) {
        // The SDK start's own lines; the units' initialisation retries meanwhile.
        if (line.find("INIT") != std::string::npos || line.find("UserId") != std::string::npos)
            lines.push_back(line);
    }
    EXPECT_EQ(lines, (std::vector<std::string>{
                         "### [ADS]: INIT 1", "###AdNetworks init without UserId",
                         "### [ADS]: INIT max init sdk", "### [ADS]: MAX Sdk INITED"}));
    // Goes through the whole log and not the filtered lines, so a key written by any other part of
    // the start is found as well.
    for (const std::string& line : log.lines()) {
        EXPECT_EQ(line.find(std::string(86, 'k')), std::string::npos) << "the key is logged";
    }
}

}  // namespace
