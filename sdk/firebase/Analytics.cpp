/*
 * Turns events into JSON lines and appends them to a file in the data folder. LogEvent checks the
 * switch, builds the line through EventLine, then takes the file lock for the append alone. The
 * switch is atomic, so it needs no lock.
 */
#include "sdk/firebase/Analytics.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <mutex>

#include <nlohmann/json.hpp>

#include "engine/platform/Application.h"
#include "engine/platform/DateTime.h"
#include "engine/platform/Log.h"

namespace sdk::firebase {
namespace {

std::atomic<bool> g_enabled{true};
std::mutex g_fileLock;  // one line at a time

// "2024-05-01T12:30:05.250Z"
std::string IsoUtc(std::int64_t ticks) {
    const engine::DateTime t{ticks, engine::DateTime::Kind::Utc};
    // Ticks left over after whole seconds, at 10'000 per millisecond: 2'500'000 left over gives
    // 250.
    const int millis = static_cast<int>((ticks % engine::DateTime::kTicksPerSecond) / 10'000);
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", t.Year(), t.Month(),
                  t.Day(), t.Hour(), t.Minute(), t.Second(), millis);
    return text;
}

}  // namespace

std::string Analytics::EventLine(std::string_view name, const std::vector<Parameter>& parameters,
                                 std::int64_t utcTicks) {
    nlohmann::ordered_json params = nlohmann::ordered_json::object();
    for (const Parameter& p : parameters) {
        // A repeated name overwrites the earlier value but keeps its first position.
        std::visit([&](const auto& value) { params[p.name] = value; }, p.value);
    }
    nlohmann::ordered_json line = {
        {"name", std::string(name)}, {"parameters", std::move(params)}, {"time", IsoUtc(utcTicks)}};
    // Text that is not UTF-8 is written with replacement characters, never refused.
    return line.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

void Analytics::LogEvent(std::string_view name, const std::vector<Parameter>& parameters) {
    if (!g_enabled) return;
    // The time is taken before the lock, so lines from competing threads may not be in time order.
    const std::string line = EventLine(name, parameters, engine::DateTime::UtcNow().ticks);
    const std::filesystem::path& folder = engine::Application::persistentDataPath();
    if (folder.empty()) {
        engine::LogError("analytics: no data folder; event '" + std::string(name) +
                         "' not recorded");
        return;
    }
    const std::filesystem::path file = folder / "analytics.jsonl";
    std::lock_guard lock(g_fileLock);
    std::ofstream out(file, std::ios::app | std::ios::binary);
    if (out) out << line << '\n';
    // Flushing here brings a failed write to light while the check below can still report it.
    if (out) out.flush();
    if (!out) {
        engine::LogError("analytics: cannot append to " + file.string() + ": " +
                         std::strerror(errno));
    }
}

void Analytics::SetAnalyticsCollectionEnabled(bool enabled) {
    g_enabled = enabled;
}

bool Analytics::IsAnalyticsCollectionEnabled() {
    return g_enabled;
}

}  // namespace sdk::firebase
