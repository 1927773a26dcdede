#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/platform/Result.h"

// Stand-in for the platform's package manager: which other apps are installed on the device
// (the setting device.installed_packages) and starting one of them.
namespace sdk::packages {

// What starts an installed app.
struct LaunchIntent {
    std::string package;
};

class PackageManager {
  public:
    // The launch intent of an installed package; none when it is not installed. A text that
    // is not a package name (dot-separated names of letters, digits and '_', each starting
    // with a letter) is an error value, as the platform's query refuses it.
    static engine::Result<std::optional<LaunchIntent>> GetLaunchIntentForPackage(
        std::string_view package);
    // Starts the app. Nothing runs beside the game here: the launch is logged and recorded.
    static engine::Status StartActivity(const LaunchIntent& intent);
    static bool IsPackageName(std::string_view text);
};

// Scripts the device's packages in tests.
class TestController {
  public:
    // Back to the setting, no launches recorded, launches succeed.
    static void Reset();
    // Overrides device.installed_packages.
    static void SetInstalled(std::vector<std::string> packages);
    // While set, StartActivity fails (the app refused to start).
    static void FailLaunches(bool fail);
    // The packages started, oldest first.
    static std::vector<std::string> launched();
};

}  // namespace sdk::packages
