/*
 * Keeps one JSON tree of settings for the whole process and serves typed reads from it by dotted
 * key. Loading swaps in a complete tree, while an override changes one value that is already
 * there, so overrides have to follow the load they adjust and are lost at the next one. Files and
 * overrides are checked before the tree is touched, so a refused one leaves the old settings in
 * force. Getters copy their value out under a shared lock, writers hold it exclusively, and a
 * missing or mistyped value yields the caller's fallback.
 */
#include "engine/platform/Settings.h"

#include <charconv>
#include <climits>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <optional>
#include <shared_mutex>
#include <utility>

#include "engine/platform/Log.h"

namespace engine {
namespace {

using nlohmann::json;

// The root stays an object: it starts as one, LoadJson refuses anything else, and Override can
// replace only nodes below it.
struct SettingsState {
    std::shared_mutex mutex;
    json root = json::object();
};

SettingsState& State() {
    static SettingsState state;
    return state;
}

// The node at a dotted path, or null when any step is missing or not an object.
json* Find(json& root, std::string_view key) {
    if (key.empty()) return nullptr;
    json* node = &root;
    size_t start = 0;
    while (true) {
        size_t dot = key.find('.', start);
        // "display.window_width" takes two rounds: "display" with the dot at 7, then from 8
        // "window_width" with no dot left, whose node is returned. An empty part, as in "a..b" or
        // "a.", gives null, and a JSON name that itself contains a dot cannot be reached.
        std::string_view part =
            key.substr(start, dot == std::string_view::npos ? dot : dot - start);
        if (part.empty() || !node->is_object()) return nullptr;
        auto it = node->find(part);
        if (it == node->end()) return nullptr;
        // Points into the tree itself, so for the shared tree the result is valid only while the
        // caller holds the lock.
        node = &*it;
        if (dot == std::string_view::npos) return node;
        start = dot + 1;
    }
}

bool IsStringList(const json& value) {
    if (!value.is_array()) return false;
    for (const auto& item : value) {
        if (!item.is_string()) return false;
    }
    return true;
}

// Copies the value at `key` out under the read lock, so callers convert without holding it.
std::optional<json> Lookup(std::string_view key) {
    SettingsState& s = State();
    std::shared_lock lock(s.mutex);
    const json* node = Find(s.root, key);
    // Only an absent key gives nullopt. A JSON null counts as present, and the getters report it
    // as the wrong type.
    if (node == nullptr) return std::nullopt;
    return *node;
}

void LogWrongType(std::string_view key, const char* expected) {
    LogError("setting '" + std::string(key) + "' is not " + expected + "; using the default");
}

std::optional<std::int64_t> ParseInteger(std::string_view text) {
    std::int64_t value = 0;
    // from_chars takes no leading spaces or "+", and the end check refuses leftovers: "12px" stops
    // at "p". A number beyond 64 bits sets ec.
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
    return value;
}

std::optional<double> ParseNumber(std::string_view text) {
    double value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
    // from_chars also accepts "inf" and "nan", which JSON has no way to write.
    if (!std::isfinite(value)) return std::nullopt;
    return value;
}

std::vector<std::string> SplitList(std::string_view text) {
    std::vector<std::string> items;
    // Empty text means no items, where the loop would give one empty string. Items are not
    // trimmed, and "a,,b" gives three, the middle one empty.
    if (text.empty()) return items;
    size_t start = 0;
    while (true) {
        size_t comma = text.find(',', start);
        items.emplace_back(
            text.substr(start, comma == std::string_view::npos ? comma : comma - start));
        if (comma == std::string_view::npos) return items;
        start = comma + 1;
    }
}

Error ConversionError(std::string_view key, const char* expected, std::string_view text) {
    return Error{"setting '" + std::string(key) + "' expects " + expected + ", got '" +
                 std::string(text) + "'"};
}

// Sizes, timeouts and resolutions: a negative one means nothing (and -1 bytes turns into the
// largest size once cast), so it is refused wherever it comes from. The frame rate is not
// here: the run loop takes at least 1.
constexpr std::string_view kNonNegative[] = {
    "http.connect_timeout_ms", "http.total_timeout_ms", "http.max_body_bytes",
    "display.window_width",    "display.window_height", "display.headless_width",
    "display.headless_height", "display.headless_dpi",  "display.simulated_dpi",
    "audio.buffer_frames",
};
// Files the game writes in its data folder: a relative path that stays inside it.
constexpr std::string_view kDataFiles[] = {"log.file", "prefs.file"};

bool StaysInside(const std::string& text) {
    if (text.empty() || text.find('\0') != std::string::npos) return false;
    const std::filesystem::path path(text);
    // Asks for root parts instead of is_absolute, because on Windows "C:x" is not absolute yet
    // still leaves the folder.
    if (path.has_root_name() || path.has_root_directory()) return false;
    for (const auto& part : path) {
        if (part == "..") return false;
    }
    // The path must end in a file name: "logs/game.log" passes, while "logs/" has an empty one and
    // is refused.
    const std::filesystem::path name = path.filename();
    return !name.empty() && name != "." && name != "..";
}

// Whether `value` is allowed for `key`; keys without a rule take any value of their type.
Status CheckValue(std::string_view key, const json& value) {
    for (std::string_view k : kNonNegative) {
        // A value of another type passes here; the getter that reads it reports the mismatch.
        // Comparing as double covers integers and fractions alike, so -0.5 is refused too.
        if (k == key && value.is_number() && value.get<double>() < 0) {
            return Error{"setting '" + std::string(key) + "' must be 0 or more, got " +
                         value.dump()};
        }
    }
    for (std::string_view k : kDataFiles) {
        if (k == key && value.is_string() && !StaysInside(value.get<std::string>())) {
            return Error{"setting '" + std::string(key) +
                         "' must name a file inside the data folder, got '" +
                         value.get<std::string>() + "'"};
        }
    }
    return Status::Ok();
}

// The first value of `root` that breaks a rule.
Status CheckAll(json& root) {
    auto check = [&](std::string_view key) -> Status {
        const json* node = Find(root, key);
        return node == nullptr ? Status::Ok() : CheckValue(key, *node);
    };
    for (std::string_view key : kNonNegative) {
        if (Status ok = check(key); !ok) return ok;
    }
    for (std::string_view key : kDataFiles) {
        if (Status ok = check(key); !ok) return ok;
    }
    return Status::Ok();
}

// The replacement for `current` parsed from `text`, in the same type.
Result<json> Convert(std::string_view key, const json& current, std::string_view text) {
    // The type already in the tree decides how the text is read: "1" becomes true for a bool, 1
    // for an integer, 1.0 for a float and stays text for a string. "1.5" for an integer is
    // refused, not rounded.
    switch (current.type()) {
        case json::value_t::boolean:
            if (text == "true" || text == "1") return json(true);
            if (text == "false" || text == "0") return json(false);
            return ConversionError(key, "a bool (true/false/1/0)", text);
        case json::value_t::number_integer:
        case json::value_t::number_unsigned:
            // Parsed as signed even where the current value is unsigned, so a negative number
            // reaches CheckValue, which refuses it for the keys that need 0 or more.
            if (auto v = ParseInteger(text)) return json(*v);
            return ConversionError(key, "an integer", text);
        case json::value_t::number_float:
            if (auto v = ParseNumber(text)) return json(*v);
            return ConversionError(key, "a number", text);
        case json::value_t::string:
            return json(std::string(text));
        case json::value_t::array:
            if (!IsStringList(current)) break;
            return json(SplitList(text));
        default:
            break;
    }
    return Error{"setting '" + std::string(key) + "' cannot be set from the command line"};
}

}  // namespace

Status Settings::LoadFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in.is_open()) return Error{"cannot read the settings file " + file.string()};
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) return Error{"cannot read the settings file " + file.string()};

    json root;
    try {
        root = json::parse(text);
    } catch (const json::exception& e) {
        return Error{"the settings file " + file.string() + " is not valid JSON: " + e.what()};
    }
    if (!root.is_object()) {
        return Error{"the settings file " + file.string() + " must hold a JSON object"};
    }
    // This still works on the local tree: until LoadJson swaps it in, a failure returns with the
    // current settings unchanged.
    if (Status allowed = CheckAll(root); !allowed) {
        return Error{"the settings file " + file.string() + ": " + allowed.error()};
    }
    LoadJson(std::move(root));
    return Status::Ok();
}

void Settings::LoadJson(json root) {
    if (!root.is_object()) {
        LogError("settings must be a JSON object; keeping the current values");
        return;
    }
    SettingsState& s = State();
    std::unique_lock lock(s.mutex);
    s.root = std::move(root);
}

Status Settings::Override(std::string_view assignment) {
    // Splits at the first "=", so "log.file=a=b" sets log.file to "a=b". The value may be empty,
    // the key may not.
    size_t eq = assignment.find('=');
    if (eq == std::string_view::npos || eq == 0) {
        return Error{"expected key=value, got '" + std::string(assignment) + "'"};
    }
    std::string_view key = assignment.substr(0, eq);
    std::string_view text = assignment.substr(eq + 1);

    SettingsState& s = State();
    // Held until return, because node points into the tree that a concurrent load would replace.
    std::unique_lock lock(s.mutex);
    json* node = Find(s.root, key);
    if (node == nullptr) return Error{"unknown setting '" + std::string(key) + "'"};
    Result<json> converted = Convert(key, *node, text);
    if (!converted) return Error{converted.error()};
    // Convert settles only the type; the range and path rules run on its result before the
    // assignment below.
    if (Status allowed = CheckValue(key, *converted); !allowed) return allowed;
    *node = std::move(converted).value();
    return Status::Ok();
}

bool Settings::Has(std::string_view key) {
    SettingsState& s = State();
    std::shared_lock lock(s.mutex);
    return Find(s.root, key) != nullptr;
}

int Settings::GetInt(std::string_view key, int fallback) {
    std::optional<json> value = Lookup(key);
    if (!value) return fallback;
    // Tested first because is_number_integer is also true for unsigned values, and a huge one read
    // as int64 would turn negative. 3000000000 lands here, exceeds INT_MAX (2147483647) and falls
    // through to the range error.
    if (value->is_number_unsigned()) {
        auto v = value->get<std::uint64_t>();
        if (v <= static_cast<std::uint64_t>(INT_MAX)) return static_cast<int>(v);
    } else if (value->is_number_integer()) {
        auto v = value->get<std::int64_t>();
        if (v >= INT_MIN && v <= INT_MAX) return static_cast<int>(v);
    } else {
        LogWrongType(key, "an integer");
        return fallback;
    }
    LogError("setting '" + std::string(key) +
             "' is out of range for an integer; using the default");
    return fallback;
}

double Settings::GetDouble(std::string_view key, double fallback) {
    std::optional<json> value = Lookup(key);
    if (!value) return fallback;
    // Integers are accepted as well, so a setting written as 2 reads as 2.0.
    if (!value->is_number()) {
        LogWrongType(key, "a number");
        return fallback;
    }
    return value->get<double>();
}

bool Settings::GetBool(std::string_view key, bool fallback) {
    std::optional<json> value = Lookup(key);
    if (!value) return fallback;
    // A stored number 1 is not a bool here, although Override accepts the text "1" for a key that
    // holds one.
    if (!value->is_boolean()) {
        LogWrongType(key, "a bool");
        return fallback;
    }
    return value->get<bool>();
}

std::string Settings::GetString(std::string_view key, std::string_view fallback) {
    std::optional<json> value = Lookup(key);
    if (!value) return std::string(fallback);
    if (!value->is_string()) {
        LogWrongType(key, "a string");
        return std::string(fallback);
    }
    return value->get<std::string>();
}

std::vector<std::string> Settings::GetStringList(std::string_view key,
                                                 std::vector<std::string> fallback) {
    std::optional<json> value = Lookup(key);
    if (!value) return fallback;
    if (!IsStringList(*value)) {
        LogWrongType(key, "a list of strings");
        return fallback;
    }
    return value->get<std::vector<std::string>>();
}

// Afterwards Override fails with "unknown setting" until something is loaded again, and getters
// return their fallbacks.
void Settings::Reset() {
    SettingsState& s = State();
    std::unique_lock lock(s.mutex);
    s.root = json::object();
}

}  // namespace engine
