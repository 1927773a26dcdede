#include "engine/platform/Http.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <limits>
#include <mutex>

#include "engine/platform/CurlLibrary.h"
#include "engine/platform/Log.h"

namespace engine {
namespace {

constexpr long kMaxRedirects = 5;
constexpr const char* kProtocols = "http,https";

const std::string& EmptyString() {
    static const std::string empty;
    return empty;
}

char Lower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                              [](char x, char y) { return Lower(x) == Lower(y); });
}

std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() &&
           (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n')) {
        s.remove_suffix(1);
    }
    return s;
}

// Log lines stay single lines whatever the input holds.
std::string Printable(std::string_view s) {
    std::string out(s);
    for (char& c : out) {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = '?';
    }
    return out;
}

// The URL as logged: without user:password, which is a credential.
std::string LoggableUrl(std::string_view url) {
    std::string out(url);
    const std::size_t start = out.find("://");
    if (start != std::string::npos) {
        const std::size_t hostStart = start + 3;
        const std::size_t hostEnd = std::min(out.find_first_of("/?#", hostStart), out.size());
        const std::size_t at = out.rfind('@', hostEnd - 1);
        if (at != std::string::npos && at >= hostStart && at < hostEnd) {
            out.erase(hostStart, at + 1 - hostStart);
        }
    }
    return Printable(out);
}

// The scheme token of an absolute URL, lowercased; nullopt when the URL has none.
std::optional<std::string> SchemeOf(std::string_view url) {
    const std::size_t colon = url.find(':');
    if (colon == std::string_view::npos || colon == 0) return std::nullopt;
    std::string scheme;
    for (std::size_t i = 0; i < colon; ++i) {
        const char c = url[i];
        const bool alpha = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        const bool other = (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.';
        if (!alpha && !(i > 0 && other)) return std::nullopt;
        scheme.push_back(Lower(c));
    }
    return scheme;
}

bool IsHttpScheme(std::string_view scheme) {
    return scheme == "http" || scheme == "https";
}

bool IsTokenChar(char c) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
    return std::string_view("!#$%&'*+-.^_`|~").find(c) != std::string_view::npos;
}

// A header must be exactly one line; CR, LF or NUL would let it add lines of its own.
bool IsCleanHeader(const std::string& name, const std::string& value) {
    if (name.empty() || !std::all_of(name.begin(), name.end(), IsTokenChar)) return false;
    return value.find_first_of(std::string_view("\r\n\0", 3)) == std::string::npos;
}

// The loaded library, set by the first successful CurlLibrary::Acquire.
std::atomic<const CurlLibrary*> g_curl{nullptr};

// Only called once an Acquire has succeeded: every handle is made after one.
const CurlLibrary& Curl() {
    return *g_curl.load();
}

std::string AcquireCurl() {
    Result<const CurlLibrary*> library = CurlLibrary::Acquire();
    if (!library) return library.error();
    g_curl.store(*library);
    return {};
}

}  // namespace

namespace detail {

// The curl side of a request in flight. Owned by the client's active list.
struct HttpTransfer {
    std::shared_ptr<HttpRequest> request;
    HttpOptions options;
    CURLM* multi = nullptr;  // set once the easy handle is added
    CURL* easy = nullptr;
    CURLU* url = nullptr;
    curl_slist* headers = nullptr;
    std::chrono::steady_clock::time_point started = std::chrono::steady_clock::now();
    const std::atomic<bool>* cancel = nullptr;  // blocking requests only
    bool bodyTooLarge = false;
    bool outOfMemory = false;
    char errorText[CURL_ERROR_SIZE] = {};

    HttpTransfer() = default;
    HttpTransfer(const HttpTransfer&) = delete;
    HttpTransfer& operator=(const HttpTransfer&) = delete;

    ~HttpTransfer() {
        if (multi && easy) Curl().multi_remove_handle(multi, easy);
        if (easy) Curl().easy_cleanup(easy);
        if (url) Curl().url_cleanup(url);
        Curl().slist_free_all(headers);
    }

    static std::size_t OnBody(char* data, std::size_t size, std::size_t count, void* self);
    static std::size_t OnHeader(char* data, std::size_t size, std::size_t count, void* self);
    static int OnProgress(void* self, curl_off_t, curl_off_t, curl_off_t, curl_off_t);

    std::string Describe(CURLcode result, long status) const;
    std::string DescribeTimeout() const;

    // Frees the curl state, drops the transfer from the active list and completes the
    // request: with `error` when given, otherwise with what curl reported.
    static void End(HttpTransfer* transfer, CURLcode result, const char* error);
};

}  // namespace detail

namespace {

// The main thread's client.
struct ClientState {
    bool curlReady = false;  // holds one CurlLibrary::Acquire
    CURLM* multi = nullptr;
    std::vector<std::unique_ptr<detail::HttpTransfer>> active;
};

// Read by blocking requests on any thread.
std::mutex g_defaultsLock;
HttpOptions g_defaults;

// Never destroyed: freeing curl handles during static destruction could run after the
// TLS library's own exit cleanup. Http::Shutdown() is the orderly way out.
ClientState& State() {
    static ClientState* state = new ClientState;
    return *state;
}

// The library loaded and initialised, the multi handle on first use; empty string when
// ready.
std::string EnsureCurl() {
    ClientState& s = State();
    if (!s.curlReady) {
        if (std::string failure = AcquireCurl(); !failure.empty()) return failure;
        s.curlReady = true;
    }
    if (!s.multi) {
        s.multi = Curl().multi_init();
        if (!s.multi) return "curl multi init failed";
    }
    return {};
}

}  // namespace

namespace detail {

std::size_t HttpTransfer::OnBody(char* data, std::size_t size, std::size_t count, void* self) {
    auto* t = static_cast<HttpTransfer*>(self);
    const std::size_t n = size * count;
    std::string& body = t->request->body_;
    if (n > t->options.maxBodyBytes - body.size()) {
        t->bodyTooLarge = true;
        return 0;  // makes curl stop with a write error
    }
    try {
        body.append(data, n);
    } catch (...) {  // nothing may unwind through curl
        t->outOfMemory = true;
        return 0;
    }
    return n;
}

std::size_t HttpTransfer::OnHeader(char* data, std::size_t size, std::size_t count, void* self) {
    auto* t = static_cast<HttpTransfer*>(self);
    const std::size_t n = size * count;
    try {
        const std::string_view line(data, n);
        HttpHeaders& headers = t->request->responseHeaders_;
        // Each response (a redirect, a 100 Continue) starts with its status line; only the
        // last response's headers are kept.
        if (line.substr(0, 5) == "HTTP/") {
            headers.clear();
            return n;
        }
        const std::size_t colon = line.find(':');
        if (colon == std::string_view::npos) return n;
        headers.emplace_back(std::string(Trim(line.substr(0, colon))),
                             std::string(Trim(line.substr(colon + 1))));
    } catch (...) {  // nothing may unwind through curl
        t->outOfMemory = true;
        return 0;
    }
    return n;
}

int HttpTransfer::OnProgress(void* self, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    const auto* t = static_cast<const HttpTransfer*>(self);
    return t->cancel != nullptr && t->cancel->load() ? 1 : 0;  // non-zero aborts the transfer
}

std::string HttpTransfer::DescribeTimeout() const {
    const long connectMs = std::max(0L, options.connectTimeoutMs);
    const long totalMs = std::max(0L, options.totalTimeoutMs);
    curl_off_t connectTimeUs = 0;
    Curl().easy_getinfo(easy, CURLINFO_CONNECT_TIME_T, &connectTimeUs);
    const auto elapsedMs = std::chrono::duration_cast<std::chrono::milliseconds>(
                               std::chrono::steady_clock::now() - started)
                               .count();
    // Still connecting and short of the total limit: the connect limit is what fired.
    const bool connectLimitFirst = connectMs > 0 && (totalMs == 0 || connectMs < totalMs);
    const bool connecting = connectTimeUs == 0 && (totalMs == 0 || elapsedMs < totalMs);
    if (connectLimitFirst && connecting) {
        return "connect timed out after " + std::to_string(connectMs) + " ms";
    }
    if (totalMs > 0) return "timed out after " + std::to_string(totalMs) + " ms";
    return errorText[0] ? std::string(errorText) : "timed out";
}

std::string HttpTransfer::Describe(CURLcode result, long status) const {
    if (result == CURLE_OK) {
        if (status >= 200 && status < 300) return {};
        if (status == 0) return "no HTTP response";
        return "HTTP " + std::to_string(status);
    }
    if (bodyTooLarge || result == CURLE_FILESIZE_EXCEEDED) {
        return "body larger than " + std::to_string(options.maxBodyBytes) + " bytes";
    }
    if (outOfMemory) return "out of memory";
    if (result == CURLE_OPERATION_TIMEDOUT) return DescribeTimeout();
    if (errorText[0]) return Printable(errorText);
    return Curl().easy_strerror(result);
}

void HttpTransfer::End(HttpTransfer* transfer, CURLcode result, const char* error) {
    ClientState& s = State();
    auto it = std::find_if(s.active.begin(), s.active.end(),
                           [transfer](const auto& t) { return t.get() == transfer; });
    if (it == s.active.end()) return;
    std::unique_ptr<HttpTransfer> owned = std::move(*it);
    s.active.erase(it);

    long status = 0;
    Curl().easy_getinfo(owned->easy, CURLINFO_RESPONSE_CODE, &status);
    std::string reason = error ? std::string(error) : owned->Describe(result, status);
    std::shared_ptr<HttpRequest> request = std::move(owned->request);
    owned.reset();

    request->transfer_ = nullptr;
    // Only a complete response keeps its body; anything cut short drops what arrived.
    if (error || result != CURLE_OK) {
        request->body_.clear();
        request->body_.shrink_to_fit();
    }
    request->Finish(status, std::move(reason));
}

}  // namespace detail

const std::string& HttpResponse::header(std::string_view name) const {
    for (const auto& [key, value] : headers) {
        if (EqualsIgnoreCase(key, name)) return value;
    }
    return EmptyString();
}

const std::string& HttpRequest::text() const {
    return done_ ? body_ : EmptyString();
}

const std::vector<std::uint8_t>& HttpRequest::bytes() const {
    if (done_ && !bytesReady_) {
        bytes_.assign(body_.begin(), body_.end());
        bytesReady_ = true;
    }
    return bytes_;
}

const std::string& HttpRequest::header(std::string_view name) const {
    for (const auto& [key, value] : responseHeaders_) {
        if (EqualsIgnoreCase(key, name)) return value;
    }
    return EmptyString();
}

void HttpRequest::Abort() {
    if (done_) return;
    if (transfer_) {
        detail::HttpTransfer::End(transfer_, CURLE_OK, "aborted");
    } else {
        Finish(0, "aborted");
    }
}

void HttpRequest::Finish(long status, std::string error) {
    status_ = status;
    error_ = std::move(error);
    done_ = true;
    if (!error_.empty() && logFailures_) {
        LogError("http: GET " + LoggableUrl(url_) + " failed: " + error_);
    }
}

namespace {

// What is refused before curl is even loaded: a URL without an http(s) scheme, a header
// that is not one clean line. Empty when the request may go on.
std::string CheckRequest(const std::string& target, const HttpHeaders& headers) {
    const std::optional<std::string> scheme = SchemeOf(target);
    if (!scheme) return "URL has no scheme";
    if (!IsHttpScheme(*scheme)) return "unsupported scheme '" + Printable(*scheme) + "'";
    for (const auto& [name, value] : headers) {
        if (!IsCleanHeader(name, value)) return "invalid request header '" + Printable(name) + "'";
    }
    return {};
}

// Parses the URL and makes the easy handle with every option; curl is loaded. Empty when
// the transfer may start.
std::string SetUpTransfer(detail::HttpTransfer& transfer, const std::string& target,
                          const HttpHeaders& headers) {
    // The parsed URL is handed to curl as is, so what was checked is what is fetched.
    transfer.url = Curl().url();
    if (!transfer.url) return "out of memory";
    if (target.find('\0') != std::string::npos) return "invalid URL: embedded NUL";
    if (CURLUcode rc = Curl().url_set(transfer.url, CURLUPART_URL, target.c_str(), 0);
        rc != CURLUE_OK) {
        return std::string("invalid URL: ") + Curl().url_strerror(rc);
    }
    char* parsedScheme = nullptr;
    const bool httpScheme =
        Curl().url_get(transfer.url, CURLUPART_SCHEME, &parsedScheme, 0) == CURLUE_OK &&
        IsHttpScheme(parsedScheme);
    Curl().free(parsedScheme);
    if (!httpScheme) return "unsupported scheme '" + Printable(SchemeOf(target).value_or("")) + "'";

    for (const auto& [name, value] : headers) {
        // "Name;" is curl's form for a header sent with an empty value.
        const std::string line = value.empty() ? name + ";" : name + ": " + value;
        curl_slist* grown = Curl().slist_append(transfer.headers, line.c_str());
        if (!grown) return "out of memory";
        transfer.headers = grown;
    }

    transfer.easy = Curl().easy_init();
    if (!transfer.easy) return "curl easy init failed";
    const HttpOptions& o = transfer.options;
    const curl_off_t maxFileSize = static_cast<curl_off_t>(
        std::min<std::uint64_t>(o.maxBodyBytes, std::numeric_limits<curl_off_t>::max()));
    CURL* easy = transfer.easy;
    CURLcode rc = CURLE_OK;
    auto set = [&](CURLoption option, auto value) {
        if (rc == CURLE_OK) rc = Curl().easy_setopt(easy, option, value);
    };
    set(CURLOPT_CURLU, transfer.url);
    set(CURLOPT_HTTPGET, 1L);
    set(CURLOPT_PROTOCOLS_STR, kProtocols);
    set(CURLOPT_REDIR_PROTOCOLS_STR, kProtocols);
    set(CURLOPT_FOLLOWLOCATION, 1L);
    set(CURLOPT_MAXREDIRS, kMaxRedirects);
    set(CURLOPT_NOSIGNAL, 1L);
    set(CURLOPT_ACCEPT_ENCODING, "gzip, deflate");
    set(CURLOPT_CONNECTTIMEOUT_MS, std::max(0L, o.connectTimeoutMs));
    set(CURLOPT_TIMEOUT_MS, std::max(0L, o.totalTimeoutMs));
    // Refuses a declared length over the cap before any of the body arrives; OnBody
    // catches the rest (no length, or a compressed body that decodes larger).
    if (maxFileSize > 0) set(CURLOPT_MAXFILESIZE_LARGE, maxFileSize);
    set(CURLOPT_HTTPHEADER, transfer.headers);
    set(CURLOPT_WRITEFUNCTION, &detail::HttpTransfer::OnBody);
    set(CURLOPT_WRITEDATA, static_cast<void*>(&transfer));
    set(CURLOPT_HEADERFUNCTION, &detail::HttpTransfer::OnHeader);
    set(CURLOPT_HEADERDATA, static_cast<void*>(&transfer));
    set(CURLOPT_ERRORBUFFER, transfer.errorText);
    set(CURLOPT_PRIVATE, static_cast<void*>(&transfer));
    set(CURLOPT_USERAGENT, "Ninefold");
    if (transfer.cancel != nullptr) {
        set(CURLOPT_XFERINFOFUNCTION, &detail::HttpTransfer::OnProgress);
        set(CURLOPT_XFERINFODATA, static_cast<void*>(&transfer));
        set(CURLOPT_NOPROGRESS, 0L);
    }
    if (rc != CURLE_OK) return std::string("curl setup failed: ") + Curl().easy_strerror(rc);
    return {};
}

}  // namespace

std::shared_ptr<HttpRequest> Http::Get(std::string url, HttpHeaders headers,
                                       std::optional<HttpOptions> options) {
    std::shared_ptr<HttpRequest> request(new HttpRequest(std::move(url)));
    const HttpOptions chosen = options.value_or(DefaultOptions());
    request->logFailures_ = chosen.logFailures;
    const std::string& target = request->url_;

    if (std::string refused = CheckRequest(target, headers); !refused.empty()) {
        request->Finish(0, std::move(refused));
        return request;
    }
    if (std::string failure = EnsureCurl(); !failure.empty()) {
        request->Finish(0, std::move(failure));
        return request;
    }

    auto transfer = std::make_unique<detail::HttpTransfer>();
    transfer->options = chosen;
    transfer->request = request;
    if (std::string failure = SetUpTransfer(*transfer, target, headers); !failure.empty()) {
        request->Finish(0, std::move(failure));
        return request;
    }

    ClientState& s = State();
    if (CURLMcode mrc = Curl().multi_add_handle(s.multi, transfer->easy); mrc != CURLM_OK) {
        request->Finish(0, std::string("curl could not start: ") + Curl().multi_strerror(mrc));
        return request;
    }
    transfer->multi = s.multi;
    request->transfer_ = transfer.get();
    s.active.push_back(std::move(transfer));
    return request;
}

HttpResponse Http::GetBlocking(std::string url, HttpHeaders headers,
                               std::optional<HttpOptions> options,
                               const std::atomic<bool>* cancel) {
    // A request object of this thread alone: the transfer's callbacks write into it, and
    // Finish logs a failure the same way as for Get.
    std::shared_ptr<HttpRequest> request(new HttpRequest(std::move(url)));
    const HttpOptions chosen = options.value_or(DefaultOptions());
    request->logFailures_ = chosen.logFailures;
    const std::string& target = request->url_;
    auto finish = [&request](long status, std::string error) {
        request->Finish(status, std::move(error));
        HttpResponse response;
        response.status = request->status_;
        response.error = std::move(request->error_);
        response.body = std::move(request->body_);
        response.headers = std::move(request->responseHeaders_);
        return response;
    };

    if (std::string refused = CheckRequest(target, headers); !refused.empty()) {
        return finish(0, std::move(refused));
    }
    if (std::string failure = AcquireCurl(); !failure.empty()) return finish(0, std::move(failure));
    long status = 0;
    std::string reason;
    {
        detail::HttpTransfer transfer;
        transfer.options = chosen;
        transfer.request = request;
        transfer.cancel = cancel;
        reason = SetUpTransfer(transfer, target, headers);
        if (reason.empty()) {
            const CURLcode result = Curl().easy_perform(transfer.easy);
            Curl().easy_getinfo(transfer.easy, CURLINFO_RESPONSE_CODE, &status);
            if (result == CURLE_ABORTED_BY_CALLBACK) {
                reason = "aborted";
                request->logFailures_ = false;  // the caller asked for it: no failure to tell
            } else {
                reason = transfer.Describe(result, status);
            }
            // Only a complete response keeps its body; anything cut short drops what arrived.
            if (result != CURLE_OK) request->body_.clear();
        }
        transfer.request.reset();
    }  // the easy handle is freed before curl is released
    CurlLibrary::Release(/*cleanUpWhenUnused=*/false);
    return finish(status, std::move(reason));
}

void Http::SetDefaultOptions(const HttpOptions& options) {
    std::lock_guard lock(g_defaultsLock);
    g_defaults = options;
}

HttpOptions Http::DefaultOptions() {
    std::lock_guard lock(g_defaultsLock);
    return g_defaults;
}

void Http::Pump() {
    ClientState& s = State();
    if (!s.multi || s.active.empty()) return;
    int running = 0;
    if (CURLMcode rc = Curl().multi_perform(s.multi, &running); rc != CURLM_OK) {
        LogError(std::string("http: curl_multi_perform failed: ") + Curl().multi_strerror(rc));
    }
    int queued = 0;
    while (CURLMsg* msg = Curl().multi_info_read(s.multi, &queued)) {
        if (msg->msg != CURLMSG_DONE) continue;
        // Copied out: the message does not outlive removing its handle.
        CURL* easy = msg->easy_handle;
        const CURLcode result = msg->data.result;
        void* priv = nullptr;
        Curl().easy_getinfo(easy, CURLINFO_PRIVATE, &priv);
        detail::HttpTransfer::End(static_cast<detail::HttpTransfer*>(priv), result, nullptr);
    }
}

bool Http::Wait(int maxMs, int alsoFd) {
    ClientState& s = State();
    if (!s.multi || s.active.empty()) return false;
    curl_waitfd extra{};
    extra.fd = alsoFd;
    extra.events = CURL_WAIT_POLLIN;
    int ready = 0;
    return Curl().multi_poll(s.multi, alsoFd >= 0 ? &extra : nullptr, alsoFd >= 0 ? 1 : 0,
                             std::max(0, maxMs), &ready) == CURLM_OK;
}

std::size_t Http::ActiveCount() {
    return State().active.size();
}

void Http::Shutdown() {
    ClientState& s = State();
    while (!s.active.empty()) {
        detail::HttpTransfer::End(s.active.back().get(), CURLE_OK, "aborted");
    }
    if (s.multi) {
        Curl().multi_cleanup(s.multi);
        s.multi = nullptr;
    }
    if (s.curlReady) {
        CurlLibrary::Release(/*cleanUpWhenUnused=*/true);
        s.curlReady = false;
    }
}

std::string PercentEncode(std::string_view text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (const unsigned char c : text) {
        const bool unreserved = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                                (c >= '0' && c <= '9') || c == '-' || c == '.' || c == '_' ||
                                c == '~';
        if (unreserved) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 0x0F];
        }
    }
    return out;
}

}  // namespace engine
