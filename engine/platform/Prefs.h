#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "engine/platform/Result.h"

namespace engine {

// The persistent key-value preference store: one SQLite file with a single table
//   prefs(key TEXT PRIMARY KEY, type TEXT CHECK (type IN ('int','float','string')), value)
// so a person can read it with the sqlite3 shell.
//
// Every Set is committed before it returns (WAL, synchronous=NORMAL): a killed process
// loses nothing already set; with write-behind, nothing set before the last Flush. A key holds one
// type at a time; a Get of another type returns the default, and a Set replaces the key's type.
// Failures are logged, never thrown: a getter then returns its default. Main thread only.
class Prefs {
  public:
    // Opens or creates the store at `file`, closing any store already open. A damaged file
    // (not a database, corrupt, or a `prefs` table that cannot be used) is kept under
    // `<file>.damaged-<UTC yyyymmddThhmmss>` with its -wal/-shm files and a fresh store is
    // created in its place; that is logged and Open succeeds. If no usable store can be made
    // at `file` (unwritable folder, locked, I/O error), an in-memory store is used for this
    // session and the reason is returned.
    static Status Open(const std::filesystem::path& file);
    static void Close();
    // True from Open until Close, whether the store is the file or its in-memory fallback.
    // Use before Open works on an in-memory store that does not persist.
    static bool IsOpen();

    static void SetInt(std::string_view key, int value);
    static int GetInt(std::string_view key, int defaultValue = 0);
    // NaN is refused (SQLite would store it as NULL); the key keeps its old value.
    static void SetFloat(std::string_view key, float value);
    static float GetFloat(std::string_view key, float defaultValue = 0.0f);
    static void SetString(std::string_view key, std::string_view value);
    static std::string GetString(std::string_view key, std::string_view defaultValue = "");

    static bool HasKey(std::string_view key);
    static void DeleteKey(std::string_view key);
    static void DeleteAll();

    // Moves everything committed into the main file and syncs it (a WAL checkpoint).
    static void Save();

    // Write-behind, for the game's frame loop: a Set returns once it is in memory (reads see
    // it at once) and a writer thread commits the rows in order, in batches; Flush returns
    // when everything set before it is committed, so a caller that flushes before showing a
    // frame never shows a change a kill would lose. Close, Save and deletes flush first. Off
    // by default, where every Set is committed before it returns. Kept across Open.
    static void SetWriteBehind(bool on);
    static void Flush();

    // The Sets made while a Batch lives (the outermost, when nested) commit in one transaction
    // when it ends: after a kill the file holds all of them or none. Reads see them at once.
    // For values that only mean something together (a payout and the mark that it is paid).
    class Batch {
      public:
        Batch();
        ~Batch();
        Batch(const Batch&) = delete;
        Batch& operator=(const Batch&) = delete;
    };
};

}  // namespace engine
