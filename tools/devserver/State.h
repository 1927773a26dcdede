#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "tools/devserver/Config.h"

namespace devserver {

// The files a state folder holds beside config.json and requests.sqlite; each is served as
// it stands, so a test can also serve a damaged body.
enum class File { ConsentDocument, RemoteConfig, RemoteText };

// "consent_document.json", "remote_config.json" or "sudoku_analytic.txt".
const char* FileName(File file);

// The server's state folder. Not thread-safe: the server calls it under one lock.
class State {
  public:
    using LogLine = std::function<void(const std::string&)>;

    State(std::filesystem::path dir, LogLine log);

    const std::filesystem::path& dir() const { return dir_; }

    // Creates the folder and writes every missing file with its default. False with a
    // reason when the folder cannot be made or written.
    bool Prepare(std::string& error);

    // The configuration in force: config.json, read again whenever its text changed (the
    // defaults when it is missing). Null with the reason while the file is bad; the reason
    // is logged once per bad text.
    const Config* Current(std::string& error);
    // Counts one failure of `endpoint` off its fail_next and writes the count back; true when
    // this request is to fail, with the failures still to come in `left`. Call after Current
    // succeeded.
    bool TakeFailure(std::string_view endpoint, int& left);
    // Installs a whole configuration, or a merge patch (RFC 7386) over the one in force,
    // when the result reads as a configuration; the file is written either way it succeeds.
    bool Replace(const nlohmann::json& json, std::string& error);
    bool Patch(const nlohmann::json& patch, std::string& error);

    // A file's text, written back with its default first when it is missing.
    std::string Read(File file);
    bool Write(File file, std::string_view text, std::string& error);

  private:
    bool Save(const Config& config, std::string& error);
    bool WriteAtomically(const std::filesystem::path& path, std::string_view text,
                         std::string& error);

    std::filesystem::path dir_;
    LogLine log_;
    std::optional<std::string> seenText_;  // config.json as last read; nullopt: never read
    std::optional<Config> config_;         // what seenText_ reads as, when it is good
    std::string configError_;              // why seenText_ is bad
};

}  // namespace devserver
