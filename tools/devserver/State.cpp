/*
 * Keeps the server's configuration and served files in one folder, creating defaults for what is
 * missing. Current compares config.json with the text it last saw and parses it again when they
 * differ, caching either the configuration or the reason it is bad. Replace, Patch and TakeFailure
 * change the configuration through Save, which updates the file and that cache together. Writes go
 * through WriteAtomically.
 */
#include "tools/devserver/State.h"

#include <fstream>
#include <sstream>
#include <system_error>

#include "tools/devserver/Defaults.h"

namespace devserver {
namespace {

namespace fs = std::filesystem;

constexpr const char* kConfigFile = "config.json";

// nullopt means the file could not be opened; an empty file gives an empty string.
std::optional<std::string> ReadWhole(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string DefaultText(File file) {
    switch (file) {
        case File::ConsentDocument:
            return DefaultConsentDocument();
        case File::RemoteConfig:
            return DefaultRemoteConfig();
        case File::RemoteText:
            break;
    }
    return DefaultRemoteText();
}

}  // namespace

const char* FileName(File file) {
    switch (file) {
        case File::ConsentDocument:
            return "consent_document.json";
        case File::RemoteConfig:
            return "remote_config.json";
        case File::RemoteText:
            break;
    }
    return "sudoku_analytic.txt";
}

State::State(std::filesystem::path dir, LogLine log) : dir_(std::move(dir)), log_(std::move(log)) {}

bool State::Prepare(std::string& error) {
    std::error_code ec;
    fs::create_directories(dir_, ec);
    if (ec || !fs::is_directory(dir_)) {
        error = "cannot make the state folder " + dir_.string() +
                (ec ? ": " + ec.message() : std::string(": not a folder"));
        return false;
    }
    for (File file : {File::ConsentDocument, File::RemoteConfig, File::RemoteText}) {
        // Existing files are left alone, so edits survive a restart.
        if (fs::exists(dir_ / FileName(file))) continue;
        if (!Write(file, DefaultText(file), error)) return false;
    }
    if (!fs::exists(dir_ / kConfigFile)) return Save(Config{}, error);
    return true;
}

const Config* State::Current(std::string& error) {
    const std::optional<std::string> text = ReadWhole(dir_ / kConfigFile);
    const std::string current = text.value_or("");
    // Unchanged text returns the cached outcome, good or bad, without parsing or logging again.
    if (seenText_ && *seenText_ == current) {
        if (config_) return &*config_;
        error = configError_;
        return nullptr;
    }
    // Remembered before parsing, so bad text counts as seen too and its reason is logged on the
    // first read alone. Clearing config_ keeps an older configuration from staying in force
    // meanwhile.
    seenText_ = current;
    config_.reset();
    if (!text) {
        config_ = Config{};  // no file: the defaults
        return &*config_;
    }
    const nlohmann::json json = nlohmann::json::parse(current, nullptr, false);
    if (json.is_discarded()) {
        configError_ = "config.json is not valid JSON";
    } else if (std::optional<Config> parsed = ParseConfig(json, configError_)) {
        config_ = std::move(parsed);
        return &*config_;
    } else {
        configError_ = "config.json: " + configError_;
    }
    log_(configError_ + "; the endpoints answer 500 until it is fixed");
    error = configError_;
    return nullptr;
}

bool State::TakeFailure(std::string_view endpoint, int& left) {
    if (!config_) return false;
    Faults& faults = config_->FaultsOf(endpoint);
    if (faults.failNext <= 0) return false;
    // The count drops in memory before the write: 2 becomes 1, and `left` is 1. If the write
    // fails, seenText_ still matches the unchanged file, so Current keeps returning the lowered
    // count and the failures still run out.
    --faults.failNext;
    left = faults.failNext;
    std::string error;
    if (!Save(*config_, error)) log_("cannot write the failure count back: " + error);
    return true;
}

bool State::Replace(const nlohmann::json& json, std::string& error) {
    std::optional<Config> parsed = ParseConfig(json, error);
    // Parsing comes first, so a rejected configuration leaves both the file and the cache as they
    // were.
    return parsed && Save(*parsed, error);
}

bool State::Patch(const nlohmann::json& patch, std::string& error) {
    const Config* current = Current(error);
    if (current == nullptr) {
        error += "; fix the file or PUT a whole configuration";
        return false;
    }
    // The patch is applied to a JSON copy, and Replace validates the merged result as a whole.
    // {"consent": {"fail_next": 2}} changes that one key and keeps its neighbours.
    nlohmann::json merged = ToJson(*current);
    merged.merge_patch(patch);
    return Replace(merged, error);
}

std::string State::Read(File file) {
    const fs::path path = dir_ / FileName(file);
    if (std::optional<std::string> text = ReadWhole(path)) return *text;
    const std::string text = DefaultText(file);
    std::string error;
    // A failed write is just logged; the caller still gets the default text.
    if (!Write(file, text, error)) log_(error);
    return text;
}

bool State::Write(File file, std::string_view text, std::string& error) {
    return WriteAtomically(dir_ / FileName(file), text, error);
}

bool State::Save(const Config& config, std::string& error) {
    const std::string text = ToJson(config).dump(2) + "\n";
    if (!WriteAtomically(dir_ / kConfigFile, text, error)) return false;
    // Storing the exact text written makes the next Current find a match and skip parsing. The
    // cache changes after the write succeeds, so it does not run ahead of the file.
    seenText_ = text;
    config_ = config;
    return true;
}

// A reader never sees half a file: the text goes to a side file first, then takes the name.
bool State::WriteAtomically(const fs::path& path, std::string_view text, std::string& error) {
    const fs::path side = path.string() + ".tmp";
    {
        // The inner block closes the stream before the rename. The side file sits beside its
        // target, config.json.tmp for config.json, because a rename replaces in one step just
        // within a file system.
        std::ofstream out(side, std::ios::binary | std::ios::trunc);
        out.write(text.data(), static_cast<std::streamsize>(text.size()));
        // Flushing pushes buffered data out, so a full disk shows up here, before the old file is
        // replaced. A failed open is caught here as well.
        if (!out.flush()) {
            error = "cannot write " + side.string();
            return false;
        }
    }
    std::error_code ec;
    fs::rename(side, path, ec);
    if (ec) {
        error = "cannot replace " + path.string() + ": " + ec.message();
        fs::remove(side, ec);
        return false;
    }
    return true;
}

}  // namespace devserver
