/*
 * Exercises the key-value store behind Prefs from two sides: through its own static calls, and
 * through a separate SQLite connection (RawDb) that sees only what was committed. Prefs is
 * process-wide state, so the fixture closes it around each test, and a reopen is what proves that
 * a value came from the file. Crash tests fork a child that opens the store, kill it with SIGKILL
 * and inspect the file it leaves. Damage tests plant broken files and check that Open sets them
 * aside and starts afresh.
 */
#include "engine/platform/Prefs.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <limits>
#include <string>
#include <variant>
#include <vector>

#include "engine/platform/Log.h"
#include "tests/support/ReadFile.h"
#include "tests/support/TempDir.h"

namespace {

namespace fs = std::filesystem;
using engine::Prefs;

using testing_support::ReadFile;

// Replaces whatever the file held. The stream closes on return, so the bytes can be read at once;
// the parent folder must already exist.
void WriteFile(const fs::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// Text that differs per seed, so a value read back under the wrong key shows.
std::string BigText(uint32_t seed, size_t size = 6 * 1024) {
    // The text depends on seed and size alone, so a test can rebuild the expected value instead of
    // keeping it. The arithmetic wraps modulo 2^32 by design. Letters come from the upper bits
    // because the low bits of such a generator repeat after short cycles. For seed 0, x starts at
    // 1, the first step gives 1103527590, and 16838 % 26 = 16 makes the first letter 'q'.
    std::string text(size, ' ');
    uint32_t x = seed * 2654435761u + 1;
    for (char& c : text) {
        x = x * 1103515245u + 12345u;
        c = static_cast<char>('a' + (x >> 16) % 26);
    }
    return text;
}

// Files in `dir` named like a kept damaged store (sidecars excluded).
std::vector<fs::path> DamagedCopies(const fs::path& dir) {
    std::vector<fs::path> found;
    for (const auto& entry : fs::directory_iterator(dir)) {
        std::string name = entry.path().filename().string();
        // A sidecar carries the full name of its copy plus -wal or -shm, so the prefix alone would
        // count one damaged store several times.
        if (name.starts_with("prefs.sqlite.damaged-") && !name.ends_with("-wal") &&
            !name.ends_with("-shm")) {
            found.push_back(entry.path());
        }
    }
    return found;
}

// A plain SQLite connection, as a person with the sqlite3 shell would have.
class RawDb {
  public:
    explicit RawDb(const fs::path& file, int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE) {
        // The result code is kept for ok() instead of failing here. SQLite usually sets db_ even
        // when opening fails, so the destructor closes it in either case; closing a null handle
        // does nothing.
        rc_ = sqlite3_open_v2(file.c_str(), &db_, flags, nullptr);
    }
    ~RawDb() { sqlite3_close(db_); }
    bool ok() const { return rc_ == SQLITE_OK; }
    int Exec(const std::string& sql) {
        // Runs all statements in sql in order, stopping at the first error, and returns the SQLite
        // result code for the caller to check.
        return sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, nullptr);
    }
    // Every row, columns joined with '|' as the shell prints them.
    std::vector<std::string> Rows(const std::string& sql) {
        std::vector<std::string> rows;
        sqlite3_stmt* stmt = nullptr;
        // A statement that does not compile fails the test here, so a caller expecting no rows
        // cannot pass because of a misspelt query.
        if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK) {
            ADD_FAILURE() << sql << ": " << sqlite3_errmsg(db_);
            return rows;
        }
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            std::string row;
            for (int c = 0; c < sqlite3_column_count(stmt); ++c) {
                if (c > 0) row += '|';
                auto text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, c));
                // sqlite3_column_text gives a null pointer for an SQL NULL, which must not be
                // appended to a std::string.
                row += text ? text : "NULL";
            }
            rows.push_back(row);
        }
        sqlite3_finalize(stmt);
        return rows;
    }

  private:
    sqlite3* db_ = nullptr;
    int rc_;
};

class PrefsTest : public ::testing::Test {
  protected:
    // A test may leave a store behind, even an in-memory one made by use before Open; closing it
    // gives the next test a clean start.
    void SetUp() override { Prefs::Close(); }
    // Runs before dir_ is destroyed, so the store lets go of its file while the folder still
    // exists. Write-behind is a static setting and would otherwise carry over into the next test.
    void TearDown() override {
        Prefs::Close();
        Prefs::SetWriteBehind(false);
    }
    // Kills a writer mid-stream; every change it acknowledged must be in the file. With
    // write-behind it acknowledges after each Flush, as the game does before showing a frame.
    void KillMidStream(bool writeBehind);
    fs::path file() const { return dir_ / "prefs.sqlite"; }

    testing_support::TempDir dir_;
};

using Value = std::variant<int, float, std::string>;

// get_if gives null for the types the variant does not hold, so exactly one setter runs.
void Set(std::string_view key, const Value& value) {
    if (auto* i = std::get_if<int>(&value)) Prefs::SetInt(key, *i);
    if (auto* f = std::get_if<float>(&value)) Prefs::SetFloat(key, *f);
    if (auto* s = std::get_if<std::string>(&value)) Prefs::SetString(key, *s);
}

// Reads back with a default that differs from the stored value, so a miss shows.
void ExpectStored(std::string_view key, const Value& value) {
    SCOPED_TRACE("key '" + std::string(key) + "'");
    if (auto* i = std::get_if<int>(&value)) {
        // Flipping the lowest bit gives a different int without overflow: INT_MAX becomes INT_MAX
        // - 1, where adding 1 would be undefined.
        EXPECT_EQ(Prefs::GetInt(key, *i ^ 1), *i);
    }
    if (auto* f = std::get_if<float>(&value)) {
        // Exact comparison is right here, since each finite float and each infinity survives the
        // trip through SQLite's 8-byte REAL unchanged.
        EXPECT_EQ(Prefs::GetFloat(key, *f == 0 ? 1.0f : 0.0f), *f);
    }
    if (auto* s = std::get_if<std::string>(&value)) {
        EXPECT_EQ(Prefs::GetString(key, *s + "?"), *s);
    }
}

TEST_F(PrefsTest, RoundTripsEveryTypeAndSurvivesReopen) {
    // The explicit length 3 keeps the byte after the NUL; without it the string would end at "a".
    // The last key would break out of a statement built by pasting text together, so it passes
    // only if keys are bound or escaped. NaN is absent because SetFloat refuses it.
    const std::vector<std::pair<std::string, Value>> cases = {
        {"Hints", 3},
        {"IntMin", std::numeric_limits<int>::min()},
        {"IntMax", std::numeric_limits<int>::max()},
        {"Volume", 0.75f},
        {"FloatMax", std::numeric_limits<float>::max()},
        {"Denormal", std::numeric_limits<float>::denorm_min()},
        {"Infinity", -std::numeric_limits<float>::infinity()},
        {"Name", std::string("ünïcødé ✓")},
        {"Board", BigText(7)},
        {"EmbeddedNul", std::string("a\0b", 3)},
        {"NotUtf8", std::string("\xff\xfe\x80")},
        {"it's'); DROP TABLE prefs; --", std::string("quoted key")},
    };
    ASSERT_TRUE(Prefs::Open(file()).ok());
    for (const auto& [key, value] : cases) Set(key, value);
    // Views without storage: an empty key and an empty value are data, not NULL.
    Prefs::SetString(std::string_view{}, std::string_view{});
    for (const auto& [key, value] : cases) ExpectStored(key, value);

    // The reads above could be answered from memory; after closing and reopening they have to come
    // from the file.
    Prefs::Close();
    ASSERT_TRUE(Prefs::Open(file()).ok());
    for (const auto& [key, value] : cases) ExpectStored(key, value);
    EXPECT_TRUE(Prefs::HasKey(""));
    EXPECT_EQ(Prefs::GetString("", "default"), "");
}

TEST_F(PrefsTest, OtherTypeReadsDefaultAndSetReplacesType) {
    ASSERT_TRUE(Prefs::Open(file()).ok());
    Prefs::SetInt("int", 5);
    Prefs::SetFloat("float", 2.5f);
    // The text "7" must not be converted for GetInt: a stored type answers only its own getter.
    Prefs::SetString("string", "7");
    EXPECT_EQ(Prefs::GetString("int", "d"), "d");
    EXPECT_EQ(Prefs::GetFloat("int", -1.0f), -1.0f);
    EXPECT_EQ(Prefs::GetInt("float", -1), -1);
    EXPECT_EQ(Prefs::GetString("float", "d"), "d");
    EXPECT_EQ(Prefs::GetInt("string", -1), -1);
    EXPECT_EQ(Prefs::GetFloat("string", -1.0f), -1.0f);
    EXPECT_EQ(Prefs::GetInt("missing", 42), 42);

    Prefs::SetString("int", "now text");
    EXPECT_EQ(Prefs::GetString("int"), "now text");
    EXPECT_EQ(Prefs::GetInt("int", -1), -1);
}

TEST_F(PrefsTest, NanIsRefusedAndKeepsTheOldValue) {
    ASSERT_TRUE(Prefs::Open(file()).ok());
    Prefs::SetFloat("Speed", 1.25f);
    engine::log::Capture capture;
    // SQLite turns a bound NaN into NULL, so a NaN that got through could not be read back as a
    // float.
    Prefs::SetFloat("Speed", std::nanf(""));
    EXPECT_EQ(Prefs::GetFloat("Speed"), 1.25f);
    EXPECT_TRUE(capture.Contains("NaN"));
}

TEST_F(PrefsTest, HasKeyDeleteKeyDeleteAll) {
    ASSERT_TRUE(Prefs::Open(file()).ok());
    Prefs::SetInt("a", 1);
    Prefs::SetString("b", "2");
    Prefs::SetFloat("c", 3.0f);
    EXPECT_TRUE(Prefs::HasKey("a"));
    EXPECT_FALSE(Prefs::HasKey("A"));

    Prefs::DeleteKey("a");
    EXPECT_FALSE(Prefs::HasKey("a"));
    EXPECT_EQ(Prefs::GetInt("a", -1), -1);
    EXPECT_TRUE(Prefs::HasKey("b"));
    Prefs::DeleteKey("never-set");  // harmless

    Prefs::DeleteAll();
    EXPECT_FALSE(Prefs::HasKey("b"));
    EXPECT_FALSE(Prefs::HasKey("c"));
    Prefs::Close();
    // Reopening shows that DeleteAll reached the file and did not merely empty the values held in
    // memory.
    ASSERT_TRUE(Prefs::Open(file()).ok());
    EXPECT_FALSE(Prefs::HasKey("b"));
}

TEST_F(PrefsTest, FileIsAPlainSqliteTable) {
    ASSERT_TRUE(Prefs::Open(file()).ok());
    Prefs::SetInt("Hints", 3);
    Prefs::SetFloat("Volume", 0.5f);
    Prefs::SetString("Name", "Ada");

    // Read while the store is open: every Set is already committed.
    RawDb raw(file());
    ASSERT_TRUE(raw.ok());
    // pk is 1 for the first column of the primary key and 0 for a column outside it, so "key|1"
    // means that key alone identifies a row.
    EXPECT_EQ(raw.Rows("SELECT name, pk FROM pragma_table_info('prefs') ORDER BY cid"),
              (std::vector<std::string>{"key|1", "type|0", "value|0"}));
    EXPECT_EQ(raw.Rows("SELECT key, type, typeof(value), value FROM prefs ORDER BY key"),
              (std::vector<std::string>{"Hints|int|integer|3", "Name|string|text|Ada",
                                        "Volume|float|real|0.5"}));
    EXPECT_EQ(raw.Rows("PRAGMA journal_mode"), (std::vector<std::string>{"wal"}));
    // The mask keeps the primary result code in the low byte. An extended code such as
    // SQLITE_CONSTRAINT_CHECK, 275, becomes 19, which is SQLITE_CONSTRAINT.
    EXPECT_EQ(raw.Exec("INSERT INTO prefs VALUES ('x', 'bool', 1)") & 0xff, SQLITE_CONSTRAINT);
}

TEST_F(PrefsTest, SaveMovesEverythingIntoTheMainFile) {
    ASSERT_TRUE(Prefs::Open(file()).ok());
    Prefs::SetString("Board", BigText(1));
    Prefs::Save();

    // The main file alone, without its WAL, must now hold the value.
    fs::path copy = dir_ / "copy.sqlite";
    // In WAL mode a commit may sit only in the -wal file. Copying the main file under a new name
    // leaves that behind, so the query finds the row only if Save has moved it across.
    fs::copy_file(file(), copy);
    RawDb raw(copy);
    EXPECT_EQ(raw.Rows("SELECT value FROM prefs WHERE key = 'Board'"),
              (std::vector<std::string>{BigText(1)}));
}

TEST_F(PrefsTest, UseBeforeOpenWorksInMemoryAndWarnsOnce) {
    engine::log::Capture capture;
    Prefs::SetInt("Hints", 2);
    Prefs::SetString("Name", "x");
    EXPECT_EQ(Prefs::GetInt("Hints"), 2);
    EXPECT_FALSE(Prefs::IsOpen());
    EXPECT_EQ(capture.Count("will not persist"), 1u);

    ASSERT_TRUE(Prefs::Open(file()).ok());
    EXPECT_TRUE(Prefs::IsOpen());
    // Values set before Open live in a temporary store and are dropped, not merged into the file.
    EXPECT_FALSE(Prefs::HasKey("Hints"));
    EXPECT_EQ(capture.Count("will not persist"), 1u);
}

TEST_F(PrefsTest, UnusableFolderFallsBackToMemory) {
    // A regular file stands where the folder should be, so creating the folder fails whatever the
    // user's permissions are.
    WriteFile(dir_ / "not-a-folder", "x");
    engine::log::Capture capture;
    engine::Status status = Prefs::Open(dir_ / "not-a-folder" / "prefs.sqlite");
    EXPECT_FALSE(status.ok());
    EXPECT_NE(status.error().find("not-a-folder"), std::string::npos) << status.error();
    EXPECT_TRUE(capture.Contains("will not persist"));
    // After a failed Open the store counts as open although it lives in memory, unlike use before
    // any Open, where IsOpen stays false.
    EXPECT_TRUE(Prefs::IsOpen());
    Prefs::SetInt("Hints", 4);
    EXPECT_EQ(Prefs::GetInt("Hints"), 4);
    EXPECT_EQ(ReadFile(dir_ / "not-a-folder"), "x");
}

// A lock says nothing about the data: the file must stay where it is, tables and all.
TEST_F(PrefsTest, LockedDatabaseIsNotTreatedAsDamaged) {
    RawDb other(file());
    ASSERT_EQ(other.Exec("CREATE TABLE scores (points INTEGER); INSERT INTO scores VALUES (9);"),
              SQLITE_OK);
    // This database is not in WAL mode yet, so an exclusive transaction shuts out readers as well
    // as writers until the COMMIT below.
    ASSERT_EQ(other.Exec("BEGIN EXCLUSIVE"), SQLITE_OK);

    engine::log::Capture capture;
    EXPECT_FALSE(Prefs::Open(file()).ok());
    EXPECT_TRUE(DamagedCopies(dir_.path()).empty());
    ASSERT_EQ(other.Exec("COMMIT"), SQLITE_OK);

    // The second Open needs no Close after the failed one, and adds the prefs table next to scores
    // in the same file.
    ASSERT_TRUE(Prefs::Open(file()).ok());
    Prefs::SetInt("Hints", 1);
    Prefs::Close();
    EXPECT_EQ(other.Rows("SELECT points FROM scores"), (std::vector<std::string>{"9"}));
    EXPECT_EQ(other.Rows("SELECT value FROM prefs"), (std::vector<std::string>{"1"}));
}

TEST_F(PrefsTest, KilledProcessLosesNothingAlreadySet) {
    KillMidStream(false);
}

TEST_F(PrefsTest, KilledProcessLosesNothingFlushedBehindItsWrites) {
    KillMidStream(true);
}

// Reads see a change at once; the file has it once flushed; a delete or a close waits for the
// writes queued before it, so the file never goes back to an older value.
TEST_F(PrefsTest, WriteBehindAnswersFromMemoryAndCommitsInOrder) {
    Prefs::SetWriteBehind(true);
    ASSERT_TRUE(Prefs::Open(file()).ok());
    // Overwriting the same two keys 200 times piles up writes, so a stale one applied late would
    // show as a value other than 199.
    for (int i = 0; i < 200; ++i) {
        Prefs::SetInt("Counter", i);
        Prefs::SetString("Text", BigText(static_cast<uint32_t>(i), 300));
    }
    Prefs::SetFloat("Gone", 1.5f);
    EXPECT_EQ(Prefs::GetInt("Counter"), 199);
    EXPECT_EQ(Prefs::GetString("Text"), BigText(199, 300));
    // If the delete overtook the queued SetFloat, the row would come back in the file and the
    // query after Flush would find it.
    Prefs::DeleteKey("Gone");
    EXPECT_FALSE(Prefs::HasKey("Gone"));
    Prefs::Flush();
    {
        RawDb raw(file());
        EXPECT_EQ(raw.Rows("SELECT value FROM prefs WHERE key = 'Counter'"),
                  std::vector<std::string>{"199"});
        EXPECT_TRUE(raw.Rows("SELECT value FROM prefs WHERE key = 'Gone'").empty());
    }
    Prefs::SetInt("Counter", 500);
    Prefs::Close();  // commits what is queued
    RawDb raw(file());
    EXPECT_EQ(raw.Rows("SELECT value FROM prefs WHERE key = 'Counter'"),
              std::vector<std::string>{"500"});
}

// The child reports each index through a pipe after flushing it; the parent collects at least
// kAcks reports, kills the child and checks that each reported key is in the file.
void PrefsTest::KillMidStream(bool writeBehind) {
    // Key i holds a 6 KB string, an int or a float; "Last" is overwritten every round.
    auto write = [](uint32_t i) {
        std::string key = "key-" + std::to_string(i);
        if (i % 3 == 0) Prefs::SetString(key, BigText(i));
        if (i % 3 == 1) Prefs::SetInt(key, static_cast<int>(i) * 7);
        if (i % 3 == 2) Prefs::SetFloat(key, static_cast<float>(i) + 0.25f);
        Prefs::SetInt("Last", static_cast<int>(i));
    };
    // A third of the 1500 rounds, 500 of them, store strings of 6,144 bytes, about 3 MB before the
    // other rows and page overhead.
    constexpr uint32_t kAcks = 1500;  // enough 6 KB rows to pass a WAL auto-checkpoint

    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    // The store must be closed at this point: an SQLite connection may not be carried across fork,
    // and a writer thread would not exist in the child. The child therefore opens its own.
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(fds[0]);
        Prefs::SetWriteBehind(writeBehind);
        // The child leaves through _exit, so it never returns into gtest or runs the exit handlers
        // copied from the parent. Codes 2 and 3 tell a failed open from a failed acknowledgement.
        if (!Prefs::Open(file()).ok()) _exit(2);
        // Four rounds a "frame": written, flushed, then acknowledged.
        for (uint32_t i = 0;; i += 4) {
            for (uint32_t k = i; k < i + 4; ++k) write(k);
            // Flush has to come before the acknowledgements. The other way round, the parent could
            // count a row that was still queued when the kill arrived.
            Prefs::Flush();
            for (uint32_t k = i; k < i + 4; ++k) {
                if (::write(fds[1], &k, sizeof k) != sizeof k) _exit(3);
            }
        }
    }
    // With the parent's copy of the write end closed, read returns 0 once the child is gone; left
    // open, it would block forever.
    close(fds[1]);
    // Owns the child and the read end of the pipe. A failed ASSERT returns early from the
    // function, and the destructor then still kills and collects the child.
    struct Reaper {
        pid_t pid;
        int fd;
        int status = 0;
        void Kill() {
            if (pid <= 0) return;
            // SIGKILL cannot be caught, so the child gets no chance to close the store or commit
            // its queue. waitpid then makes sure it is gone before the file is opened; setting pid
            // to 0 makes a second call do nothing.
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            pid = 0;
            close(fd);
        }
        ~Reaper() { Kill(); }
    } reaper{child, fds[0]};

    uint32_t acknowledged = 0;
    std::string pending;
    while (acknowledged < kAcks) {
        char buffer[4096];
        ssize_t n = read(fds[0], buffer, sizeof buffer);
        ASSERT_GT(n, 0) << "the child stopped early";
        // A read may end in the middle of an index: 10 bytes give two whole ones and leave 2 bytes
        // in pending for the next round. memcpy avoids an unaligned access.
        pending.append(buffer, static_cast<size_t>(n));
        while (pending.size() >= sizeof(uint32_t)) {
            uint32_t index;
            std::memcpy(&index, pending.data(), sizeof index);
            // Indices must arrive as 0, 1, 2 and so on, so acknowledged is both the count and the
            // next index expected. It may end above kAcks when the last read brought extra ones.
            ASSERT_EQ(index, acknowledged);
            ++acknowledged;
            pending.erase(0, sizeof index);
        }
    }
    reaper.Kill();
    // Shows that the child was still running when killed and had not already left with an exit
    // code.
    ASSERT_TRUE(WIFSIGNALED(reaper.status) && WTERMSIG(reaper.status) == SIGKILL);

    ASSERT_TRUE(Prefs::Open(file()).ok());
    for (uint32_t i = 0; i < acknowledged; ++i) {
        std::string key = "key-" + std::to_string(i);
        SCOPED_TRACE(key);
        switch (i % 3) {
            case 0:
                ASSERT_EQ(Prefs::GetString(key), BigText(i));
                break;
            case 1:
                ASSERT_EQ(Prefs::GetInt(key, -1), static_cast<int>(i) * 7);
                break;
            case 2:
                ASSERT_EQ(Prefs::GetFloat(key, -1), static_cast<float>(i) + 0.25f);
                break;
        }
    }
    // The child may have written past what the parent read, so Last has only a lower bound: with
    // 1500 acknowledgements it is at least 1499.
    EXPECT_GE(Prefs::GetInt("Last", -1), static_cast<int>(acknowledged) - 1);
}

// A child writes rows that belong together inside a Batch, rarely flushing, and is killed
// at a moment of its own choosing: the file holds every pair whole or not at all, in both
// modes. Without the Batch the writer thread may take the first row of a pair alone.
TEST_F(PrefsTest, KilledProcessLeavesNoBatchHalfWritten) {
    for (const bool writeBehind : {true, false}) {
        SCOPED_TRACE(writeBehind ? "write-behind" : "write-through");
        for (int trial = 0; trial < 6; ++trial) {
            // The sidecars have to go with the main file, or a log from the previous trial could
            // be met by the new database. remove does not mind a missing file.
            fs::remove(file());
            fs::remove(file().string() + "-wal");
            fs::remove(file().string() + "-shm");
            int fds[2];
            ASSERT_EQ(pipe(fds), 0);
            pid_t child = fork();
            ASSERT_GE(child, 0);
            if (child == 0) {
                close(fds[0]);
                Prefs::SetWriteBehind(writeBehind);
                if (!Prefs::Open(file()).ok()) _exit(2);
                // Starting at 1 keeps real values above 0, apart from the -1 that a missing row
                // reads as.
                for (uint32_t i = 1;; ++i) {
                    {
                        // The inner braces end the batch before Flush is called, so the three rows
                        // of a round are committed as one.
                        Prefs::Batch batch;
                        Prefs::SetString("Paid", BigText(i, 3000));
                        Prefs::SetInt("Hints", static_cast<int>(i));
                        Prefs::SetInt("Pending", static_cast<int>(i));
                    }
                    if (i % 50 == 0) Prefs::Flush();               // a frame's end, now and then
                    // By this byte, Flush has run after rounds 50, 100, 150 and 200, so the file
                    // cannot be empty. The odd (void)! silences the unused-result warning, which a
                    // plain cast does not do in GCC.
                    if (i == 200) (void)!::write(fds[1], "r", 1);  // well under way
                }
            }
            close(fds[1]);
            char ready = 0;
            ASSERT_EQ(read(fds[0], &ready, 1), 1);
            // Spreads the kill over different moments: trials 0 to 5 wait 0, 7, 14, 1, 8 and 15
            // milliseconds.
            usleep(static_cast<useconds_t>(1000 * (trial * 7 % 20)));
            kill(child, SIGKILL);
            int status = 0;
            waitpid(child, &status, 0);
            close(fds[0]);
            ASSERT_TRUE(WIFSIGNALED(status));

            {
                // This connection is the first to open the file after the kill, so SQLite recovers
                // the log here. The braces close it before Prefs opens the same file.
                RawDb raw(file());
                EXPECT_EQ(raw.Rows("PRAGMA integrity_check"), std::vector<std::string>{"ok"});
            }
            ASSERT_TRUE(Prefs::Open(file()).ok());
            // How far the child got is unknown, so Hints names the round and the other two rows
            // must match it: 250 calls for Pending 250 and the text of seed 250.
            const int hints = Prefs::GetInt("Hints", -1);
            EXPECT_GT(hints, 0);
            EXPECT_EQ(Prefs::GetInt("Pending", -1), hints);
            EXPECT_EQ(Prefs::GetString("Paid"), BigText(static_cast<uint32_t>(hints), 3000));
            Prefs::Close();
        }
    }
}

// Reads see a batch's rows before it ends; a delete inside it wins over its earlier Set; a
// nested batch commits with the outer one.
TEST_F(PrefsTest, BatchAnswersFromMemoryAndCommitsWhenTheOutermostEnds) {
    ASSERT_TRUE(Prefs::Open(file()).ok());
    {
        Prefs::Batch outer;
        Prefs::SetInt("A", 1);
        {
            Prefs::Batch inner;
            Prefs::SetInt("B", 2);
            Prefs::SetInt("Gone", 3);
        }
        // The inner batch has ended by now, yet Gone is not committed, so this delete still takes
        // effect before anything reaches the file.
        Prefs::DeleteKey("Gone");
        EXPECT_EQ(Prefs::GetInt("A"), 1);
        EXPECT_EQ(Prefs::GetInt("B"), 2);
        // A second connection sees committed rows only. The table itself exists since Open, so the
        // query runs and finds it empty.
        RawDb raw(file());
        EXPECT_TRUE(raw.Rows("SELECT key FROM prefs").empty()) << "committed before the end";
    }
    RawDb raw(file());
    EXPECT_EQ(raw.Rows("SELECT key, value FROM prefs ORDER BY key"),
              (std::vector<std::string>{"A|1", "B|2"}));
}

struct DamageCase {
    const char* name;
    std::string bytes;     // what prefs.sqlite holds
    std::string walBytes;  // a -wal sidecar, if not empty
};

// A real store with enough rows to span many pages, cut in half.
std::string TruncatedStore(const fs::path& dir) {
    // Uses the static store, so no other may be in use meanwhile. Close comes before the read so
    // that the rows are in the main file. The 200 values take 400,000 bytes, and the half kept
    // still starts with an intact SQLite header, so the header alone does not give the damage
    // away.
    fs::path source = dir / "source.sqlite";
    if (!Prefs::Open(source).ok()) return {};
    for (uint32_t i = 0; i < 200; ++i) Prefs::SetString("k" + std::to_string(i), BigText(i, 2000));
    Prefs::Close();
    std::string bytes = ReadFile(source);
    return bytes.substr(0, bytes.size() / 2);
}

// A valid database whose prefs table is made by `sql`.
std::string WrongShapeStore(const fs::path& dir, const std::string& sql) {
    fs::path source = dir / "shape.sqlite";
    // Successive calls share one folder; without the removal, CREATE would meet the table left by
    // the call before.
    fs::remove(source);
    {
        // The braces close the connection before the file is read, so its bytes are complete.
        RawDb raw(source);
        if (raw.Exec(sql) != SQLITE_OK) ADD_FAILURE() << sql;
    }
    return ReadFile(source);
}

TEST_F(PrefsTest, DamagedFileIsKeptAsideAndReplacedByAFreshStore) {
    testing_support::TempDir scratch;
    std::string garbage = BigText(3, 4096);
    const DamageCase cases[] = {
        {"garbage", garbage, BigText(4, 1000)},
        {"truncated database", TruncatedStore(scratch.path()), ""},
        {"prefs table of other columns",
         WrongShapeStore(scratch.path(),
                         "CREATE TABLE prefs (name TEXT, data BLOB);"
                         "INSERT INTO prefs VALUES ('a', 1);"),
         ""},
        {"prefs table keyed by rowid",
         WrongShapeStore(scratch.path(),
                         "CREATE TABLE prefs (key INTEGER PRIMARY KEY, type TEXT, value);"
                         "INSERT INTO prefs VALUES (1, 'int', 1);"),
         ""},
        {"prefs is a view", WrongShapeStore(scratch.path(), "CREATE VIEW prefs AS SELECT 1;"), ""},
    };
    for (const DamageCase& c : cases) {
        SCOPED_TRACE(c.name);
        // An SQLite header takes 100 bytes. This also stops a case whose helper failed and
        // returned nothing.
        ASSERT_GT(c.bytes.size(), 100u);
        // A folder per case means that exactly one damaged copy can turn up, and the local file
        // hides the fixture's file().
        testing_support::TempDir dir;
        fs::path file = dir / "prefs.sqlite";
        WriteFile(file, c.bytes);
        if (!c.walBytes.empty()) WriteFile(file.string() + "-wal", c.walBytes);

        engine::log::Capture capture;
        // Damage is not an error to the caller: Open succeeds on a fresh store, and only the log
        // tells what happened.
        ASSERT_TRUE(Prefs::Open(file).ok());
        Prefs::SetInt("Hints", 5);
        Prefs::Close();
        // The second Open must accept the fresh store; if it were set aside too, two copies would
        // be found below.
        ASSERT_TRUE(Prefs::Open(file).ok());
        EXPECT_EQ(Prefs::GetInt("Hints"), 5);
        Prefs::Close();

        std::vector<fs::path> kept = DamagedCopies(dir.path());
        ASSERT_EQ(kept.size(), 1u);
        EXPECT_EQ(ReadFile(kept[0]), c.bytes);
        if (!c.walBytes.empty()) {
            // The log is kept under the copy's new name, since SQLite looks for it as the main
            // file's name plus -wal.
            EXPECT_EQ(ReadFile(kept[0].string() + "-wal"), c.walBytes);
        }
        bool namesBoth = false;
        for (const std::string& line : capture.lines()) {
            // A single error line must name both the original path and the copy, so that someone
            // reading the log can find the data.
            namesBoth |= line.starts_with("error: ") && line.find(file.string()) != line.npos &&
                         line.find(kept[0].string()) != line.npos;
        }
        EXPECT_TRUE(namesBoth);
    }
}

TEST_F(PrefsTest, RepeatedDamageKeepsEveryCopy) {
    engine::log::Capture capture;
    for (uint32_t round = 0; round < 3; ++round) {
        // The rounds follow one another at once, so the names of the copies must differ even
        // without time passing between them.
        WriteFile(file(), BigText(round, 2048));
        ASSERT_TRUE(Prefs::Open(file()).ok());
        Prefs::Close();
    }
    std::vector<std::string> contents;
    for (const fs::path& p : DamagedCopies(dir_.path())) contents.push_back(ReadFile(p));
    // Directory order is unspecified, so both sides are sorted before they are compared.
    std::sort(contents.begin(), contents.end());
    std::vector<std::string> expected = {BigText(0, 2048), BigText(1, 2048), BigText(2, 2048)};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(contents, expected);
}

}  // namespace
