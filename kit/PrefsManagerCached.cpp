/*
 * Forwards to PrefsManager and keeps a map of bools in front of it, indexed by the caller's key
 * without the prefix. GetBool goes to the store only for a key the map lacks, while SetBool
 * updates both.
 */
#include "kit/PrefsManagerCached.h"

#include "kit/PrefsManager.h"

namespace kit {

const std::string& PrefsManagerCached::prefix() {
    return PrefsManager::prefix();
}

void PrefsManagerCached::SetInt(std::string_view key, int value) {
    PrefsManager::SetInt(key, value);
}

int PrefsManagerCached::GetInt(std::string_view key, int defaultValue) {
    return PrefsManager::GetInt(key, defaultValue);
}

void PrefsManagerCached::SetBool(std::string_view key, bool value) {
    PrefsManager::SetBool(key, value);
    _cacheBools[std::string(key)] = value;
}

bool PrefsManagerCached::GetBool(std::string_view key, bool defaultValue) {
    auto it = _cacheBools.find(std::string(key));
    if (it != _cacheBools.end()) return it->second;
    const bool value = PrefsManager::GetBool(key, defaultValue);
    // A default is cached too, so an absent key costs one store lookup, not one per frame.
    _cacheBools.emplace(std::string(key), value);
    return value;
}

bool PrefsManagerCached::HasKey(std::string_view key) {
    return PrefsManager::HasKey(key);
}

void PrefsManagerCached::DeleteKey(std::string_view key) {
    PrefsManager::DeleteKey(key);
}

void PrefsManagerCached::Save() {
    PrefsManager::Save();
}

void PrefsManagerCached::DeleteAll() {}

}  // namespace kit
