#pragma once

#include <string>
#include <string_view>

namespace services {

// Asks the platform about other apps on the device by package name, starts them and opens
// their store pages. Nothing in the VPN check relies on it; it serves lists of known apps.
class AppInstallChecker {
  public:
    // The platform can start the package: it is installed. False when it is not, or when the
    // query fails (a text that is not a package name).
    static bool CheckAppInstallation(std::string_view bundleId);
    // Starts the package when installed and says whether it started. When it is not installed,
    // or did not start, and `isOpenMarket` is set, opens its store page instead.
    static bool Launch(std::string_view bundleId, bool isOpenMarket);
    // Opens the package's page in the store (the app's own with an empty id).
    static void OpenStore(std::string_view bundleId);
    // native_popups.store_url + "/store/apps/details?id=" + the package, escaped.
    static std::string StorePageUrl(std::string_view bundleId);
};

}  // namespace services
