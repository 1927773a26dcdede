// settings.json and --set overrides as the start-up takes them. The input is the file's text,
// then after a NUL byte one assignment per line. A file that loads reads back leaf for leaf;
// one that is refused, and an assignment that is refused, leave every value as it was; an
// accepted assignment reads back as its text in the setting's own type; and whatever is
// accepted, sizes and timeouts are never negative and the data files stay inside the data
// folder.
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/platform/Log.h"
#include "engine/platform/Settings.h"
#include "fuzz/Support.h"

namespace {

namespace fs = std::filesystem;
using engine::Settings;
using nlohmann::json;

constexpr std::string_view kNonNegative[] = {
    "http.connect_timeout_ms", "http.total_timeout_ms", "http.max_body_bytes",
    "display.window_width",    "display.window_height", "display.headless_width",
    "display.headless_height", "display.headless_dpi",  "display.simulated_dpi",
    "audio.buffer_frames",
};

// The values in force before the file is read: the sections of config/settings.json that
// hold every key with a rule, so each run starts from real settings and stays quick.
const json& Baseline() {
    static const json root = [] {
        const json all =
            json::parse(fuzz::Slurp(fs::path(NINEFOLD_SOURCE_ROOT) / "config" / "settings.json"));
        json some = json::object();
        for (const char* section : {"http", "log", "prefs", "audio", "display", "device"}) {
            some[section] = all.at(section);
        }
        return some;
    }();
    return root;
}

bool IsStringList(const json& value) {
    if (!value.is_array()) return false;
    for (const json& item : value) {
        if (!item.is_string()) return false;
    }
    return true;
}

// Every leaf that a dotted key can name reads as `root` holds it.
void CheckLeaves(const json& node, const std::string& key) {
    if (node.is_object()) {
        for (const auto& [name, child] : node.items()) {
            if (name.empty() || name.find('.') != std::string::npos) continue;
            CheckLeaves(child, key.empty() ? name : key + "." + name);
        }
        return;
    }
    // A later duplicate of a key hides an earlier one in both readings.
    if (node.is_string()) {
        FUZZ_CHECK(Settings::GetString(key, "\x01") == node.get<std::string>(),
                   "a text setting reads back different");
    } else if (node.is_boolean()) {
        FUZZ_CHECK(Settings::GetBool(key, !node.get<bool>()) == node.get<bool>(),
                   "a boolean setting reads back different");
    } else if (node.is_number()) {
        FUZZ_CHECK(Settings::GetDouble(key, -0.5) == node.get<double>(),
                   "a number setting reads back different");
    } else if (IsStringList(node)) {
        FUZZ_CHECK(Settings::GetStringList(key, {"\x01"}) == node.get<std::vector<std::string>>(),
                   "a list setting reads back different");
    }
}

bool StaysInside(const std::string& text) {
    if (text.empty() || text.front() == '/' || text.find('\0') != std::string::npos) return false;
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t slash = text.find('/', start);
        if (slash == std::string::npos) slash = text.size();
        if (text.substr(start, slash - start) == "..") return false;
        start = slash + 1;
    }
    const std::string last =
        text.substr(text.rfind('/') == std::string::npos ? 0 : text.rfind('/') + 1);
    return !last.empty() && last != "." && last != "..";
}

void CheckRules() {
    for (std::string_view key : kNonNegative) {
        FUZZ_CHECK(!(Settings::GetDouble(key, 0.0) < 0.0), "a size or timeout is negative");
    }
    for (const char* key : {"log.file", "prefs.file"}) {
        const std::string file = Settings::GetString(key, "ninefold.log");
        FUZZ_CHECK(StaysInside(file), "a data file leaves the data folder");
    }
}

// The node at a dotted key in the harness's own copy, or null.
json* Find(json& root, std::string_view key) {
    json* node = &root;
    std::size_t start = 0;
    while (true) {
        const std::size_t dot = key.find('.', start);
        const std::string part(
            key.substr(start, dot == std::string_view::npos ? dot : dot - start));
        if (part.empty() || !node->is_object() || !node->contains(part)) return nullptr;
        node = &(*node)[part];
        if (dot == std::string_view::npos) return node;
        start = dot + 1;
    }
}

template <class T>
bool Reads(std::string_view text, T expected) {
    T value{};
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    return ec == std::errc() && end == text.data() + text.size() && value == expected;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    engine::log::SetQuiet(true);
    Baseline();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input = fuzz::Bytes(data, size);
    const std::size_t nul = input.find('\0');
    const std::string_view fileText = input.substr(0, nul);
    const std::string_view assignments =
        nul == std::string_view::npos ? std::string_view() : input.substr(nul + 1);

    Settings::LoadJson(Baseline());
    json current = Baseline();
    const fs::path file = fuzz::ScratchDir() / "settings.json";
    fuzz::Spit(file, fileText);
    if (Settings::LoadFile(file).ok()) {
        current = json::parse(fileText);
        FUZZ_CHECK(current.is_object(), "a file that is not an object was loaded");
    }
    CheckLeaves(current, "");
    CheckRules();

    std::size_t start = 0;
    while (start < assignments.size()) {
        std::size_t end = assignments.find('\n', start);
        if (end == std::string_view::npos) end = assignments.size();
        const std::string_view assignment = assignments.substr(start, end - start);
        start = end + 1;
        if (Settings::Override(assignment).ok()) {
            const std::size_t eq = assignment.find('=');
            FUZZ_CHECK(eq != std::string_view::npos && eq > 0, "an assignment without a key");
            const std::string key(assignment.substr(0, eq));
            const std::string_view text = assignment.substr(eq + 1);
            json* node = Find(current, key);
            FUZZ_CHECK(node != nullptr, "an unknown key was set");
            if (node->is_string()) {
                FUZZ_CHECK(Settings::GetString(key, "\x01") == text,
                           "a text set reads back different");
                *node = std::string(text);
            } else if (node->is_boolean()) {
                const bool on = Settings::GetBool(key, false);
                FUZZ_CHECK(on ? (text == "true" || text == "1") : (text == "false" || text == "0"),
                           "a boolean set reads back different");
                *node = on;
            } else if (node->is_number_integer()) {
                std::int64_t value = 0;
                const auto [last, ec] =
                    std::from_chars(text.data(), text.data() + text.size(), value);
                FUZZ_CHECK(!text.empty() && ec == std::errc() && last == text.data() + text.size(),
                           "an integer was set from text that is not a whole number");
                *node = value;
            } else if (node->is_number_float()) {
                const double value = Settings::GetDouble(key, 0.0);
                FUZZ_CHECK(Reads(text, value), "a number set reads back different");
                *node = value;
            } else {
                FUZZ_CHECK(IsStringList(*node), "a setting of another kind was set");
                const std::vector<std::string> items = Settings::GetStringList(key, {"\x01"});
                std::string joined;
                for (std::size_t i = 0; i < items.size(); ++i) joined += (i ? "," : "") + items[i];
                FUZZ_CHECK(joined == text, "a list set reads back different");
                *node = items;
            }
        }
        CheckLeaves(current, "");
        CheckRules();
    }
    return 0;
}
