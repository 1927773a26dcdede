#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class LogLevel { Info, Error };

// The platform log: every line goes to stderr and, once a file is attached, to
// ninefold.log in the data folder. Safe to call from any thread.
void Log(std::string_view line);
void LogError(std::string_view line);
// For a path that cannot go on: logs `line` as an error, on stderr even when the log is
// quiet, then aborts the process.
[[noreturn]] void LogFatal(std::string_view line);

namespace log {

// A flag as the kit's log lines write it.
inline const char* TrueFalse(bool value) {
    return value ? "True" : "False";
}

// `text` as a log line may carry outside input (a reply's body, a parser's message about
// one): whole up to `most` bytes, else its first `most` and the full size, so what a server
// sends cannot make a line of megabytes.
std::string Excerpt(std::string_view text, std::size_t most = 4096);

// Appends to `path` from now on; a file that cannot be opened is reported on stderr
// and logging goes on to stderr alone.
void AttachFile(const std::filesystem::path& path);
void DetachFile();

// Keeps lines off stderr (tests and benchmarks that expect failures).
void SetQuiet(bool quiet);

using Sink = std::function<void(LogLevel, std::string_view)>;

// Sees every line while it lives; for tests that check what was logged.
class Capture {
  public:
    Capture();
    ~Capture();
    Capture(const Capture&) = delete;
    Capture& operator=(const Capture&) = delete;

    const std::vector<std::string>& lines() const { return lines_; }
    bool Contains(std::string_view fragment) const;
    size_t Count(std::string_view fragment) const;
    void Clear() { lines_.clear(); }

  private:
    std::vector<std::string> lines_;
    int id_;
};

}  // namespace log
}  // namespace engine
