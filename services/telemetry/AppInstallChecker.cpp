/*
 * Turns a package name into a launch intent and uses that one query both to tell whether an app is
 * installed and to start it. Platform errors end here as log lines, and callers see false or an
 * absent intent. The store page serves as the fallback when nothing started.
 */
#include "services/telemetry/AppInstallChecker.h"

#include <optional>

#include "engine/platform/Application.h"
#include "engine/platform/Log.h"
#include "sdk/packages/PackageManager.h"
#include "services/engagement/MobileNativePopupsController.h"

namespace services {
namespace {

using sdk::packages::LaunchIntent;
using sdk::packages::PackageManager;

std::optional<LaunchIntent> IntentFor(std::string_view bundleId) {
    engine::Result<std::optional<LaunchIntent>> intent =
        PackageManager::GetLaunchIntentForPackage(bundleId);
    // A failed query is logged. A query that succeeds but holds no intent passes through silently,
    // as the ordinary answer for a package that cannot be started.
    if (!intent) {
        engine::LogError("AppInstallChecker: " + intent.error());
        return std::nullopt;
    }
    return *intent;
}

}  // namespace

bool AppInstallChecker::CheckAppInstallation(std::string_view bundleId) {
    return IntentFor(bundleId).has_value();
}

bool AppInstallChecker::Launch(std::string_view bundleId, bool isOpenMarket) {
    bool started = false;
    if (std::optional<LaunchIntent> intent = IntentFor(bundleId)) {
        engine::Status launched = PackageManager::StartActivity(*intent);
        if (!launched) engine::LogError("AppInstallChecker: " + launched.error());
        started = launched.ok();
    }
    // The result speaks of the app alone: a missing package with isOpenMarket set opens the store
    // and still returns false.
    if (!started && isOpenMarket) OpenStore(bundleId);
    return started;
}

void AppInstallChecker::OpenStore(std::string_view bundleId) {
    if (engine::Status opened = engine::Application::OpenURL(StorePageUrl(bundleId)); !opened) {
        engine::LogError("AppInstallChecker: cannot open the store page: " + opened.error());
    }
}

std::string AppInstallChecker::StorePageUrl(std::string_view bundleId) {
    return MobileNativePopupsController::StorePageFor(
        bundleId.empty() ? engine::Application::identifier() : std::string(bundleId));
}

}  // namespace services
