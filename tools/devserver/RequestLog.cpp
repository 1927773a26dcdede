/*
 * Stores requests in a SQLite database and formats UTC timestamps. Open configures the connection
 * and creates the tables before a RequestLog takes ownership of the handle, which the destructor
 * closes. Record then writes a row to requests and uses its id to link the query pairs and
 * headers, all inside a transaction, so a failed insert rolls the whole request back. Statement
 * ties prepared statements to a scope, and Exec runs the SQL that needs no bindings.
 */
#include "tools/devserver/RequestLog.h"

#include <sqlite3.h>

#include <chrono>
#include <cstdio>
#include <ctime>

namespace devserver {
namespace {

// An INTEGER PRIMARY KEY is SQLite's rowid, which is why Record can take the new id from
// sqlite3_last_insert_rowid. Keying the child tables on position rather than name lets a repeated
// name, such as a=1&a=2, keep both rows.
constexpr const char* kSchema = R"(
CREATE TABLE IF NOT EXISTS requests (
  id INTEGER PRIMARY KEY,
  time TEXT NOT NULL,
  method TEXT NOT NULL,
  path TEXT NOT NULL,
  query TEXT NOT NULL,
  status INTEGER NOT NULL
);
CREATE TABLE IF NOT EXISTS query_pairs (
  request_id INTEGER NOT NULL REFERENCES requests(id),
  position INTEGER NOT NULL,
  name TEXT NOT NULL,
  value TEXT NOT NULL,
  PRIMARY KEY (request_id, position)
);
CREATE TABLE IF NOT EXISTS headers (
  request_id INTEGER NOT NULL REFERENCES requests(id),
  position INTEGER NOT NULL,
  name TEXT NOT NULL,
  value TEXT NOT NULL,
  PRIMARY KEY (request_id, position)
);
)";

// A prepared statement, finalized when it goes.
class Statement {
  public:
    // A failed prepare leaves statement_ null, so callers check ok() before binding or running.
    Statement(sqlite3* db, const char* sql) {
        sqlite3_prepare_v2(db, sql, -1, &statement_, nullptr);
    }
    ~Statement() { sqlite3_finalize(statement_); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    bool ok() const { return statement_ != nullptr; }
    void Bind(int index, const std::string& text) {
        // SQLITE_TRANSIENT makes SQLite copy the text during the call, so the string need not
        // outlive the binding.
        sqlite3_bind_text(statement_, index, text.data(), static_cast<int>(text.size()),
                          SQLITE_TRANSIENT);
    }
    void Bind(int index, sqlite3_int64 value) { sqlite3_bind_int64(statement_, index, value); }
    // Runs the statement and resets it for the next bindings.
    bool Run() {
        // The result is kept before the reset, because the statement must be reset before it can
        // take new bindings. These are inserts, so success is SQLITE_DONE rather than a row.
        const int result = sqlite3_step(statement_);
        sqlite3_reset(statement_);
        sqlite3_clear_bindings(statement_);
        return result == SQLITE_DONE;
    }

  private:
    sqlite3_stmt* statement_ = nullptr;
};

bool Exec(sqlite3* db, const char* sql, std::string& error) {
    char* message = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &message) == SQLITE_OK) return true;
    // The text is copied into the string before sqlite3_free releases SQLite's buffer.
    error = message != nullptr ? message : sqlite3_errmsg(db);
    sqlite3_free(message);
    return false;
}

// A table name cannot be a bound parameter, so it is joined into the SQL; the callers pass
// literals. For id 7, the pairs a=1 and b=2 become rows (7, 0, a, 1) and (7, 1, b, 2).
bool StorePairs(sqlite3* db, const char* table, sqlite3_int64 id, const Pairs& pairs) {
    const std::string sql = std::string("INSERT INTO ") + table +
                            " (request_id, position, name, value) VALUES (?1, ?2, ?3, ?4)";
    Statement insert(db, sql.c_str());
    if (!insert.ok()) return false;
    for (std::size_t i = 0; i < pairs.size(); ++i) {
        insert.Bind(1, id);
        insert.Bind(2, static_cast<sqlite3_int64>(i));
        insert.Bind(3, pairs[i].first);
        insert.Bind(4, pairs[i].second);
        if (!insert.Run()) return false;
    }
    return true;
}

}  // namespace

std::unique_ptr<RequestLog> RequestLog::Open(const std::filesystem::path& file,
                                             std::string& error) {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
        SQLITE_OK) {
        // A failed open can still return a handle, which holds the message and has to be closed.
        // It is null when SQLite could not allocate one.
        error = "cannot open " + file.string() + ": " +
                (db != nullptr ? sqlite3_errmsg(db) : "out of memory");
        sqlite3_close(db);
        return nullptr;
    }
    sqlite3_busy_timeout(db, 5000);
    // WAL lets a test or the sqlite3 shell read while requests keep coming.
    if (!Exec(db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;", error) ||
        !Exec(db, kSchema, error)) {
        error = file.string() + ": " + error;
        sqlite3_close(db);
        return nullptr;
    }
    return std::unique_ptr<RequestLog>(new RequestLog(db));
}

RequestLog::~RequestLog() {
    sqlite3_close(db_);
}

bool RequestLog::Record(const Received& request, std::string& error) {
    // IMMEDIATE takes the write lock at the start, so waiting for another writer happens here and
    // not halfway through the inserts.
    if (!Exec(db_, "BEGIN IMMEDIATE", error)) return false;
    bool stored = false;
    {
        Statement insert(db_,
                         "INSERT INTO requests (time, method, path, query, status) "
                         "VALUES (?1, ?2, ?3, ?4, ?5)");
        if (insert.ok()) {
            insert.Bind(1, request.time);
            insert.Bind(2, request.method);
            insert.Bind(3, request.path);
            insert.Bind(4, request.query);
            insert.Bind(5, static_cast<sqlite3_int64>(request.status));
            stored = insert.Run();
        }
    }
    if (stored) {
        const sqlite3_int64 id = sqlite3_last_insert_rowid(db_);
        stored = StorePairs(db_, "query_pairs", id, request.queryPairs) &&
                 StorePairs(db_, "headers", id, request.headers);
    }
    if (!stored) {
        // The message is read before ROLLBACK, a further call on the same connection that would
        // replace it. The rollback's own message goes to a separate string for the same reason.
        error = sqlite3_errmsg(db_);
        std::string ignored;
        Exec(db_, "ROLLBACK", ignored);
        return false;
    }
    return Exec(db_, "COMMIT", error);
}

std::string NowUtc() {
    using namespace std::chrono;
    const auto now = system_clock::now();
    const std::time_t seconds = system_clock::to_time_t(now);
    // The remainder keeps the part below a second: 1738324800123 ms gives 123.
    const auto millis = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000;
    std::tm utc{};
    gmtime_r(&seconds, &utc);
    char text[64];
    // tm_year counts from 1900 and tm_mon from 0, so January 2025 arrives as 125 and 0.
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", utc.tm_year + 1900,
                  utc.tm_mon + 1, utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec,
                  static_cast<int>(millis));
    return text;
}

}  // namespace devserver
