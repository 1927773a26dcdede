#pragma once

#include <string>
#include <vector>

// Stand-in for the engine vendor's analytics service: its on/off switch and the switch of
// the device statistics it collects. Both start on, as the vendor ships them.
namespace sdk::engine_analytics {

class EngineAnalytics {
  public:
    static bool enabled();
    static void SetEnabled(bool on);
    static bool deviceStatsEnabled();
    static void SetDeviceStatsEnabled(bool on);

    // Every switch made since start or the last reset, in order: "enabled=on",
    // "deviceStats=off", ... (tests read the order).
    static std::vector<std::string> history();
    // Both switches on, the history empty.
    static void ResetForTests();
};

}  // namespace sdk::engine_analytics
