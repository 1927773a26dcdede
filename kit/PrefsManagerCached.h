#pragma once

#include <string>
#include <string_view>
#include <unordered_map>

namespace kit {

// PrefsManager's keys with the flags kept in memory once read or written, for flags read
// every frame. Integers are not cached. Both classes form the same stored key, so a value
// written through one is read or deleted through the other.
class PrefsManagerCached {
  public:
    // The same prefix as PrefsManager's: the stored keys must agree.
    static const std::string& prefix();

    static void SetInt(std::string_view key, int value);
    static int GetInt(std::string_view key, int defaultValue = 0);
    // Writes the store at once, then the cache.
    static void SetBool(std::string_view key, bool value);
    // From the cache when present, else from the store (true only for 1), then cached.
    static bool GetBool(std::string_view key, bool defaultValue = false);
    // Go to the store; the flag cache is left as it is.
    static bool HasKey(std::string_view key);
    static void DeleteKey(std::string_view key);
    static void Save();
    static void DeleteAll();

    // The cache lives for the process; tests that restart "the app" clear it.
    static void ClearCache() { _cacheBools.clear(); }

  private:
    static inline std::unordered_map<std::string, bool> _cacheBools;
};

}  // namespace kit
