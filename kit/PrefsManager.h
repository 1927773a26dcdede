#pragma once

#include <string>
#include <string_view>

#include "engine/platform/DateTime.h"

namespace kit {

// Typed preferences under a fixed key prefix: every stored key is "_" + "_" + the caller's
// key, so "moves" is stored as "__moves". Adds what the store lacks: bools (1 or 0),
// doubles (decimal text) and date-times (tick count text under key + "_dt").
class PrefsManager {
  public:
    static const std::string& prefix();

    static void SetInt(std::string_view key, int value);
    static int GetInt(std::string_view key, int defaultValue = 0);
    static void SetString(std::string_view key, std::string_view value);
    static std::string GetString(std::string_view key, std::string_view defaultValue = "");
    static void SetFloat(std::string_view key, float value);
    static float GetFloat(std::string_view key, float defaultValue = 0.0f);
    static void SetBool(std::string_view key, bool value);
    // True only when the stored integer is exactly 1.
    static bool GetBool(std::string_view key, bool defaultValue = false);
    static void SetDouble(std::string_view key, double value);
    static double GetDouble(std::string_view key, double defaultValue = 0.0);
    static void SetDateTime(std::string_view key, engine::DateTime dt);
    static engine::DateTime GetDateTime(std::string_view key, engine::DateTime dtDefault);
    static engine::DateTime GetDateTime(std::string_view key);
    static bool HasKey(std::string_view key);
    static void DeleteKey(std::string_view key);
    static void Save();
    // Deliberately removes nothing: the kit never wipes the player's store.
    static void DeleteAll();

    // The stored key for a caller's key; PrefsManagerCached forms the same one.
    static std::string _Key(std::string_view keyExternal);

  private:
    static inline std::string _prefix;
    static inline bool _isPrefixSet = false;
};

}  // namespace kit
