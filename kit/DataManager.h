#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/platform/DateTime.h"
#include "engine/platform/Json.h"
#include "engine/platform/Result.h"

namespace kit {

// A signed duration in 100-ns ticks, the unit of engine::DateTime.
using TimeSpan = std::chrono::duration<std::int64_t, std::ratio<1, 10'000'000>>;

// "[-][d.]hh:mm:ss[.fffffff]": days only when non-zero, the fraction only when non-zero and
// without trailing zeros.
std::string TimeSpanText(TimeSpan span);
// Exactly the form TimeSpanText writes (a fraction of 1 to 7 digits, hours 0-23, minutes and
// seconds 0-59), within the range of TimeSpan.
engine::Result<TimeSpan> ParseTimeSpan(std::string_view text);

// Shortest text that reads back to the same number, independent of the locale.
std::string NumberText(double value);
std::string NumberText(long double value);

// The stored JSON forms: {"array": [...]} and {"value": ...}.
template <class T>
struct Wrapper {
    std::vector<T> array;
};
template <class T>
struct WrapperPrimitive {
    T value{};
};

template <class Json, class T>
void to_json(Json& j, const Wrapper<T>& w) {
    j = Json::object();
    j["array"] = w.array;
}
// An absent "array" reads as empty; anything but an object is an error. Elements are read
// strictly (engine::json::StrictGet), so nothing is rounded or cast out of range.
template <class Json, class T>
void from_json(const Json& j, Wrapper<T>& w) {
    if (!j.is_object()) throw std::invalid_argument("expected an object");
    w.array.clear();
    auto it = j.find("array");
    if (it == j.end()) return;
    if (!it->is_array()) throw std::invalid_argument("\"array\" is not an array");
    for (const auto& element : *it) w.array.push_back(engine::json::StrictGet<T>(element));
}
template <class Json, class T>
void to_json(Json& j, const WrapperPrimitive<T>& w) {
    j = Json::object();
    j["value"] = w.value;
}
// An absent "value" reads as T's default; anything but an object is an error.
template <class Json, class T>
void from_json(const Json& j, WrapperPrimitive<T>& w) {
    if (!j.is_object()) throw std::invalid_argument("expected an object");
    w.value = T{};
    if (auto it = j.find("value"); it != j.end()) w.value = engine::json::StrictGet<T>(*it);
}

namespace detail {
template <class T>
struct IsSequence : std::false_type {};
template <class T, class A>
struct IsSequence<std::vector<T, A>> : std::true_type {};
template <class T, std::size_t N>
struct IsSequence<std::array<T, N>> : std::true_type {};
}  // namespace detail

// A small persistent store: every named value in a file of its own under
// persistentDataPath/_Game_data, encrypted with a key derived from the device's unique
// identifier (see CryptographyManager for the format). On top of it, an integer table
// (booleans as "bool_" + key = 1 or 0) and a string table, each one file.
//
// A file that is not Base64, does not decrypt, is not UTF-8 or does not parse for the type read
// is logged by name (never its text or the key) and reads as the default; it stays on disk,
// and the next write of that name first renames it to "<file>.damaged-<UTC stamp>" so nothing
// stored is ever lost. Main thread only.
class DataManager {
  public:
    static inline const std::string DICTIONARY_DIVIDER = "-dict-";

    // The single instance, created on first use.
    static DataManager& instance();
    // Forgets the instance; the next access reads the tables from disk again. References to
    // the old instance must not be used after this.
    static void Dispose();

    // persistentDataPath / "_Game_data"; empty while the game has no data folder.
    std::filesystem::path DataDirectory() const;
    // Where `filename` is stored: Base64 of its UTF-8 bytes with "/" as "-".
    std::filesystem::path FilePath(std::string_view filename) const;

    // Encrypts `text` and replaces the file's whole content (written beside it, then renamed).
    engine::Status WriteFile(std::string_view text, std::string_view filename);
    // The decrypted text; "" when the file does not exist. A failure is logged.
    engine::Result<std::string> ReadTextFile(std::string_view filename);
    // Whether the file `key` exists and decrypts to a non-empty text (not a table entry).
    bool HasKey(std::string_view key);

    engine::Status SetInt(std::string_view key, int value);
    int GetInt(std::string_view key, int defaultValue = 0);
    engine::Status SetBool(std::string_view key, bool value);
    bool GetBool(std::string_view key, bool defaultValue = false);
    engine::Status SetString(std::string_view key, std::string_view value);
    std::string GetString(std::string_view key, std::string_view defaultValue = "");

    // Any value nlohmann can write, as {"value": ...}; sequences go to SaveArray.
    template <class T>
    engine::Status Save(const T& data, std::string_view filename);
    // Plain number text, not JSON. long double stands for the decimal type.
    engine::Status Save(double value, std::string_view filename);
    engine::Status Save(long double value, std::string_view filename);
    // {"value": "MM/dd/yyyy HH:mm:ss"} (whole seconds, locale-independent).
    engine::Status Save(const engine::DateTime& value, std::string_view filename);
    // {"value": TimeSpanText}.
    engine::Status Save(TimeSpan value, std::string_view filename);

    template <class T>
    engine::Status SaveList(const std::vector<T>& list, std::string_view filename) {
        return SaveArray(list, filename);
    }
    // A vector or std::array as {"array": [...]}; any other object as its own JSON.
    template <class T>
    engine::Status SaveArray(const T& data, std::string_view filename);
    // Keys as {"array": [...]} + "-dict-" + values as {"array": [...]}, in iteration order.
    template <class Map>
    engine::Status SaveDictionary(const Map& dict, std::string_view filename);

    // T's default when missing, empty or unreadable. DateTime, TimeSpan, double and long double
    // go to their own loaders, so each reads what its Save wrote.
    template <class T>
    T Load(std::string_view filename);
    long double LoadDecimal(std::string_view filename);
    double LoadDouble(std::string_view filename);
    // The zero date-time (0001-01-01 00:00:00) when missing, empty or unparsable.
    engine::DateTime LoadDateTime(std::string_view filename);
    TimeSpan LoadTimeSpan(std::string_view filename);
    template <class T>
    std::vector<T> LoadArray(std::string_view filename);
    template <class T>
    std::vector<T> LoadList(std::string_view filename) {
        return LoadArray<T>(filename);
    }
    // Empty when missing or unreadable, when the two lists differ in length or repeat a key.
    // A key holding "-dict-" is read correctly: the divider is the first one after which
    // the keys' JSON is complete.
    template <class K, class V>
    std::map<K, V> LoadDictionary(std::string_view filename);

  private:
    DataManager() = default;

    // The text to parse: nullopt when the read failed (already logged), "" when missing.
    std::optional<std::string> _ReadForParse(std::string_view filename);
    // Logs a text that does not parse and marks the file to be set aside before it is replaced.
    void _ParseFailed(std::string_view filename, std::string_view reason);
    // nullopt when the file fails to read or parse (logged).
    template <class K, class V>
    std::optional<std::map<K, V>> _TryLoadDictionary(std::string_view filename);
    // Splits a dictionary text at the real divider; nullopt when no split parses.
    template <class K, class V>
    static std::optional<std::pair<std::vector<K>, std::vector<V>>> _SplitDictionary(
        std::string_view text);
    engine::Status _SetAsideIfUnreadable(std::string_view filename,
                                         const std::filesystem::path& path);
    bool _EnsureIntTable();
    bool _EnsureStringTable();

    static inline const std::string _prefix = "_Game";
    static inline const bool _isPrefixSet = true;
    static inline const std::string _KEY_DICT_INT = "_dictInt";
    static inline const std::string _KEY_DICT_STR = "_dictStr";
    static std::unique_ptr<DataManager> _instance;

    // Loaded on first use; left empty while the stored table fails to read, so the next
    // access tries the file again.
    std::optional<std::map<std::string, int, std::less<>>> _dictInt;
    std::optional<std::map<std::string, std::string, std::less<>>> _dictString;
    // Names whose stored text failed to parse since this instance was made.
    std::set<std::string, std::less<>> _damaged;
};

template <class T>
engine::Status DataManager::Save(const T& data, std::string_view filename) {
    if constexpr (detail::IsSequence<T>::value) {
        return SaveArray(data, filename);
    } else {
        return WriteFile(engine::json::ToText(WrapperPrimitive<T>{data}), filename);
    }
}

template <class T>
engine::Status DataManager::SaveArray(const T& data, std::string_view filename) {
    if constexpr (detail::IsSequence<T>::value) {
        using Element = typename T::value_type;
        Wrapper<Element> w{std::vector<Element>(data.begin(), data.end())};
        return WriteFile(engine::json::ToText(w), filename);
    } else {
        return WriteFile(engine::json::ToText(data), filename);
    }
}

template <class Map>
engine::Status DataManager::SaveDictionary(const Map& dict, std::string_view filename) {
    Wrapper<typename Map::key_type> keys;
    Wrapper<typename Map::mapped_type> values;
    for (const auto& [k, v] : dict) {
        keys.array.push_back(k);
        values.array.push_back(v);
    }
    return WriteFile(engine::json::ToText(keys) + DICTIONARY_DIVIDER + engine::json::ToText(values),
                     filename);
}

template <class T>
T DataManager::Load(std::string_view filename) {
    if constexpr (std::is_same_v<T, engine::DateTime>) {
        return LoadDateTime(filename);
    } else if constexpr (std::is_same_v<T, TimeSpan>) {
        return LoadTimeSpan(filename);
    } else if constexpr (std::is_same_v<T, long double>) {
        return LoadDecimal(filename);
    } else if constexpr (std::is_same_v<T, double>) {
        return LoadDouble(filename);
    } else {
        std::optional<std::string> text = _ReadForParse(filename);
        if (!text || text->empty()) return T{};
        engine::Result<WrapperPrimitive<T>> parsed =
            engine::json::FromText<WrapperPrimitive<T>>(*text);
        if (!parsed) {
            _ParseFailed(filename, parsed.error());
            return T{};
        }
        return std::move(parsed).value().value;
    }
}

template <class T>
std::vector<T> DataManager::LoadArray(std::string_view filename) {
    std::optional<std::string> text = _ReadForParse(filename);
    if (!text || text->empty()) return {};
    engine::Result<Wrapper<T>> parsed = engine::json::FromText<Wrapper<T>>(*text);
    if (!parsed) {
        _ParseFailed(filename, parsed.error());
        return {};
    }
    return std::move(parsed).value().array;
}

template <class K, class V>
std::optional<std::pair<std::vector<K>, std::vector<V>>> DataManager::_SplitDictionary(
    std::string_view text) {
    for (size_t at = text.find(DICTIONARY_DIVIDER); at != std::string_view::npos;
         at = text.find(DICTIONARY_DIVIDER, at + 1)) {
        engine::Result<Wrapper<K>> keys = engine::json::FromText<Wrapper<K>>(text.substr(0, at));
        if (!keys) continue;
        engine::Result<Wrapper<V>> values =
            engine::json::FromText<Wrapper<V>>(text.substr(at + DICTIONARY_DIVIDER.size()));
        if (!values) return std::nullopt;
        return std::make_pair(std::move(keys).value().array, std::move(values).value().array);
    }
    return std::nullopt;
}

template <class K, class V>
std::optional<std::map<K, V>> DataManager::_TryLoadDictionary(std::string_view filename) {
    std::optional<std::string> text = _ReadForParse(filename);
    if (!text) return std::nullopt;
    if (text->empty()) return std::map<K, V>();
    auto lists = _SplitDictionary<K, V>(*text);
    if (!lists) {
        _ParseFailed(filename, "not a dictionary text");
        return std::nullopt;
    }
    auto& [keys, values] = *lists;
    if (keys.size() != values.size()) {
        _ParseFailed(filename, "the key and value lists differ in length");
        return std::nullopt;
    }
    std::map<K, V> dict;
    for (size_t i = 0; i < keys.size(); ++i) {
        if (!dict.emplace(std::move(keys[i]), std::move(values[i])).second) {
            _ParseFailed(filename, "a key is repeated");
            return std::nullopt;
        }
    }
    return dict;
}

template <class K, class V>
std::map<K, V> DataManager::LoadDictionary(std::string_view filename) {
    std::optional<std::map<K, V>> dict = _TryLoadDictionary<K, V>(filename);
    return dict ? std::move(*dict) : std::map<K, V>();
}

}  // namespace kit
