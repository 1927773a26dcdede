#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace engine {

// Limits for one request. A timeout of 0 means no limit of that kind.
struct HttpOptions {
    long connectTimeoutMs = 10000;
    long totalTimeoutMs = 30000;
    // Of the body as decoded: a gzip or deflate body is measured by what it decodes to.
    std::size_t maxBodyBytes = 8 * 1024 * 1024;
    // Off for requests whose failure is expected and handled quietly (an optional download).
    bool logFailures = true;
};

// The limits the settings give: http.connect_timeout_ms, http.total_timeout_ms and
// http.max_body_bytes, each defaulting to HttpOptions' own. The app makes them the defaults.
HttpOptions HttpOptionsFromSettings();

using HttpHeaders = std::vector<std::pair<std::string, std::string>>;

namespace detail {
struct HttpTransfer;
}

// What a blocking GET got back. Like HttpRequest: the body is kept for HTTP error statuses
// and empty after a transport error, timeout, size cap or abort.
struct HttpResponse {
    long status = 0;    // 0 when no response arrived
    std::string error;  // empty on success, readable text otherwise ("HTTP 404", "aborted", ...)
    std::string body;
    HttpHeaders headers;  // of the final response

    bool succeeded() const { return error.empty() && status >= 200 && status < 300; }
    // Matched case-insensitively; empty when absent.
    const std::string& header(std::string_view name) const;
};

// One GET, shared by the caller and the client. Everything on it is main-thread only;
// it changes only inside Http::Pump(), Abort() and Http::Shutdown().
class HttpRequest {
  public:
    HttpRequest(const HttpRequest&) = delete;
    HttpRequest& operator=(const HttpRequest&) = delete;

    const std::string& url() const { return url_; }
    // Finished: success, HTTP error status, transport error, timeout, size cap or abort.
    bool done() const { return done_; }
    // HTTP status code of the last response; 0 when no response arrived.
    long status() const { return status_; }
    // Done, with a 2xx response and no error.
    bool succeeded() const { return done_ && error_.empty() && status_ >= 200 && status_ < 300; }
    // Empty on success, readable text otherwise ("HTTP 404", "aborted", ...).
    const std::string& error() const { return error_; }
    // Done with a whole response, whatever its status: no transport error, timeout, size cap,
    // decoding fault or abort cut it short.
    bool complete() const;

    // The decoded body, once done. Kept for HTTP error statuses; empty after a
    // transport error, timeout, size cap or abort, so a partial body never passes as whole.
    const std::string& text() const;
    const std::vector<std::uint8_t>& bytes() const;
    // A header of the final response, matched case-insensitively; empty when absent.
    const std::string& header(std::string_view name) const;

    // Ends the request now with error "aborted"; does nothing once done.
    void Abort();

  private:
    friend class Http;
    friend struct detail::HttpTransfer;

    explicit HttpRequest(std::string url) : url_(std::move(url)) {}
    void Finish(long status, std::string error);

    std::string url_;
    bool logFailures_ = true;
    bool done_ = false;
    long status_ = 0;
    std::string error_;
    std::string body_;
    HttpHeaders responseHeaders_;
    mutable std::vector<std::uint8_t> bytes_;
    mutable bool bytesReady_ = false;
    detail::HttpTransfer* transfer_ = nullptr;  // while in flight
};

// Non-blocking HTTP(S) GET on the main thread: transfers advance only in Pump(), which
// the engine calls once per frame; routines wait by polling HttpRequest::done(). Requests
// accept gzip and deflate; the client decodes them itself, at most a mebibyte of output per
// Pump() across all transfers, so a small body that decodes to megabytes takes several
// frames rather than stalling one.
class Http {
  public:
    // Starts a GET. Only http and https are fetched (redirects included); anything else,
    // a malformed URL or a header that is not a single clean line comes back already
    // done with an error. The client keeps the request alive until it is done.
    static std::shared_ptr<HttpRequest> Get(std::string url, HttpHeaders headers = {},
                                            std::optional<HttpOptions> options = {});
    // The same GET with the same rules (http and https only, clean headers, timeouts, body
    // cap), blocking the calling thread until it ends. For worker threads: safe from any
    // thread, several at once, beside the main thread's client; on the main thread it would
    // stall the frame. When `cancel` turns true the transfer ends soon after with "aborted",
    // which is not logged: the caller asked for it.
    static HttpResponse GetBlocking(std::string url, HttpHeaders headers = {},
                                    std::optional<HttpOptions> options = {},
                                    const std::atomic<bool>* cancel = nullptr);
    // Options for requests started without their own (any thread may read them).
    static void SetDefaultOptions(const HttpOptions& options);
    static HttpOptions DefaultOptions();

    // Advances every transfer without blocking and completes those that finished.
    static void Pump();
    // Sleeps on the transfers' sockets for up to maxMs, waking early on activity; call
    // Pump() afterwards. Returns false at once, without sleeping, when nothing is active.
    // With `alsoFd` (another descriptor, such as the display's connection), it also wakes
    // when that one is readable.
    static bool Wait(int maxMs, int alsoFd = -1);
    static std::size_t ActiveCount();
    // Aborts every transfer and frees all curl state. Safe to call twice; Get() works
    // again afterwards.
    static void Shutdown();
};

// `text` as one query name or value: every byte but the unreserved letters, digits and "-._~"
// as %XX, so outside text cannot add keys, end the address or change its meaning.
std::string PercentEncode(std::string_view text);

}  // namespace engine
