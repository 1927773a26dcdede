#include "engine/platform/Http.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <limits>
#include <mutex>

#include <zlib.h>

#include "engine/platform/CurlLibrary.h"
#include "engine/platform/Log.h"
#include "engine/platform/Settings.h"

namespace engine {
namespace {

constexpr long kMaxRedirects = 5;

// A whole response outside 2xx, as a request's error.
std::string StatusError(long status) {
    return "HTTP " + std::to_string(status);
}
constexpr const char* kProtocols = "http,https";
constexpr const char* kAcceptEncoding = "gzip, deflate";
// What one frame's pump decodes of compressed bodies, all transfers together (about 3 ms of
// inflating and copying here). A small body can decode to a thousand times its size; past
// this the rest waits for the next frame, so a gzip bomb costs frames their time one slice at
// a time rather than one frame all of it.
constexpr std::size_t kDecodedBytesPerPump = 1 << 20;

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

// A gzip or deflate body, decoded by us rather than by curl: curl would decode all of what one
// read brings at once, and a few kilobytes of a bomb decode to megabytes. Fed the compressed
// bytes as they come; decodes within a budget and a limit on the decoded size.
class BodyDecoder {
  public:
    enum class Outcome { Ok, TooLarge, Damaged };

    explicit BodyDecoder(bool gzip) : gzip_(gzip) {
        ready_ = inflateInit2(&z_, gzip ? 16 + MAX_WBITS : MAX_WBITS) == Z_OK;
    }
    ~BodyDecoder() {
        if (ready_) inflateEnd(&z_);
    }
    BodyDecoder(const BodyDecoder&) = delete;
    BodyDecoder& operator=(const BodyDecoder&) = delete;

    void Add(const char* data, std::size_t n) {
        input_.append(data, n);
        hadInput_ = hadInput_ || n > 0;
        awaitingMember_ = awaitingMember_ && n == 0;
    }
    // Coded bytes not decoded yet.
    std::size_t pending() const { return input_.size() - consumed_; }
    // Whether decoding has more to give: bytes pending, or output zlib still holds.
    bool busy() const { return (pending() > 0 && !awaitingMember_) || flushing_; }
    // Whether a whole coded stream has been read, or nothing at all was sent.
    bool complete() const { return ended_ || !hadInput_; }
    const std::string& error() const { return error_; }

    // Decodes into `out`, at most `*budget` bytes of output (all with no budget), never
    // letting `out` grow past `limit`.
    Outcome Decode(std::string& out, std::size_t limit, std::size_t* budget) {
        if (!ready_) return Fail("the decoder could not start");
        char buffer[64 * 1024];
        while (busy() && (budget == nullptr || *budget > 0)) {
            if (ended_) {
                // A further gzip member goes on; anything else after the end carries nothing.
                const auto at = [this](std::size_t k) {
                    return static_cast<unsigned char>(input_[consumed_ + k]);
                };
                if (gzip_ && pending() == 1 && at(0) == 0x1f) {
                    awaitingMember_ = true;  // perhaps a member's first byte: see what follows
                    break;
                }
                if (!gzip_ || at(0) != 0x1f || at(1) != 0x8b) {
                    consumed_ = input_.size();
                    break;
                }
                inflateReset(&z_);
                ended_ = false;
            }
            const std::size_t avail = std::min<std::size_t>(pending(), UINT_MAX);
            const std::size_t room =
                budget == nullptr ? sizeof buffer : std::min(sizeof buffer, *budget);
            z_.next_in = reinterpret_cast<Bytef*>(input_.data() + consumed_);
            z_.avail_in = static_cast<uInt>(avail);
            z_.next_out = reinterpret_cast<Bytef*>(buffer);
            z_.avail_out = static_cast<uInt>(room);
            const int rc = inflate(&z_, Z_NO_FLUSH);
            const std::size_t used = avail - z_.avail_in;
            const std::size_t made = room - z_.avail_out;
            if (rc == Z_DATA_ERROR && !gzip_ && !raw_ && z_.total_out == 0) {
                // Some servers send "deflate" without its zlib wrapper: start again raw.
                inflateEnd(&z_);
                raw_ = true;
                ready_ = inflateInit2(&z_, -MAX_WBITS) == Z_OK;
                consumed_ = 0;
                if (!ready_) return Fail("the decoder could not start");
                continue;
            }
            if (rc == Z_NEED_DICT || rc == Z_DATA_ERROR || rc == Z_MEM_ERROR ||
                rc == Z_STREAM_ERROR) {
                return Fail(z_.msg != nullptr ? z_.msg : "damaged data");
            }
            consumed_ += used;
            if (made > limit - std::min(limit, out.size())) return Outcome::TooLarge;
            out.append(buffer, made);
            if (budget != nullptr) *budget -= made;
            ended_ = rc == Z_STREAM_END;
            // A full buffer may leave output inside zlib, to be had without more input.
            flushing_ = !ended_ && made == room;
            if (used == 0 && made == 0) {
                flushing_ = false;
                // zlib takes nothing more of what is there: it carries nothing, and the stream
                // is left unended (so the body counts as cut short, never as whole).
                consumed_ = input_.size();
                break;
            }
        }
        // Dropped once read, unless a raw start may still need it from its first byte.
        if (pending() == 0 && (gzip_ || raw_ || z_.total_out > 0)) {
            input_.clear();
            consumed_ = 0;
        }
        return Outcome::Ok;
    }

  private:
    Outcome Fail(std::string reason) {
        error_ = "cannot decode the " + std::string(gzip_ ? "gzip" : "deflate") +
                 " body: " + std::move(reason);
        return Outcome::Damaged;
    }

    z_stream z_{};
    bool gzip_;
    bool raw_ = false;
    bool ready_ = false;
    bool ended_ = false;
    bool hadInput_ = false;
    bool flushing_ = false;
    bool awaitingMember_ = false;
    std::string input_;
    std::size_t consumed_ = 0;
    std::string error_;
};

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
    // The body's content codings, read from the final response at its first byte; a coded
    // body goes through their decoders, the last coding applied first, within the pump's
    // budget (none for a blocking request).
    bool codingKnown = false;
    std::vector<std::unique_ptr<BodyDecoder>> decoders;
    std::size_t* budget = nullptr;
    std::string bodyProblem;  // a coding that cannot be read, or a damaged coded body
    // curl has the whole response; only decoding remains. Its status is kept from then on.
    bool received = false;
    long receivedStatus = 0;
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
    // Picks the decoders for the final response's Content-Encoding; false when it names one
    // this client cannot read.
    bool ChooseDecoders();
    // Decodes what is pending; false when the body went over the cap or is damaged.
    bool DecodePending();
    // Whether any stage has decoding left to do.
    bool DecodingLeft() const;
    // Every coded stream read to its end (or nothing coded sent).
    bool CodedComplete() const;
    // curl is done: lets go of its handles, keeping what the request still needs.
    void ReleaseCurl();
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
    std::size_t decodeBudget = kDecodedBytesPerPump;  // what this pump may still decode
};

// A body that waits to be decoded: left half done by an earlier pump, or arrived since.
bool AwaitsDecoding(const detail::HttpTransfer& t) {
    return t.DecodingLeft() || (t.received && !t.decoders.empty());
}

// Transfers whose body waits to be decoded: they need the next pump at once.
bool DecodingPending(const ClientState& s) {
    return std::any_of(s.active.begin(), s.active.end(),
                       [](const auto& t) { return AwaitsDecoding(*t); });
}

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
    try {
        if (!t->codingKnown && !t->ChooseDecoders()) return 0;
        if (!t->decoders.empty()) {
            // Coded bytes are no larger than what they decode to: over the cap, so is the body.
            const std::size_t waiting = t->decoders.front()->pending();
            if (n > t->options.maxBodyBytes - std::min(t->options.maxBodyBytes, waiting)) {
                t->bodyTooLarge = true;
                return 0;
            }
            t->decoders.front()->Add(data, n);
            return t->DecodePending() ? n : 0;
        }
        if (n > t->options.maxBodyBytes - body.size()) {
            t->bodyTooLarge = true;
            return 0;  // makes curl stop with a write error
        }
        body.append(data, n);
    } catch (...) {  // nothing may unwind through curl
        t->outOfMemory = true;
        return 0;
    }
    return n;
}

bool HttpTransfer::ChooseDecoders() {
    codingKnown = true;
    // Every Content-Encoding field, in order: the codings as they were applied. Repeated
    // fields make one list.
    std::vector<std::string> codings;
    for (const auto& [name, value] : request->responseHeaders_) {
        if (!EqualsIgnoreCase(name, "Content-Encoding")) continue;
        std::string_view list = value;
        while (!list.empty()) {
            const std::size_t comma = std::min(list.find(','), list.size());
            std::string token(Trim(list.substr(0, comma)));
            list.remove_prefix(std::min(comma + 1, list.size()));
            for (char& c : token) c = Lower(c);
            if (!token.empty() && token != "identity") codings.push_back(std::move(token));
        }
    }
    constexpr std::size_t kMostCodings = 4;
    if (codings.size() > kMostCodings) {
        bodyProblem = "more than " + std::to_string(kMostCodings) + " content codings";
        return false;
    }
    for (auto coding = codings.rbegin(); coding != codings.rend(); ++coding) {
        if (*coding != "gzip" && *coding != "x-gzip" && *coding != "deflate") {
            bodyProblem = "unsupported content coding '" + Printable(*coding) + "'";
            decoders.clear();
            return false;
        }
        decoders.push_back(std::make_unique<BodyDecoder>(*coding != "deflate"));
    }
    return true;
}

// Each stage feeds the next; the last one, the body. Later stages go first, so what an
// earlier one made is taken on before it makes more, and every stage's output counts
// against the one budget.
bool HttpTransfer::DecodePending() {
    const std::size_t cap = options.maxBodyBytes;
    for (bool moved = true; moved && (budget == nullptr || *budget > 0);) {
        moved = false;
        for (std::size_t i = decoders.size(); i-- > 0;) {
            BodyDecoder& stage = *decoders[i];
            if (!stage.busy()) continue;
            const std::size_t before = stage.pending();
            std::string piece;
            const bool last = i + 1 == decoders.size();
            std::string& out = last ? request->body_ : piece;
            const std::size_t limit = last ? cap : cap - std::min(cap, decoders[i + 1]->pending());
            const std::size_t made = out.size();
            switch (stage.Decode(out, limit, budget)) {
                case BodyDecoder::Outcome::Ok:
                    break;
                case BodyDecoder::Outcome::TooLarge:
                    bodyTooLarge = true;
                    return false;
                case BodyDecoder::Outcome::Damaged:
                    bodyProblem = stage.error();
                    return false;
            }
            if (!last) decoders[i + 1]->Add(piece.data(), piece.size());
            moved = moved || stage.pending() != before || out.size() != made;
        }
    }
    return true;
}

bool HttpTransfer::DecodingLeft() const {
    return std::any_of(decoders.begin(), decoders.end(),
                       [](const auto& stage) { return stage->busy(); });
}

bool HttpTransfer::CodedComplete() const {
    return std::all_of(decoders.begin(), decoders.end(),
                       [](const auto& stage) { return stage->complete(); });
}

void HttpTransfer::ReleaseCurl() {
    if (easy) Curl().easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &receivedStatus);
    received = true;
    if (multi && easy) Curl().multi_remove_handle(multi, easy);
    if (easy) Curl().easy_cleanup(easy);
    multi = nullptr;
    easy = nullptr;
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
        return StatusError(status);
    }
    if (bodyTooLarge || result == CURLE_FILESIZE_EXCEEDED) {
        return "body larger than " + std::to_string(options.maxBodyBytes) + " bytes";
    }
    if (outOfMemory) return "out of memory";
    if (!bodyProblem.empty()) return bodyProblem;
    if (result == CURLE_OPERATION_TIMEDOUT) return DescribeTimeout();
    if (errorText[0]) return Printable(errorText);
    return Curl().easy_strerror(result);
}

void HttpTransfer::End(HttpTransfer* transfer, CURLcode result, const char* error) {
    ClientState& s = State();
    auto it = std::find_if(s.active.begin(), s.active.end(),
                           [transfer](const auto& t) { return t.get() == transfer; });
    if (it == s.active.end()) return;
    // All of it arrived but not all is decoded: the request ends in a later pump.
    if (error == nullptr && result == CURLE_OK && transfer->DecodingLeft()) {
        if (!transfer->received) transfer->ReleaseCurl();
        return;
    }
    std::unique_ptr<HttpTransfer> owned = std::move(*it);
    s.active.erase(it);

    long status = owned->receivedStatus;
    if (owned->easy) Curl().easy_getinfo(owned->easy, CURLINFO_RESPONSE_CODE, &status);
    std::string reason;
    if (error != nullptr) {
        reason = error;
    } else if (result == CURLE_OK && !owned->CodedComplete()) {
        reason = "the compressed body ends early";
        result = CURLE_PARTIAL_FILE;
    } else {
        reason = owned->Describe(result, status);
    }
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

HttpOptions HttpOptionsFromSettings() {
    HttpOptions options;
    options.connectTimeoutMs = Settings::GetInt("http.connect_timeout_ms", 10000);
    options.totalTimeoutMs = Settings::GetInt("http.total_timeout_ms", 30000);
    options.maxBodyBytes =
        static_cast<std::size_t>(Settings::GetInt("http.max_body_bytes", 8 * 1024 * 1024));
    return options;
}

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

bool HttpRequest::complete() const {
    return done_ && status_ != 0 && (error_.empty() || error_ == StatusError(status_));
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

    bool acceptsEncoding = false;
    for (const auto& [name, value] : headers) {
        // "Name;" is curl's form for a header sent with an empty value.
        const std::string line = value.empty() ? name + ";" : name + ": " + value;
        curl_slist* grown = Curl().slist_append(transfer.headers, line.c_str());
        if (!grown) return "out of memory";
        transfer.headers = grown;
        acceptsEncoding = acceptsEncoding || EqualsIgnoreCase(name, "Accept-Encoding");
    }
    // Asked for here, decoded by the transfer (BodyDecoder), not by curl.
    if (!acceptsEncoding) {
        const std::string line = std::string("Accept-Encoding: ") + kAcceptEncoding;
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
    set(CURLOPT_HTTP_CONTENT_DECODING, 0L);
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

    ClientState& s = State();
    auto transfer = std::make_unique<detail::HttpTransfer>();
    transfer->options = chosen;
    transfer->request = request;
    transfer->budget = &s.decodeBudget;
    if (std::string failure = SetUpTransfer(*transfer, target, headers); !failure.empty()) {
        request->Finish(0, std::move(failure));
        return request;
    }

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
            CURLcode result = Curl().easy_perform(transfer.easy);
            Curl().easy_getinfo(transfer.easy, CURLINFO_RESPONSE_CODE, &status);
            if (result == CURLE_ABORTED_BY_CALLBACK) {
                reason = "aborted";
                request->logFailures_ = false;  // the caller asked for it: no failure to tell
            } else if (result == CURLE_OK && !transfer.CodedComplete()) {
                reason = "the compressed body ends early";
                result = CURLE_PARTIAL_FILE;
            } else {
                reason = transfer.Describe(result, status);
            }
            // Only a complete response keeps its body; anything cut short drops what arrived.
            if (result != CURLE_OK) {
                request->body_.clear();
                request->body_.shrink_to_fit();
            }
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
    s.decodeBudget = kDecodedBytesPerPump;
    // Bodies left half decoded by earlier pumps go first, then whatever arrived since.
    std::vector<detail::HttpTransfer*> carried;
    for (const auto& t : s.active) {
        if (AwaitsDecoding(*t)) carried.push_back(t.get());
    }
    for (detail::HttpTransfer* t : carried) {
        if (!t->DecodePending()) {
            detail::HttpTransfer::End(t, CURLE_WRITE_ERROR, nullptr);
        } else if (t->received) {
            detail::HttpTransfer::End(t, CURLE_OK, nullptr);  // ends it once nothing is pending
        }
    }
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
    if (DecodingPending(s)) return true;  // the next pump has work without any socket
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
