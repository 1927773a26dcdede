/*
 * Keeps two on/off switches and the history of their changes in one process-wide record behind a
 * mutex. Both setters go through one helper that writes the flag and its history entry under a
 * single lock, and the getters return copies taken under that lock.
 */
#include "sdk/engine_analytics/EngineAnalytics.h"

#include <mutex>

#include "engine/platform/Log.h"

namespace sdk::engine_analytics {
namespace {

struct Switches {
    std::mutex mutex;
    bool enabled = true;
    bool deviceStats = true;
    std::vector<std::string> history;
};

Switches& State() {
    static Switches switches;
    return switches;
}

void Switch(bool Switches::*field, const char* name, bool on) {
    Switches& s = State();
    {
        // The lock ends with this block, so the log call runs without it. Setting a switch to its
        // current value still adds an entry.
        std::lock_guard lock(s.mutex);
        s.*field = on;
        s.history.push_back(std::string(name) + (on ? "=on" : "=off"));
    }
    engine::Log(std::string("EngineAnalytics: ") + name + (on ? " on" : " off"));
}

}  // namespace

bool EngineAnalytics::enabled() {
    std::lock_guard lock(State().mutex);
    return State().enabled;
}

void EngineAnalytics::SetEnabled(bool on) {
    Switch(&Switches::enabled, "enabled", on);
}

bool EngineAnalytics::deviceStatsEnabled() {
    std::lock_guard lock(State().mutex);
    return State().deviceStats;
}

void EngineAnalytics::SetDeviceStatsEnabled(bool on) {
    Switch(&Switches::deviceStats, "deviceStats", on);
}

std::vector<std::string> EngineAnalytics::history() {
    std::lock_guard lock(State().mutex);
    return State().history;
}

void EngineAnalytics::ResetForTests() {
    Switches& s = State();
    std::lock_guard lock(s.mutex);
    s.enabled = true;
    s.deviceStats = true;
    s.history.clear();
}

}  // namespace sdk::engine_analytics
