/*
 * Decides from a settings asset whether a diagnostic line reaches the platform log. OrbLogger::Log
 * asks for both switches through instance(), which keeps the asset in memory after the first
 * successful load, until Reset.
 */
#include "kit/OrbLogger.h"

#include <optional>
#include <string>
#include <vector>

#include "engine/platform/Json.h"
#include "engine/platform/Log.h"
#include "engine/platform/Resources.h"

namespace kit {

ENGINE_JSON_RECORD(OrbLoggerSettings, isLog, isLogSensitiveData)

namespace {
constexpr std::string_view kResourcePath = "OrbLoggerSettings";
std::optional<OrbLoggerSettings> _instance;  // the asset once found
}  // namespace

void OrbLoggerSettings::Reset() {
    _instance.reset();
}

const OrbLoggerSettings* OrbLoggerSettings::instance() {
    if (_instance) return &*_instance;
    std::vector<OrbLoggerSettings> found;
    for (const auto& [path, text] : engine::Resources::LoadAllText(kResourcePath)) {
        engine::Result<OrbLoggerSettings> settings =
            engine::json::FromText<OrbLoggerSettings>(text);
        if (!settings) {
            engine::LogError("OrbLoggerSettings: '" + path +
                             "' is not a settings asset: " + settings.error());
            // A malformed asset is not counted, so one good asset beside a broken one is still
            // accepted.
            continue;
        }
        found.push_back(*settings);
    }
    // Neither failure below is remembered, so the next call searches again and logs again.
    if (found.size() > 1) {
        engine::LogError("Found more than 1 OrbLoggerSettings !!!");
        return nullptr;
    }
    if (found.empty()) {
        engine::LogError("Found NO OrbLoggerSettings !!!");
        engine::LogError("Not found OrbLoggerSettings !!!");
        return nullptr;
    }
    _instance = found.front();
    // The pointer stays good until Reset empties the optional.
    return &*_instance;
}

bool OrbLoggerSettings::IsLog() {
    const OrbLoggerSettings* settings = instance();
    return settings != nullptr && settings->isLog;
}

bool OrbLoggerSettings::IsLogSensitiveData() {
    const OrbLoggerSettings* settings = instance();
    return settings != nullptr && settings->isLogSensitiveData;
}

void OrbLogger::Log(std::string_view msg, bool isSensitiveData, bool isForced) {
    // Forcing overrides isLog alone: a forced sensitive line is still dropped while
    // isLogSensitiveData is false.
    const bool allowed = OrbLoggerSettings::IsLog() || isForced;
    const bool shown = OrbLoggerSettings::IsLogSensitiveData() || !isSensitiveData;
    if (!allowed || !shown) return;
    std::string line = "###";
    if (isSensitiveData) line += "[!]";
    line += msg;
    engine::Log(line);
}

}  // namespace kit
