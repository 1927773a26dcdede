#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "tools/devserver/Query.h"

struct sqlite3;

namespace devserver {

// One request as the server received it, with the status it answered.
struct Received {
    std::string time;  // UTC, "2025-01-31T12:00:00.123Z"
    std::string method;
    std::string path;   // decoded, without the query
    std::string query;  // as sent, undecoded
    Pairs queryPairs;   // decoded, in the order sent
    Pairs headers;
    int status = 0;
};

// requests.sqlite in the state folder: table requests (id, time, method, path, query, status)
// and, per request in their order, query_pairs and headers (request_id, position, name, value).
// Values only ever reach SQL as bound parameters. Not thread-safe: the server calls it under
// its lock.
class RequestLog {
  public:
    // Opens or makes the file and its tables; null with a reason when it cannot.
    static std::unique_ptr<RequestLog> Open(const std::filesystem::path& file, std::string& error);
    ~RequestLog();
    RequestLog(const RequestLog&) = delete;
    RequestLog& operator=(const RequestLog&) = delete;

    // Stores one request in one transaction; false with a reason when it could not.
    bool Record(const Received& request, std::string& error);

  private:
    explicit RequestLog(sqlite3* db) : db_(db) {}
    sqlite3* db_;
};

// The current time in the form Received::time has.
std::string NowUtc();

}  // namespace devserver
