#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/platform/Result.h"

namespace engine {

// The deployment settings: config/settings.json, adjusted by --set key=value on the command
// line. Keys are dotted paths into nested objects ("http.connect_timeout_ms"). Reads never
// fail: a missing key gives the fallback, a value of another type gives the fallback and an
// error line naming the key. Safe to call from any thread.
//
// A few keys have rules that every source of values must keep: sizes, timeouts and screen
// sizes are never negative, and the files the game writes in its data folder ("log.file",
// "prefs.file") are relative paths that cannot leave it. The settings file and the command
// line, where outside values come in, are refused when they break one; LoadJson installs
// values as given (tests use it to feed the readers bad values).
class Settings {
  public:
    // Replaces the current values. A missing or malformed file (or one whose top level is not
    // an object, or that breaks a rule) is an error value and leaves the current values as they
    // were.
    static Status LoadFile(const std::filesystem::path& file);
    static void LoadJson(nlohmann::json root);

    // "key=value": the key must already exist, and the text is converted to the type of the
    // value it replaces (bool: true/false/1/0; integer; number; string as-is; string list
    // comma-separated). A value that breaks a rule is refused.
    static Status Override(std::string_view assignment);

    static bool Has(std::string_view key);
    static int GetInt(std::string_view key, int fallback);
    static double GetDouble(std::string_view key, double fallback);
    static bool GetBool(std::string_view key, bool fallback);
    static std::string GetString(std::string_view key, std::string_view fallback);
    static std::vector<std::string> GetStringList(std::string_view key,
                                                  std::vector<std::string> fallback = {});

    static void Reset();
};

}  // namespace engine
