/*
 * Settles where the game keeps its data, answers who the game is from the settings, carries the
 * quit request and starts a browser. DefaultDataFolder only works out a path; UseDataFolder
 * creates a folder and records it, and until that succeeds persistentDataPath is empty. Quit
 * merely raises an atomic flag that the run loop has to poll. OpenURL checks the address first,
 * then spawns the configured command and leaves a detached thread to collect its exit.
 */
#include "engine/platform/Application.h"

#include <pwd.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <system_error>
#include <thread>
#include <vector>

#include "engine/platform/Log.h"
#include "engine/platform/Settings.h"

// POSIX leaves this declaration to the program. It is passed to posix_spawnp so the browser
// inherits our environment, display variables included.
extern char** environ;

namespace engine {
namespace {

namespace fs = std::filesystem;

constexpr const char* kFolderName = "ninefold";

std::atomic<bool> g_quit{false};

// A function-local static is built on first use, so the path is ready even for callers that run
// during static initialisation.
fs::path& DataPath() {
    static fs::path path;
    return path;
}

// An unset variable and one set to nothing look the same to callers, and std::string is never
// built from a null pointer.
std::string EnvOrEmpty(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

fs::path HomeFolder() {
    std::string home = EnvOrEmpty("HOME");
    if (!home.empty()) return home;
    // No HOME (some service managers): ask the user database.
    std::vector<char> buffer(16384);
    passwd entry{};
    passwd* found = nullptr;
    // A missing user entry also returns 0, with found left null, hence both tests. pw_dir points
    // into buffer, so the path is built from it before buffer goes away.
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 &&
        found != nullptr && found->pw_dir != nullptr && found->pw_dir[0] != '\0') {
        return found->pw_dir;
    }
    return {};
}

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i) {
        char c = text[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != prefix[i]) return false;
    }
    return true;
}

// A web address safe to hand to a browser as one argument.
bool IsWebAddress(std::string_view url) {
    size_t schemeLength = 0;
    if (StartsWithNoCase(url, "https://")) {
        schemeLength = 8;
    } else if (StartsWithNoCase(url, "http://")) {
        schemeLength = 7;
    } else {
        return false;
    }
    if (url.size() == schemeLength) return false;
    for (char c : url) {
        // Where char is signed, a UTF-8 byte such as 0xC3 would be -61 and fall under the 0x20
        // limit; as unsigned it is 195 and passes.
        auto byte = static_cast<unsigned char>(c);
        if (byte <= 0x20 || byte == 0x7f) return false;
    }
    return true;
}

}  // namespace

fs::path Application::DefaultDataFolder() {
    std::string xdg = EnvOrEmpty("XDG_DATA_HOME");
    // Relative values are invalid by the XDG rules and would depend on the working folder.
    if (!xdg.empty() && fs::path(xdg).is_absolute()) return fs::path(xdg) / kFolderName;
    fs::path home = HomeFolder();
    // With no home at all the game still gets a usable path, but a temporary folder may be emptied
    // between runs, so the choice is logged.
    if (home.empty()) {
        std::error_code ec;
        fs::path temp = fs::temp_directory_path(ec);
        if (ec) temp = "/tmp";
        LogError("no home folder; using " + (temp / kFolderName).string() + " for data");
        return temp / kFolderName;
    }
    return home / ".local" / "share" / kFolderName;
}

// On any error the previously recorded folder stays in force. A folder that already exists is not
// an error.
Status Application::UseDataFolder(const fs::path& dir) {
    if (dir.empty()) return Error{"the data folder path is empty"};
    std::error_code ec;
    fs::create_directories(dir, ec);
    if (ec) return Error{"cannot create the data folder " + dir.string() + ": " + ec.message()};
    if (!fs::is_directory(dir, ec)) {
        return Error{"the data folder " + dir.string() + " is not a folder"};
    }
    // Made absolute so that a later change of working folder cannot move the data. Normalising is
    // purely textual, "/a/./b/../c" to "/a/c", and does not resolve symbolic links.
    fs::path absolute = fs::absolute(dir, ec);
    DataPath() = ec ? dir : absolute.lexically_normal();
    return Status::Ok();
}

const fs::path& Application::persistentDataPath() {
    return DataPath();
}

std::string Application::identifier() {
    return Settings::GetString("app.identifier", "com.ninefold.sudoku");
}

std::string Application::companyName() {
    return Settings::GetString("app.company", "Ninefold Games");
}

std::string Application::productName() {
    return Settings::GetString("app.name", "Ninefold");
}

void Application::Quit() {
    g_quit.store(true);
}
bool Application::IsQuitRequested() {
    return g_quit.load();
}
void Application::ResetQuit() {
    g_quit.store(false);
}

Status Application::OpenURL(std::string_view url) {
    if (!IsWebAddress(url)) {
        LogError("OpenURL: refused an address that is not a plain http(s) URL");
        return Error{"not an http(s) address"};
    }
    std::string address(url);
    std::string command = Settings::GetString("device.browser_command", "");
    if (command.empty()) {
        Log("OpenURL: " + address);
        return Status::Ok();
    }

    // The command is one program name looked up on PATH and is not split at spaces, so it cannot
    // carry options. The array must end in null, and both strings must outlive the spawn call.
    std::vector<char*> argv = {command.data(), address.data(), nullptr};
    pid_t pid = 0;
    int rc = posix_spawnp(&pid, command.c_str(), nullptr, nullptr, argv.data(), environ);
    // posix_spawnp returns the error number itself and need not set errno. Zero means only that a
    // process was started, not that a page opened.
    if (rc != 0) {
        std::string reason = std::strerror(rc);
        LogError("OpenURL: cannot start '" + command + "': " + reason);
        return Error{"cannot start the browser command '" + command + "': " + reason};
    }
    Log("OpenURL: opened " + address + " with " + command);
    // Reap the browser launcher whenever it exits, so it never lingers as a zombie; waiting
    // on this one pid leaves other children to their owners.
    try {
        // The pid is captured by value because OpenURL returns long before the browser may exit. A
        // signal can interrupt the wait, so EINTR tries again.
        std::thread([pid] {
            while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
            }
        }).detach();
    } catch (const std::system_error&) {
        // The browser is already running, so this is logged and the call still succeeds.
        LogError("OpenURL: cannot start a thread to reap the browser launcher");
    }
    return Status::Ok();
}

}  // namespace engine
