#pragma once

#include <string>

namespace sdk::firebase {

// The crash-reporting service: ready once a dependency check has answered Available; the
// messages it records are kept in memory (TestController::CrashLog). Safe from any thread.
class Crashlytics {
  public:
    static bool IsReady();
    static void Log(std::string message);
};

}  // namespace sdk::firebase
