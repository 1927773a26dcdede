/*
 * Sends log lines to stderr, an optional append-mode file and any live captures through one
 * function, Write, which the public log calls reach with a level. These destinations sit in one
 * process-wide state behind a single mutex, so lines from several threads do not interleave. A
 * Capture enrols its own vector on construction and withdraws it on destruction.
 */
#include "engine/platform/Log.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <mutex>

namespace engine {
namespace {

struct LogState {
    std::mutex mutex;
    std::ofstream file;
    bool quiet = false;
    int nextCaptureId = 1;
    // Borrowed pointers to the vectors inside live Captures; each destructor erases its entry
    // before its vector dies.
    std::map<int, std::vector<std::string>*> captures;
};

LogState& State() {
    static LogState state;
    return state;
}

void Write(LogLevel level, std::string_view line, bool evenWhenQuiet = false) {
    LogState& s = State();
    std::lock_guard lock(s.mutex);
    const char* tag = level == LogLevel::Error ? "error: " : "";
    if (!s.quiet || evenWhenQuiet) {
        std::fprintf(stderr, "%s%.*s\n", tag, static_cast<int>(line.size()), line.data());
    }
    if (s.file.is_open()) {
        s.file << tag << line << '\n';
        // Flushed per line because LogFatal aborts, and abort need not flush open streams.
        s.file.flush();
    }
    for (auto& [id, lines] : s.captures) {
        lines->push_back(std::string(tag) + std::string(line));
    }
}

}  // namespace

void Log(std::string_view line) {
    Write(LogLevel::Info, line);
}
void LogError(std::string_view line) {
    Write(LogLevel::Error, line);
}
void LogFatal(std::string_view line) {
    Write(LogLevel::Error, line, true);
    std::abort();
}

namespace log {

std::string Excerpt(std::string_view text, std::size_t most) {
    if (text.size() <= most) return std::string(text);
    // The limit covers only the kept text: 5000 bytes with a limit of 4096 give 4096 bytes plus
    // "... (5000 bytes)".
    return std::string(text.substr(0, most)) + "... (" + std::to_string(text.size()) + " bytes)";
}

void AttachFile(const std::filesystem::path& path) {
    LogState& s = State();
    std::lock_guard lock(s.mutex);
    s.file.close();
    s.file.clear();
    s.file.open(path, std::ios::app);
    if (!s.file.is_open()) {
        // Written directly because the mutex is held and not recursive: LogError would lock it
        // again.
        std::fprintf(stderr, "error: cannot open the log file %s; logging to stderr only\n",
                     path.c_str());
    }
}

void DetachFile() {
    LogState& s = State();
    std::lock_guard lock(s.mutex);
    s.file.close();
}

void SetQuiet(bool quiet) {
    LogState& s = State();
    std::lock_guard lock(s.mutex);
    s.quiet = quiet;
}

Capture::Capture() {
    LogState& s = State();
    std::lock_guard lock(s.mutex);
    id_ = s.nextCaptureId++;
    s.captures[id_] = &lines_;
}

Capture::~Capture() {
    LogState& s = State();
    std::lock_guard lock(s.mutex);
    s.captures.erase(id_);
}

bool Capture::Contains(std::string_view fragment) const {
    return Count(fragment) > 0;
}

size_t Capture::Count(std::string_view fragment) const {
    LogState& s = State();
    std::lock_guard lock(s.mutex);
    size_t n = 0;
    for (const auto& line : lines_) {
        // Counts matching lines, not occurrences; error lines include their "error: " tag.
        if (line.find(fragment) != std::string::npos) ++n;
    }
    return n;
}

}  // namespace log
}  // namespace engine
