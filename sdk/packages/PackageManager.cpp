/*
 * Answers which packages are installed and records launches, without starting anything. One
 * process-wide state sits behind both classes: the test controller writes the overrides, and the
 * package manager consults them on each call, falling back to the device setting. A caller
 * normally asks for a launch intent first and passes it to StartActivity, which does not look at
 * the installed list itself.
 */
#include "sdk/packages/PackageManager.h"

#include <algorithm>
#include <utility>

#include "engine/platform/Log.h"
#include "engine/platform/Settings.h"

namespace sdk::packages {
namespace {

struct PackagesState {
    // Unset means the setting decides; a set but empty list means a device with no packages.
    std::optional<std::vector<std::string>> scriptedInstalled;
    bool failLaunches = false;
    std::vector<std::string> launched;
};

PackagesState& State() {
    static PackagesState state;
    return state;
}

std::vector<std::string> Installed() {
    const PackagesState& s = State();
    if (s.scriptedInstalled) return *s.scriptedInstalled;
    return engine::Settings::GetStringList("device.installed_packages");
}

bool Letter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

}  // namespace

// One pass with a flag that is true wherever a segment's first letter is due. "a.b_1" passes;
// "a..b" fails at the second dot, and "a.1" at the digit. "a." gets through the loop but leaves
// the flag set, so the final test refuses it.
bool PackageManager::IsPackageName(std::string_view text) {
    bool segmentStart = true;
    for (char c : text) {
        if (segmentStart) {
            if (!Letter(c)) return false;
            segmentStart = false;
        } else if (c == '.') {
            segmentStart = true;
        } else if (!Letter(c) && !(c >= '0' && c <= '9') && c != '_') {
            return false;
        }
    }
    return !text.empty() && !segmentStart;
}

engine::Result<std::optional<LaunchIntent>> PackageManager::GetLaunchIntentForPackage(
    std::string_view package) {
    if (!IsPackageName(package)) {
        return engine::Error{"PackageManager: '" + std::string(package) +
                             "' is not a package name"};
    }
    const std::vector<std::string> installed = Installed();
    if (std::find(installed.begin(), installed.end(), package) == installed.end()) {
        // Not installed is a successful result holding no intent, distinct from the error for a
        // malformed name.
        return std::optional<LaunchIntent>{};
    }
    return std::optional<LaunchIntent>{LaunchIntent{std::string(package)}};
}

engine::Status PackageManager::StartActivity(const LaunchIntent& intent) {
    PackagesState& s = State();
    // Checked before logging and recording, so a refused launch never appears in launched().
    if (s.failLaunches)
        return engine::Error{"PackageManager: " + intent.package + " did not start"};
    engine::Log("PackageManager: starting " + intent.package);
    s.launched.push_back(intent.package);
    return engine::Status::Ok();
}

void TestController::Reset() {
    State() = PackagesState{};
}

void TestController::SetInstalled(std::vector<std::string> packages) {
    State().scriptedInstalled = std::move(packages);
}

void TestController::FailLaunches(bool fail) {
    State().failLaunches = fail;
}

std::vector<std::string> TestController::launched() {
    return State().launched;
}

}  // namespace sdk::packages
