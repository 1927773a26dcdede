#pragma once

#include "engine/platform/Application.h"
#include "engine/platform/Http.h"
#include "engine/platform/PlatformPlugins.h"
#include "sdk/engine_analytics/EngineAnalytics.h"
#include "sdk/facebook/FacebookTestController.h"
#include "sdk/firebase/TestController.h"
#include "sdk/gaid/GaidPlugin.h"
#include "sdk/mediation/MediationAds.h"
#include "sdk/mediation/MediationSdk.h"
#include "services/engagement/MobileNativePopupsController.h"
#include "services/telemetry/GAIDGetter.h"

namespace testing_support {

// What lives for a whole process and so outlasts a game scene: the stand-ins' test
// controllers, the services' process-wide flags, the HTTP client and a quit request. A test
// that starts the scene again over the same data calls this after clearing the world, so the
// next start meets what a new process would.
inline void ResetForNextStart() {
    services::MobileNativePopupsController::SetIsShowingNow(false);
    sdk::firebase::TestController::Reset();
    sdk::facebook::FacebookTestController::Reset();
    sdk::mediation::TestController::Reset();
    sdk::mediation::AdsTestController::Reset();
    sdk::engine_analytics::EngineAnalytics::ResetForTests();
    services::GAIDGetter::ResetForTests();
    sdk::gaid::TestController::Reset();
    engine::PlatformPlugins::ResetForTests();
    engine::Http::Shutdown();
    engine::Application::ResetQuit();
}

}  // namespace testing_support
