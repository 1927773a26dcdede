/*
 * Checks the application layer: where data is kept, facts taken from settings, the quit flag, and
 * handing web addresses to an external browser. Settings and the quit flag are process-wide, so
 * the base fixture resets them after each test. For the browser tests a small shell script takes
 * the browser's place and writes its arguments to a file. The launch does not wait for the
 * program, so those tests poll for the file and then for the child process to disappear.
 */
#include "engine/platform/Application.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <thread>

#include "engine/platform/Log.h"
#include "engine/platform/Settings.h"
#include "tests/support/ReadFile.h"
#include "tests/support/TempDir.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

// Sets or clears an environment variable for the scope of a test.
class ScopedEnv {
  public:
    // Passing nullopt removes the variable, which differs from setting it to empty text. The old
    // value is copied first, as the pointer from getenv may become invalid once the environment
    // changes.
    ScopedEnv(const char* name, std::optional<std::string> value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        if (value) {
            setenv(name, value->c_str(), 1);
        } else {
            unsetenv(name);
        }
    }
    ~ScopedEnv() {
        // A variable that was unset before is removed again, not left behind as an empty one.
        if (old_) {
            setenv(name_, old_->c_str(), 1);
        } else {
            unsetenv(name_);
        }
    }

  private:
    // Only the pointer is kept, so the name must outlive this object; the string literals used
    // here do.
    const char* name_;
    std::optional<std::string> old_;
};

class ApplicationTest : public ::testing::Test {
  protected:
    void TearDown() override {
        Settings::Reset();
        Application::ResetQuit();
    }
};

TEST_F(ApplicationTest, DefaultDataFolderFollowsXdgThenHome) {
    struct Case {
        std::optional<std::string> xdg;
        std::string expected;
    };
    const Case cases[] = {
        {"/data/xdg", "/data/xdg/ninefold"},
        {std::nullopt, "/home/player/.local/share/ninefold"},
        {"", "/home/player/.local/share/ninefold"},
        {"relative/xdg", "/home/player/.local/share/ninefold"},  // relative values are invalid
    };
    // Stays in force for all rows, while the inner object restores XDG_DATA_HOME at the end of
    // each pass.
    ScopedEnv home("HOME", "/home/player");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.xdg.value_or("(unset)"));
        ScopedEnv xdg("XDG_DATA_HOME", c.xdg);
        EXPECT_EQ(Application::DefaultDataFolder(), fs::path(c.expected));
    }
}

TEST_F(ApplicationTest, UseDataFolderCreatesParentsAndRefusesFiles) {
    testing_support::TempDir dir;
    const fs::path nested = dir / "a" / "b" / "ninefold";
    ASSERT_TRUE(Application::UseDataFolder(nested));
    EXPECT_TRUE(fs::is_directory(nested));
    EXPECT_EQ(Application::persistentDataPath(), nested);
    ASSERT_TRUE(Application::UseDataFolder(nested));  // already there is fine

    std::ofstream(dir / "file") << "x";
    // Neither a regular file nor a path below one can become a folder. The last check shows that
    // refused calls leave the folder chosen earlier in place.
    EXPECT_FALSE(Application::UseDataFolder(dir / "file").ok());
    EXPECT_FALSE(Application::UseDataFolder(dir / "file" / "below").ok());
    EXPECT_FALSE(Application::UseDataFolder("").ok());
    EXPECT_EQ(Application::persistentDataPath(), nested);
}

TEST_F(ApplicationTest, FactsComeFromSettings) {
    Settings::LoadJson(nlohmann::json::parse(
        R"({"app": {"identifier": "org.example.test", "company": "Co", "name": "Game"}})"));
    EXPECT_EQ(Application::identifier(), "org.example.test");
    EXPECT_EQ(Application::companyName(), "Co");
    EXPECT_EQ(Application::productName(), "Game");
}

TEST_F(ApplicationTest, QuitIsAFlagUntilReset) {
    EXPECT_FALSE(Application::IsQuitRequested());
    Application::Quit();
    // A second request changes nothing, and one reset clears both: this is a flag, not a counter.
    // Quit also returns to its caller, which has to check the flag.
    Application::Quit();
    EXPECT_TRUE(Application::IsQuitRequested());
    Application::ResetQuit();
    EXPECT_FALSE(Application::IsQuitRequested());
}

// A browser stand-in that records its arguments, one per line after their count.
class ApplicationOpenUrlTest : public ApplicationTest {
  protected:
    void SetUp() override {
        script_ = dir_ / "browser.sh";
        // The script finds its own folder through $0 and writes to argv.tmp first. The final mv is
        // a rename within one folder, so a poller that sees argv sees it complete.
        std::ofstream(script_)
            << "#!/bin/sh\n"
               "out=\"$(dirname \"$0\")/argv\"\n"
               "{ echo \"$#\"; for a in \"$@\"; do printf '%s\\n' \"$a\"; done; }"
               " > \"$out.tmp\" && mv \"$out.tmp\" \"$out\"\n";
        // The script is started as a program, so it needs the execute bit.
        chmod(script_.c_str(), 0700);
        UseBrowser(script_.string());
    }

    static void UseBrowser(const std::string& command) {
        nlohmann::json root;
        root["device"]["browser_command"] = command;
        Settings::LoadJson(root);
    }

    // The browser runs on its own; wait for its record to appear.
    std::optional<std::string> RecordedArguments() {
        const fs::path out = dir_ / "argv";
        // Waits at most 3000 times 10 ms, about 30 seconds, so a browser that never starts gives
        // nullopt instead of a hang.
        for (int i = 0; i < 3000 && !fs::exists(out); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        if (!fs::exists(out)) return std::nullopt;
        return testing_support::ReadFile(out);
    }

    // Waits until no child of this process is left, exited-but-unreaped ones included.
    static bool AllChildrenReaped() {
        for (int i = 0; i < 3000; ++i) {
            std::string children;
            // Linux lists children per thread, under the thread that created them, so the files of
            // all threads are joined. Reading just one could miss a child started from another
            // thread.
            for (const auto& task : fs::directory_iterator("/proc/self/task")) {
                children += testing_support::ReadFile(task.path() / "children");
            }
            // The files hold process ids separated by spaces, so text with nothing but blanks
            // means no child is left.
            if (children.find_first_not_of(" \n") == std::string::npos) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }

    testing_support::TempDir dir_;
    fs::path script_;
};

TEST_F(ApplicationOpenUrlTest, HostileAddressArrivesAsOneLiteralArgument) {
    const std::string marker = (dir_ / "pwned").string();
    // Written so that a shell would run the touch commands and create the marker. ${IFS} stands
    // for a separator because an address with a real space is refused before it gets this far.
    const std::string url = "https://example.com/?q=a;touch${IFS}" + marker + "&r=$(touch${IFS}" +
                            marker + ")&s=`touch${IFS}" + marker + "`&t='\"|>x";
    ASSERT_TRUE(Application::OpenURL(url));
    std::optional<std::string> recorded = RecordedArguments();
    ASSERT_TRUE(recorded.has_value());
    // The leading 1 is the argument count: the address was neither split nor expanded, and no
    // other argument came with it.
    EXPECT_EQ(*recorded, "1\n" + url + "\n");
    EXPECT_FALSE(fs::exists(marker));
    EXPECT_FALSE(fs::exists(dir_ / "x"));
    EXPECT_TRUE(AllChildrenReaped());
}

TEST_F(ApplicationOpenUrlTest, OnlyPlainWebAddressesAreOpened) {
    // The entry with an embedded NUL gives its length, 22, because a plain literal would end at
    // the NUL and become an acceptable address. The one starting with a dash could be read as an
    // option by a browser.
    const std::string refused[] = {
        "",
        "http://",
        "https://",
        "ftp://example.com/",
        "file:///etc/passwd",
        "javascript:alert(1)",
        "-https://example.com",
        " https://example.com",
        "https://example.com/a b",
        "https://example.com/\n--new-window",
        "https://example.com/\t",
        std::string("https://example.com/\0x", 22),
        "https://example.com/\x7f",
        "httpx://example.com",
    };
    for (const std::string& url : refused) {
        SCOPED_TRACE(url);
        log::Capture capture;
        EXPECT_FALSE(Application::OpenURL(url).ok());
        // A refusal is both returned and logged, with exactly one error line per address.
        EXPECT_EQ(capture.Count("error: OpenURL"), 1u);
    }
    // Schemes are case-insensitive; only this address reaches the browser.
    ASSERT_TRUE(Application::OpenURL("HTTP://example.com/ok"));
    // The scheme is accepted in capitals and passed on as written, not turned into lower case.
    EXPECT_EQ(RecordedArguments().value_or(""), "1\nHTTP://example.com/ok\n");
}

TEST_F(ApplicationOpenUrlTest, EmptyCommandOnlyLogsAndMissingCommandFails) {
    UseBrowser("");
    log::Capture capture;
    EXPECT_TRUE(Application::OpenURL("https://example.com/help"));
    EXPECT_TRUE(capture.Contains("https://example.com/help"));

    UseBrowser((dir_ / "no-such-browser").string());
    Status status = Application::OpenURL("https://example.com/help");
    EXPECT_FALSE(status.ok());
    // A program that cannot be started is reported to the caller, with its name in the error text.
    EXPECT_NE(status.error().find("no-such-browser"), std::string::npos);
}

}  // namespace
}  // namespace engine
