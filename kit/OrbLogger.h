#pragma once

#include <string_view>

namespace kit {

// The kit logger's switches, a packaged resource under "OrbLoggerSettings" (JSON with
// "isLog" and "isLogSensitiveData"). Exactly one such asset must exist; without it every
// flag reads false.
struct OrbLoggerSettings {
    bool isLog = false;
    bool isLogSensitiveData = false;

    static const OrbLoggerSettings* instance();
    static bool IsLog();
    static bool IsLogSensitiveData();

    // Forgets the loaded asset, so the next read loads it again (tests).
    static void Reset();
};

// The kit's switchable diagnostic log. Lines go to the platform log prefixed "###", and
// "[!]" for sensitive ones, which are written only when the settings allow them.
class OrbLogger {
  public:
    static void Log(std::string_view msg, bool isSensitiveData = false, bool isForced = false);
};

class OrbDebug {
  public:
    static void Log(std::string_view msg) { OrbLogger::Log(msg, false, false); }
};

}  // namespace kit
