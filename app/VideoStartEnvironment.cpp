#include "app/VideoStartEnvironment.h"

#include <sys/stat.h>

#include <cstdlib>

namespace app {

VideoStartEnvironment::Variables VideoStartEnvironment::Plan(
    const std::function<std::optional<std::string>(const char*)>& get,
    const std::function<bool(const std::string&)>& isSocket) {
    const auto unset = [&get](const char* name) {
        const std::optional<std::string> value = get(name);
        return !value || value->empty();
    };
    Variables plan;
    // An empty Compose file: the input method opens without parsing the locale's table.
    if (unset("XCOMPOSEFILE")) plan.emplace_back("XCOMPOSEFILE", "/dev/null");
    // The session bus is looked for in DBUS_SESSION_BUS_ADDRESS, then at
    // $XDG_RUNTIME_DIR/bus; failing both, libdbus would fork dbus-launch. "disabled:" is an
    // address no transport answers, so the look-up fails at once instead.
    if (unset("DBUS_SESSION_BUS_ADDRESS")) {
        const std::optional<std::string> runtime = get("XDG_RUNTIME_DIR");
        const bool busSocket = runtime && !runtime->empty() && isSocket(*runtime + "/bus");
        if (!busSocket) plan.emplace_back("DBUS_SESSION_BUS_ADDRESS", "disabled:");
    }
    return plan;
}

VideoStartEnvironment::VideoStartEnvironment() {
    const Variables plan = Plan(
        [](const char* name) -> std::optional<std::string> {
            const char* value = std::getenv(name);
            if (value == nullptr) return std::nullopt;
            return std::string(value);
        },
        [](const std::string& path) {
            struct stat info {};
            return stat(path.c_str(), &info) == 0 && S_ISSOCK(info.st_mode);
        });
    for (const auto& [name, value] : plan) {
        const char* before = std::getenv(name.c_str());
        std::optional<std::string> kept;
        if (before != nullptr) kept = before;  // set but empty
        if (setenv(name.c_str(), value.c_str(), 1) == 0) set_.emplace_back(name, std::move(kept));
    }
}

VideoStartEnvironment::~VideoStartEnvironment() {
    for (const auto& [name, before] : set_) {
        if (before) {
            setenv(name.c_str(), before->c_str(), 1);
        } else {
            unsetenv(name.c_str());
        }
    }
}

}  // namespace app
