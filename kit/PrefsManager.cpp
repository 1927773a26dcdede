/*
 * Stores typed values in the engine's preferences, each under the key that _Key builds from the
 * caller's key. Ints, floats and strings go straight through; bools become ints, while doubles and
 * date-times become text that ParseWhole must accept in full when read back. Text that does not
 * parse yields the caller's default.
 */
#include "kit/PrefsManager.h"

#include <charconv>

#include "engine/platform/Log.h"
#include "engine/platform/Prefs.h"

namespace kit {
namespace {

constexpr std::string_view kDateTimeSuffix = "_dt";

std::string DoubleText(double value) {
    // The longest text a double needs here is 24 characters, as in -2.2250738585072014e-308, so 32
    // leave room.
    char buffer[32];
    // Shortest text that parses back to the same double, independent of the locale.
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, ec == std::errc() ? end : buffer);
}

template <class Number>
bool ParseWhole(std::string_view text, Number& out) {
    // Both the error code and the end position count: "12x" parses as 12 but stops at the x and is
    // refused. By then out may already hold 12, so callers must use it only on true.
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && end == text.data() + text.size() && !text.empty();
}

}  // namespace

const std::string& PrefsManager::prefix() {
    if (!_isPrefixSet) {
        _prefix.assign(1, '_');  // not = "_": g++ 12 warns falsely (-Wrestrict) on that
        _isPrefixSet = true;
    }
    return _prefix;
}

std::string PrefsManager::_Key(std::string_view keyExternal) {
    std::string key = prefix();
    key += '_';
    key += keyExternal;
    return key;
}

void PrefsManager::SetInt(std::string_view key, int value) {
    engine::Prefs::SetInt(_Key(key), value);
}

int PrefsManager::GetInt(std::string_view key, int defaultValue) {
    return engine::Prefs::GetInt(_Key(key), defaultValue);
}

void PrefsManager::SetString(std::string_view key, std::string_view value) {
    engine::Prefs::SetString(_Key(key), value);
}

std::string PrefsManager::GetString(std::string_view key, std::string_view defaultValue) {
    return engine::Prefs::GetString(_Key(key), defaultValue);
}

void PrefsManager::SetFloat(std::string_view key, float value) {
    engine::Prefs::SetFloat(_Key(key), value);
}

float PrefsManager::GetFloat(std::string_view key, float defaultValue) {
    return engine::Prefs::GetFloat(_Key(key), defaultValue);
}

void PrefsManager::SetBool(std::string_view key, bool value) {
    engine::Prefs::SetInt(_Key(key), value ? 1 : 0);
}

bool PrefsManager::GetBool(std::string_view key, bool defaultValue) {
    // The default travels as 1 or 0, so an absent key gives it back through the same comparison.
    return engine::Prefs::GetInt(_Key(key), defaultValue ? 1 : 0) == 1;
}

void PrefsManager::SetDouble(std::string_view key, double value) {
    engine::Prefs::SetString(_Key(key), DoubleText(value));
}

double PrefsManager::GetDouble(std::string_view key, double defaultValue) {
    const std::string text = engine::Prefs::GetString(_Key(key), DoubleText(defaultValue));
    double value = 0.0;
    return ParseWhole(text, value) ? value : defaultValue;
}

void PrefsManager::SetDateTime(std::string_view key, engine::DateTime dt) {
    const std::string stored = std::string(key) + std::string(kDateTimeSuffix);
    engine::Prefs::SetString(_Key(stored), std::to_string(dt.ticks));
}

engine::DateTime PrefsManager::GetDateTime(std::string_view key, engine::DateTime dtDefault) {
    const std::string stored = std::string(key) + std::string(kDateTimeSuffix);
    // HasKey adds the prefix itself, so it takes the key with its suffix but without the prefix.
    // An absent value gives the default with no log line, unlike the unreadable ones below.
    if (!HasKey(stored)) return dtDefault;
    const std::string text = engine::Prefs::GetString(_Key(stored));
    std::int64_t ticks = 0;
    if (!ParseWhole(text, ticks)) {
        engine::LogError("PrefsManager: the date-time under '" + stored +
                         "' is not a tick count ('" + text + "'); using the default");
        return dtDefault;
    }
    engine::Result<engine::DateTime> dt = engine::DateTime::FromTicks(ticks);
    if (!dt) {
        engine::LogError("PrefsManager: the date-time under '" + stored + "' is out of range (" +
                         dt.error() + "); using the default");
        return dtDefault;
    }
    return *dt;
}

engine::DateTime PrefsManager::GetDateTime(std::string_view key) {
    // The default is the time of this call and is not stored, so each read of an absent key takes
    // the current time anew.
    return GetDateTime(key, engine::DateTime::UtcNow());
}

bool PrefsManager::HasKey(std::string_view key) {
    // A date-time lives under its suffixed key: after SetDateTime with "seen", ask for "seen_dt",
    // here and in DeleteKey.
    return engine::Prefs::HasKey(_Key(key));
}

void PrefsManager::DeleteKey(std::string_view key) {
    engine::Prefs::DeleteKey(_Key(key));
}

void PrefsManager::Save() {
    engine::Prefs::Save();
}

void PrefsManager::DeleteAll() {}

}  // namespace kit
