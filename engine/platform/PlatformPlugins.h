#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/platform/Result.h"

namespace engine {

// The running app's activity, as the platform's player class holds it in its static field
// "currentActivity": the handle a plug-in needs to reach the system.
struct PluginActivity {
    std::string packageName;
};

// The platform's bridge to plug-ins packaged beside the game: static methods reached by a
// class name and a method name, as the system's own code calls into them. A plug-in registers
// its methods once; a call to a class or method nobody registered is an error value, as the
// bridge reports a missing class. Main thread only.
class PlatformPlugins {
  public:
    using StaticMethod =
        std::function<Status(const PluginActivity* activity, const std::vector<std::string>& args)>;

    // Adds (or replaces) `className`.`method`.
    static void Register(std::string className, std::string method, StaticMethod call);
    // Calls `className`.`method` with the activity and the text arguments.
    static Status CallStatic(std::string_view className, std::string_view method,
                             const PluginActivity* activity, const std::vector<std::string>& args);

    // The player class's "currentActivity"; nullptr while there is none.
    static const PluginActivity* currentActivity();

    // Tests: no activity (a process without a window), or the activity back.
    static void SetActivityForTests(bool present);
    // Tests: forgets every registration and restores the activity.
    static void ResetForTests();
};

}  // namespace engine
