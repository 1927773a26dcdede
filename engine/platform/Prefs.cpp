#include "engine/platform/Prefs.h"

#include <sqlite3.h>

#include <cmath>
#include <condition_variable>
#include <ctime>
#include <limits>
#include <memory>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <unordered_map>
#include <vector>

#include "engine/platform/Log.h"

namespace engine {
namespace {

constexpr int kBusyTimeoutMs = 250;

const char* const kCreateTable =
    "CREATE TABLE IF NOT EXISTS prefs ("
    " key TEXT PRIMARY KEY NOT NULL,"
    " type TEXT NOT NULL CHECK (type IN ('int', 'float', 'string')),"
    " value)";

enum class ValueType { Int, Float, String };

const char* TypeName(ValueType type) {
    switch (type) {
        case ValueType::Int:
            return "int";
        case ValueType::Float:
            return "float";
        case ValueType::String:
            return "string";
    }
    return "";
}

// Only these codes mean the file itself is bad. Anything else (busy, locked, read-only,
// I/O, full) says nothing about the data, so such a file is left where it is.
bool MeansDamage(int rc) {
    int primary = rc & 0xff;
    return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

// Binds text by length (embedded NULs kept). An empty view may carry a null pointer, which
// SQLite would store as NULL; a size past int would wrap to a negative length.
int BindText(sqlite3_stmt* stmt, int index, std::string_view text) {
    if (text.size() > static_cast<size_t>(std::numeric_limits<int>::max())) return SQLITE_TOOBIG;
    return sqlite3_bind_text(stmt, index, text.data() ? text.data() : "",
                             static_cast<int>(text.size()), SQLITE_STATIC);
}

struct OpenFailure {
    bool damaged = false;
    std::string message;
};

// One bound use of a prepared statement; resets it (ending any read) when done.
class Use {
  public:
    explicit Use(sqlite3_stmt* stmt) : stmt_(stmt) {}
    ~Use() {
        sqlite3_reset(stmt_);
        sqlite3_clear_bindings(stmt_);
    }
    Use(const Use&) = delete;
    Use& operator=(const Use&) = delete;
    sqlite3_stmt* operator*() const { return stmt_; }

  private:
    sqlite3_stmt* stmt_;
};

// A key's row as a read sees it: absent, or its declared type and its value's storage class.
struct Slot {
    bool present = false;
    ValueType type = ValueType::String;
    int column = SQLITE_NULL;
    sqlite3_int64 integer = 0;
    double real = 0.0;
    std::string text;
};

class Store {
  public:
    ~Store() {
        Release();              // a batch still open when the file closes commits as one
        SetWriteBehind(false);  // everything set is committed before the file closes
        for (sqlite3_stmt* stmt : {upsert_, select_, remove_, removeAll_}) {
            sqlite3_finalize(stmt);
        }
        sqlite3_close(db_);
    }

    // `path` is a file name or ":memory:".
    static std::unique_ptr<Store> Make(const std::string& path, OpenFailure& failure) {
        std::unique_ptr<Store> store(new Store());
        store->path_ = path;
        if (!store->Init(failure)) return nullptr;
        return store;
    }

    // `bind` binds the value as parameter 3 and returns an SQLite code. Once the row is
    // committed, `slot` is what a read of the key gives from now on.
    // Writes at once, or with write-behind queues the row for the writer and answers reads
    // from memory until it is committed.
    void Set(std::string_view key, ValueType type, Slot slot) {
        slot.present = true;
        slot.type = type;
        if (holding_) {
            Replace(group_, key, slot);
            cache_[std::string(key)] = std::move(slot);
            return;
        }
        if (writer_.joinable()) {
            {
                std::lock_guard lock(queueMutex_);
                Replace(queue_, key, slot);
                ++enqueued_;
            }
            queued_.notify_one();
            cache_[std::string(key)] = std::move(slot);
            return;
        }
        std::lock_guard lock(dbMutex_);
        if (const int rc = Upsert(key, slot); rc != SQLITE_DONE) {
            cache_.erase(std::string(key));  // unknown now: the next read asks the table
            return Fail("cannot set", key, rc);
        }
        cache_[std::string(key)] = std::move(slot);
    }

    // While held, Sets wait in memory (reads see them); Release hands them on as one unit: to
    // the writer's queue, which it always takes whole into one transaction, or straight into
    // one transaction of their own.
    void Hold() { holding_ = true; }
    void Release() {
        if (!holding_) return;
        holding_ = false;
        if (group_.empty()) return;
        std::vector<std::pair<std::string, Slot>> rows;
        rows.swap(group_);
        if (writer_.joinable()) {
            {
                std::lock_guard lock(queueMutex_);
                for (auto& [key, slot] : rows) Replace(queue_, key, slot);
                enqueued_ += rows.size();
            }
            queued_.notify_one();
            return;
        }
        if (!CommitBatch(rows)) {
            for (const auto& [key, slot] : rows) cache_.erase(key);  // the table decides again
        }
    }

    // Write-behind: Sets return at once and a writer thread commits them in order, in batches,
    // each batch one transaction. Flush waits until everything set so far is committed.
    void SetWriteBehind(bool on) {
        if (on == writer_.joinable()) return;
        if (on) {
            stop_ = false;
            writer_ = std::thread([this] { WriteLoop(); });
            return;
        }
        Flush();
        {
            std::lock_guard lock(queueMutex_);
            stop_ = true;
        }
        queued_.notify_one();
        writer_.join();
    }

    void Flush() {
        if (!writer_.joinable()) return;
        std::unique_lock lock(queueMutex_);
        const std::uint64_t target = enqueued_;
        drained_.wait(lock, [&] { return committed_ >= target; });
    }

    // The key's row as last committed. Reads are remembered, so the many reads of a frame
    // (every cell reads the highlight switches) cost a lookup, not a query; every change goes
    // through this store, so the memory never goes stale.
    const Slot& Lookup(std::string_view key) {
        const std::string name(key);
        auto found = cache_.find(name);
        if (found != cache_.end()) return found->second;
        std::lock_guard lock(dbMutex_);
        Slot slot;
        Use use(select_);
        int rc = BindText(*use, 1, key);
        if (rc == SQLITE_OK) rc = sqlite3_step(*use);
        if (rc == SQLITE_ROW) {
            auto stored = reinterpret_cast<const char*>(sqlite3_column_text(*use, 0));
            const std::string_view type = stored != nullptr ? stored : "";
            slot.present = true;
            slot.column = sqlite3_column_type(*use, 1);
            if (type == TypeName(ValueType::Int))
                slot.type = ValueType::Int;
            else if (type == TypeName(ValueType::Float))
                slot.type = ValueType::Float;
            else
                slot.type = ValueType::String;
            slot.integer = sqlite3_column_int64(*use, 1);
            slot.real = sqlite3_column_double(*use, 1);
            if (slot.column == SQLITE_TEXT) {
                auto text = reinterpret_cast<const char*>(sqlite3_column_text(*use, 1));
                const int size = sqlite3_column_bytes(*use, 1);
                if (text) slot.text.assign(text, static_cast<size_t>(size));
            }
        } else if (rc != SQLITE_DONE) {
            Fail("cannot read", key, rc);
            static const Slot kAbsent;
            return kAbsent;  // not remembered: the next read tries again
        }
        return cache_[name] = std::move(slot);
    }

    bool Has(std::string_view key) { return Lookup(key).present; }

    void Delete(std::string_view key) {
        std::erase_if(group_, [&](const auto& row) { return row.first == key; });
        Flush();  // a queued Set of the key must not land after the delete
        std::lock_guard lock(dbMutex_);
        Use use(remove_);
        int rc = BindText(*use, 1, key);
        if (rc == SQLITE_OK) rc = sqlite3_step(*use);
        cache_.erase(std::string(key));
        if (rc != SQLITE_DONE) Fail("cannot delete", key, rc);
    }

    void DeleteAll() {
        group_.clear();
        Flush();
        std::lock_guard lock(dbMutex_);
        Use use(removeAll_);
        int rc = sqlite3_step(*use);
        cache_.clear();
        if (rc != SQLITE_DONE) Fail("cannot delete all keys", {}, rc);
    }

    void Checkpoint() {
        Flush();
        std::lock_guard lock(dbMutex_);
        // TRUNCATE also empties the WAL, so the main file alone holds everything.
        int rc =
            sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
        if (rc != SQLITE_OK) Fail("cannot save", {}, rc);
    }

    void LogFailure(std::string_view what, std::string_view key) const {
        LogError("prefs: " + std::string(what) + " '" + std::string(key) + "' in " + path_);
    }

  private:
    Store() = default;

    // A row still waiting is replaced in place: the rows it waits with commit in one
    // transaction, so its position among them does not matter.
    static void Replace(std::vector<std::pair<std::string, Slot>>& rows, std::string_view key,
                        const Slot& slot) {
        for (auto& [pendingKey, pendingSlot] : rows) {
            if (pendingKey == key) {
                pendingSlot = slot;
                return;
            }
        }
        rows.emplace_back(std::string(key), slot);
    }

    // Binds and runs the upsert of one row; the caller holds dbMutex_.
    int Upsert(std::string_view key, const Slot& slot) {
        Use use(upsert_);
        int rc = BindText(*use, 1, key);
        if (rc == SQLITE_OK)
            rc = sqlite3_bind_text(*use, 2, TypeName(slot.type), -1, SQLITE_STATIC);
        if (rc == SQLITE_OK) {
            switch (slot.type) {
                case ValueType::Int:
                    rc = sqlite3_bind_int64(*use, 3, slot.integer);
                    break;
                case ValueType::Float:
                    rc = sqlite3_bind_double(*use, 3, slot.real);
                    break;
                case ValueType::String:
                    rc = BindText(*use, 3, slot.text);
                    break;
            }
        }
        if (rc == SQLITE_OK) rc = sqlite3_step(*use);
        return rc;
    }

    void WriteLoop() {
        std::vector<std::pair<std::string, Slot>> batch;
        for (;;) {
            std::uint64_t upTo = 0;
            {
                std::unique_lock lock(queueMutex_);
                queued_.wait(lock, [&] { return stop_ || !queue_.empty(); });
                if (queue_.empty()) return;  // stopping, and nothing left
                batch.swap(queue_);
                upTo = enqueued_;
            }
            CommitBatch(batch);
            batch.clear();
            {
                std::lock_guard lock(queueMutex_);
                committed_ = upTo;
            }
            drained_.notify_all();
        }
    }

    // One transaction for the batch; a row that fails is logged and the rest still commit.
    // False when anything failed.
    bool CommitBatch(const std::vector<std::pair<std::string, Slot>>& batch) {
        std::lock_guard lock(dbMutex_);
        bool ok = true;
        const bool inTransaction = batch.size() > 1 && sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr,
                                                                    nullptr, nullptr) == SQLITE_OK;
        for (const auto& [key, slot] : batch) {
            if (const int rc = Upsert(key, slot); rc != SQLITE_DONE) {
                Fail("cannot set", key, rc);
                ok = false;
            }
        }
        if (inTransaction) {
            if (const int rc = sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr);
                rc != SQLITE_OK) {
                Fail("cannot commit " + std::to_string(batch.size()) + " changes", {}, rc);
                sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
                ok = false;
            }
        }
        return ok;
    }

    // The code's meaning, plus the connection's detail when it adds anything.
    std::string Describe(int rc) const {
        std::string text = sqlite3_errstr(rc);
        std::string detail = sqlite3_errmsg(db_);
        return detail == text ? text : text + " (" + detail + ")";
    }

    void Fail(std::string_view what, std::string_view key, int rc) {
        std::string line = "prefs: " + std::string(what);
        if (!key.empty()) line += " '" + std::string(key) + "'";
        line += " in " + path_ + ": " + Describe(rc);
        LogError(line);
    }

    // Runs a statement, keeping the first column of its first row.
    int Query(const char* sql, std::optional<std::string>& first) {
        sqlite3_stmt* stmt = nullptr;
        int rc = sqlite3_prepare_v2(db_, sql, -1, &stmt, nullptr);
        if (rc != SQLITE_OK) return rc;
        while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
            if (!first && sqlite3_column_type(stmt, 0) != SQLITE_NULL) {
                first = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
            }
        }
        sqlite3_finalize(stmt);
        return rc == SQLITE_DONE ? SQLITE_OK : rc;
    }

    bool Failed(int rc, const char* step, OpenFailure& failure) {
        if (rc == SQLITE_OK) return false;
        failure.damaged = MeansDamage(rc);
        failure.message = std::string(step) + ": " + Describe(rc);
        return true;
    }

    bool Init(OpenFailure& failure) {
        int rc = sqlite3_open_v2(path_.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                                 nullptr);
        if (rc != SQLITE_OK) {
            failure.message = std::string("cannot open: ") + sqlite3_errstr(rc);
            return false;
        }
        sqlite3_extended_result_codes(db_, 1);
        sqlite3_busy_timeout(db_, kBusyTimeoutMs);

        // Check before anything writes (switching to WAL rewrites the header), and keep a
        // close from checkpointing a WAL into a file that fails, so a damaged file and its
        // WAL are kept exactly as they were found.
        sqlite3_db_config(db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
        std::optional<std::string> check;
        if (Failed(Query("PRAGMA quick_check", check), "integrity check", failure)) return false;
        if (check != "ok") {
            failure.damaged = true;
            failure.message = "integrity check: " + check.value_or("no result");
            return false;
        }
        if (!CheckShape(failure)) return false;
        sqlite3_db_config(db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);

        std::optional<std::string> mode;
        if (Failed(Query("PRAGMA journal_mode=WAL", mode), "journal mode", failure)) return false;
        if (path_ != ":memory:" && mode != "wal") {
            Log("prefs: " + path_ + " cannot use WAL; using journal mode " + mode.value_or("?"));
        }
        std::optional<std::string> none;
        if (Failed(Query("PRAGMA synchronous=NORMAL", none), "synchronous", failure)) return false;
        if (Failed(Query(kCreateTable, none), "create table", failure)) return false;

        struct {
            sqlite3_stmt** stmt;
            const char* sql;
        } statements[] = {
            {&upsert_,
             "INSERT INTO prefs (key, type, value) VALUES (?1, ?2, ?3)"
             " ON CONFLICT (key) DO UPDATE SET type = excluded.type, value = excluded.value"},
            {&select_, "SELECT type, value FROM prefs WHERE key = ?1"},
            {&remove_, "DELETE FROM prefs WHERE key = ?1"},
            {&removeAll_, "DELETE FROM prefs"},
        };
        for (auto& s : statements) {
            rc = sqlite3_prepare_v3(db_, s.sql, -1, SQLITE_PREPARE_PERSISTENT, s.stmt, nullptr);
            if (Failed(rc, "prepare", failure)) {
                // The shape looked right yet the table cannot be used as a store.
                if ((rc & 0xff) == SQLITE_ERROR) failure.damaged = true;
                return false;
            }
        }
        return true;
    }

    // An existing `prefs` must be a table with the columns key (the primary key), type, value.
    bool CheckShape(OpenFailure& failure) {
        std::optional<std::string> kind;
        int rc = Query("SELECT type FROM sqlite_schema WHERE name = 'prefs'", kind);
        if (Failed(rc, "read schema", failure)) return false;
        if (!kind) return true;  // a new store, or a database without our table yet
        bool usable = kind == "table";
        if (usable) {
            sqlite3_stmt* stmt = nullptr;
            // The key must be a text primary key; a rowid alias (INTEGER) would refuse text.
            rc = sqlite3_prepare_v2(db_,
                                    "SELECT name || ' ' || pk || ' ' || upper(type)"
                                    " FROM pragma_table_info('prefs') ORDER BY cid",
                                    -1, &stmt, nullptr);
            if (Failed(rc, "read table shape", failure)) return false;
            std::vector<std::string> columns;
            while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
                auto column = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
                columns.emplace_back(column ? column : "");
            }
            sqlite3_finalize(stmt);
            if (Failed(rc == SQLITE_DONE ? SQLITE_OK : rc, "read table shape", failure)) {
                return false;
            }
            usable = columns.size() == 3 && columns[0] == "key 1 TEXT" &&
                     columns[1].starts_with("type 0 ") && columns[2].starts_with("value 0 ");
        }
        if (!usable) {
            failure.damaged = true;
            failure.message = "an object named prefs exists but is not a (key, type, value) table";
        }
        return usable;
    }

    std::string path_;
    std::mutex dbMutex_;  // the connection and its statements: main thread and writer
    sqlite3* db_ = nullptr;
    std::unordered_map<std::string, Slot> cache_;
    sqlite3_stmt* upsert_ = nullptr;
    sqlite3_stmt* select_ = nullptr;
    sqlite3_stmt* remove_ = nullptr;
    sqlite3_stmt* removeAll_ = nullptr;

    bool holding_ = false;  // main thread only, as every Set
    std::vector<std::pair<std::string, Slot>> group_;

    std::thread writer_;
    std::mutex queueMutex_;
    std::condition_variable queued_, drained_;
    std::vector<std::pair<std::string, Slot>> queue_;
    std::uint64_t enqueued_ = 0, committed_ = 0;
    bool stop_ = false;
};

struct State {
    std::unique_ptr<Store> store;
    bool opened = false;     // by Open, as opposed to lazily on first use
    bool lazyTried = false;  // one warning and one in-memory store until Close
    bool writeBehind = false;
    int batchDepth = 0;  // open Prefs::Batch scopes
};

State& state() {
    static State s;
    return s;
}

std::unique_ptr<Store> MakeMemoryStore() {
    OpenFailure failure;
    auto store = Store::Make(":memory:", failure);
    if (!store) LogError("prefs: cannot create an in-memory store: " + failure.message);
    return store;
}

Store* Current() {
    State& s = state();
    if (!s.store && !s.opened && !s.lazyTried) {
        s.lazyTried = true;
        LogError("prefs: used before Open; preferences will not persist this session");
        s.store = MakeMemoryStore();
    }
    return s.store.get();
}

std::string UtcStamp() {
    std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%dT%H%M%S", &utc);
    return text;
}

// Renames `file` and its sidecar files to an unused `<file>.damaged-<stamp>[-n]` name.
Result<std::filesystem::path> MoveAside(const std::filesystem::path& file) {
    namespace fs = std::filesystem;
    std::string base = file.string() + ".damaged-" + UtcStamp();
    std::string target = base;
    std::error_code ec;
    for (int n = 2; fs::exists(target, ec) || fs::exists(target + "-wal", ec); ++n) {
        target = base + "-" + std::to_string(n);
    }
    fs::rename(file, target, ec);
    if (ec) return Error{"cannot rename " + file.string() + " to " + target + ": " + ec.message()};
    for (const char* suffix : {"-wal", "-shm", "-journal"}) {
        fs::path side = file.string() + suffix;
        if (!fs::exists(side, ec)) continue;
        fs::rename(side, target + suffix, ec);
        // A sidecar left behind would be read as part of the fresh store.
        if (ec) {
            return Error{"moved " + file.string() + " to " + target + " but cannot move " +
                         side.string() + ": " + ec.message()};
        }
    }
    return fs::path(target);
}

void SetValue(std::string_view key, ValueType type, Slot slot) {
    if (Store* store = Current()) store->Set(key, type, std::move(slot));
}

}  // namespace

namespace {
Status Opened(Status status) {
    State& s = state();
    if (s.store && s.writeBehind) s.store->SetWriteBehind(true);
    if (s.store && s.batchDepth > 0) s.store->Hold();
    return status;
}
}  // namespace

Status Prefs::Open(const std::filesystem::path& file) {
    Close();
    State& s = state();
    s.opened = true;
    const std::string path = file.string();

    OpenFailure failure;
    s.store = Store::Make(path, failure);
    if (s.store) return Opened(Status::Ok());

    std::string reason;
    if (failure.damaged) {
        auto moved = MoveAside(file);
        if (moved) {
            LogError("prefs: " + path + " is damaged (" + failure.message + "); kept it as " +
                     moved->string() + " and started a fresh store");
            OpenFailure fresh;
            s.store = Store::Make(path, fresh);
            if (s.store) return Opened(Status::Ok());
            reason = "cannot create a fresh store at " + path + ": " + fresh.message;
        } else {
            reason = path + " is damaged (" + failure.message +
                     ") and could not be kept aside: " + moved.error();
        }
    } else {
        reason = "cannot open " + path + ": " + failure.message;
    }
    LogError("prefs: " + reason + "; preferences will not persist this session");
    s.store = MakeMemoryStore();
    return Opened(Error{reason});
}

void Prefs::Close() {
    State& s = state();
    s.store.reset();
    s.opened = false;
    s.lazyTried = false;
}

bool Prefs::IsOpen() {
    return state().opened;
}

void Prefs::SetInt(std::string_view key, int value) {
    Slot slot;
    slot.column = SQLITE_INTEGER;
    slot.integer = value;
    slot.real = value;
    SetValue(key, ValueType::Int, std::move(slot));
}

int Prefs::GetInt(std::string_view key, int defaultValue) {
    Store* store = Current();
    if (!store) return defaultValue;
    const Slot& slot = store->Lookup(key);
    if (!slot.present || slot.type != ValueType::Int || slot.column != SQLITE_INTEGER) {
        return defaultValue;
    }
    if (slot.integer < std::numeric_limits<int>::min() ||
        slot.integer > std::numeric_limits<int>::max()) {
        store->LogFailure("out-of-range int for", key);
        return defaultValue;
    }
    return static_cast<int>(slot.integer);
}

void Prefs::SetFloat(std::string_view key, float value) {
    if (std::isnan(value)) {
        LogError("prefs: refusing to store NaN for '" + std::string(key) + "'");
        return;
    }
    Slot slot;
    slot.column = SQLITE_FLOAT;
    slot.real = static_cast<double>(value);
    SetValue(key, ValueType::Float, std::move(slot));
}

float Prefs::GetFloat(std::string_view key, float defaultValue) {
    Store* store = Current();
    if (!store) return defaultValue;
    const Slot& slot = store->Lookup(key);
    // A hand-edited float may have been written as a whole number.
    if (!slot.present || slot.type != ValueType::Float ||
        (slot.column != SQLITE_FLOAT && slot.column != SQLITE_INTEGER)) {
        return defaultValue;
    }
    return static_cast<float>(slot.real);
}

void Prefs::SetString(std::string_view key, std::string_view value) {
    Slot slot;
    slot.column = SQLITE_TEXT;
    slot.text.assign(value.data(), value.size());
    SetValue(key, ValueType::String, std::move(slot));
}

std::string Prefs::GetString(std::string_view key, std::string_view defaultValue) {
    Store* store = Current();
    if (!store) return std::string(defaultValue);
    const Slot& slot = store->Lookup(key);
    if (!slot.present || slot.type != ValueType::String || slot.column != SQLITE_TEXT) {
        return std::string(defaultValue);
    }
    return slot.text;
}

bool Prefs::HasKey(std::string_view key) {
    Store* store = Current();
    return store && store->Has(key);
}

void Prefs::DeleteKey(std::string_view key) {
    if (Store* store = Current()) store->Delete(key);
}

void Prefs::DeleteAll() {
    if (Store* store = Current()) store->DeleteAll();
}

void Prefs::Save() {
    if (Store* store = Current()) store->Checkpoint();
}

void Prefs::SetWriteBehind(bool on) {
    State& s = state();
    s.writeBehind = on;
    if (s.store) s.store->SetWriteBehind(on);
}

Prefs::Batch::Batch() {
    State& s = state();
    if (s.batchDepth++ == 0) {
        if (Store* store = Current()) store->Hold();
    }
}

Prefs::Batch::~Batch() {
    State& s = state();
    if (--s.batchDepth == 0 && s.store) s.store->Release();
}

void Prefs::Flush() {
    if (Store* store = state().store.get()) store->Flush();
}

}  // namespace engine
