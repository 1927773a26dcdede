/*
 * Runs the HTTP client against a loopback server in the same process, with one route for each kind
 * of reply that has to be handled. Http::Get starts a request that moves on only while the test
 * thread calls Http::Pump, so Drive and similar loops alternate Pump and Wait until it is done;
 * GetBlocking carries its own transfer and may run on worker threads. Failures come back as error
 * strings on the request or response, and the tests compare these with the captured log. The
 * client and its default options are shared by the whole process, so TearDown shuts the client
 * down and restores the defaults.
 */
#include "engine/platform/Http.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <fstream>
#include <limits>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "engine/platform/CurlLibrary.h"
#include "engine/platform/Log.h"
#include "tests/support/Compress.h"
#include "tests/support/LoopbackServer.h"

namespace {

using engine::Http;
using engine::HttpHeaders;
using engine::HttpOptions;
using engine::HttpRequest;
using testing_support::Compress;
using Clock = std::chrono::steady_clock;

constexpr const char* kPlainBody = "nine squares, nine rows";
// Sent as a header value and then searched for in the captured log, where it must not turn up.
constexpr const char* kSecret = "k3y-do-not-log";

// Binary content with every byte value, NULs included.
std::string Pattern(std::size_t size) {
    // A linear congruential generator with a fixed seed, so the server and the test can each build
    // the same bytes, and a shorter pattern is a prefix of a longer one. The top byte is taken
    // because the low bits of such a generator repeat quickly. The first step gives x =
    // 3554416254, whose top byte is 0xD3. Unsigned overflow wraps, which the arithmetic relies on.
    std::string out(size, '\0');
    std::uint32_t x = 12345;
    for (char& c : out) {
        x = x * 1103515245u + 12345u;
        c = static_cast<char>(x >> 24);
    }
    return out;
}

// A loopback port with nothing listening on it.
int ClosedPort() {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof(addr);
    int port = 0;
    // The port in addr is still 0, which makes the kernel pick a free one; getsockname then writes
    // the choice back. If either call fails the result stays 0, which a caller can test for.
    if (bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) == 0 &&
        getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) == 0) {
        port = ntohs(addr.sin_port);
    }
    close(fd);
    return port;
}

// Pumps the way a frame loop would, bounded so a hung transfer fails the test.
void Drive(const std::shared_ptr<HttpRequest>& request) {
    // A request that was refused is already done, so the loop is skipped. Reaching the deadline is
    // not reported here: callers check done() themselves.
    const auto deadline = Clock::now() + std::chrono::seconds(5);
    while (!request->done() && Clock::now() < deadline) {
        Http::Pump();
        Http::Wait(10);
    }
}

class HttpTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The routes below run on the server's threads, not on the test's, which is why the
        // counters and flags they touch are atomic.
        engine::log::SetQuiet(true);
        httplib::Server& s = server_.server();
        s.Get("/plain", [](const httplib::Request&, httplib::Response& res) {
            res.set_header("X-Served-By", "loopback");
            res.set_content(kPlainBody, "text/plain");
        });
        s.Get("/binary", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(Pattern(4096), "application/octet-stream");
        });
        s.Get("/encoded/(gzip|deflate)", [](const httplib::Request& req, httplib::Response& res) {
            const std::string encoding = req.matches[1];
            // Replies 406 unless the client offered this coding, so a client that decodes without
            // advertising it fails the test.
            if (req.get_header_value("Accept-Encoding").find(encoding) == std::string::npos) {
                res.status = 406;
                return;
            }
            res.set_header("Content-Encoding", encoding);
            // The number follows zlib's window bits: 15 gives a zlib wrapper, which is what HTTP
            // means by deflate, and adding 16 gives a gzip one. A later case uses -15 for a bare
            // deflate stream.
            res.set_content(Compress(Pattern(20000), encoding == "gzip" ? 31 : 15),
                            "application/octet-stream");
        });
        s.Get("/echo", [](const httplib::Request& req, httplib::Response& res) {
            res.set_content(
                req.get_header_value("X-Ninefold-Key") + "|" + req.get_header_value("X-Second"),
                "text/plain");
        });
        s.Get("/missing", [](const httplib::Request&, httplib::Response& res) {
            res.status = 404;
            res.set_content("no such puzzle", "text/plain");
        });
        s.Get("/slow", [this](const httplib::Request&, httplib::Response& res) {
            // Set before the sleep, so a test that sees the flag knows its request has reached the
            // server and has had no reply yet.
            slowEntered_ = true;
            server_.SleepUnlessStopped(std::chrono::seconds(2));
            res.set_content("late", "text/plain");
        });
        s.Get("/stall", [this](const httplib::Request&, httplib::Response& res) {
            res.set_chunked_content_provider(
                "application/octet-stream", [this](std::size_t offset, httplib::DataSink& sink) {
                    // The provider is called again with the number of bytes sent so far. The first
                    // call sends 7 bytes, so the client has the headers and part of the body
                    // before the second call stalls.
                    if (offset == 0) return sink.write("partial", 7);
                    server_.SleepUnlessStopped(std::chrono::seconds(2));
                    sink.done();
                    return true;
                });
        });
        s.Get("/count", [this](const httplib::Request&, httplib::Response& res) {
            ++hits_;
            res.set_content("counted", "text/plain");
        });
        s.Get("/big/length", [](const httplib::Request&, httplib::Response& res) {
            // The size goes out in Content-Length, so here the client can know about the excess
            // before the body arrives.
            res.set_content(Pattern(64 * 1024), "application/octet-stream");
        });
        s.Get("/big/chunked", [](const httplib::Request&, httplib::Response& res) {
            res.set_chunked_content_provider(
                "application/octet-stream", [](std::size_t offset, httplib::DataSink& sink) {
                    // No length is announced, so the client has to count. With a cap of 1024, four
                    // chunks of 256 still fit and the fifth crosses it.
                    const std::size_t total = 64 * 1024;
                    if (offset >= total) {
                        sink.done();
                        return true;
                    }
                    // Small chunks reach the client one by one, so the cap is crossed
                    // with part of the body already received.
                    const std::string chunk = Pattern(std::min<std::size_t>(256, total - offset));
                    return sink.write(chunk.data(), chunk.size());
                });
        });
        s.Get("/big/gzip", [](const httplib::Request&, httplib::Response& res) {
            // Small on the wire, 64 KB once decoded.
            res.set_header("Content-Encoding", "gzip");
            res.set_content(Compress(std::string(64 * 1024, 'x'), 31), "application/octet-stream");
        });
        s.Get(R"(/coded/(\d+))", [this](const httplib::Request& req, httplib::Response& res) {
            // The handler holds a reference into coded_ on a server thread, so a test must finish
            // adding replies before it requests one.
            const CodedReply& reply = coded_.at(std::stoul(req.matches[1]));
            for (const std::string& coding : reply.codings) {
                res.headers.emplace("Content-Encoding", coding);  // one field each
            }
            res.set_content(reply.wire, "application/octet-stream");
        });
        s.Get("/exact", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(Pattern(1024), "application/octet-stream");
        });
        s.Get("/redirect/plain",
              [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/plain"); });
        s.Get("/redirect/loop", [this](const httplib::Request&, httplib::Response& res) {
            ++loopHits_;
            res.set_redirect("/redirect/loop");
        });
        s.Get("/redirect/file", [](const httplib::Request&, httplib::Response& res) {
            res.set_redirect("file:///etc/passwd");
        });
        s.Get("/redirect/ftp", [this](const httplib::Request&, httplib::Response& res) {
            // Points at this server's own port, where something does listen, so the refusal cannot
            // be mistaken for a dead address.
            res.set_redirect("ftp://127.0.0.1:" + std::to_string(server_.port()) + "/");
        });
        // The routes are all registered before the server starts to accept requests.
        ASSERT_TRUE(server_.Start());
    }

    void TearDown() override {
        // Closing curl's connections first lets the server's workers exit at once.
        Http::Shutdown();
        // Some tests lower the default timeout to 150 ms; left in place, it would apply to later
        // tests in the same process.
        Http::SetDefaultOptions(HttpOptions{});
        server_.Stop();
        engine::log::SetQuiet(false);
    }

    std::shared_ptr<HttpRequest> Fetch(const std::string& path, HttpHeaders headers = {},
                                       std::optional<HttpOptions> options = {}) {
        // Without options the request runs under the process-wide defaults. The request comes back
        // done unless Drive ran out of time.
        auto request = Http::Get(server_.Url(path), std::move(headers), options);
        Drive(request);
        return request;
    }

    // Pumps until the server is inside /slow, so an abort hits a transfer in flight.
    void PumpUntilSlowEntered() {
        // The server thread sets the flag, but the request gets there only while this thread
        // pumps, so waiting on the flag alone would not end.
        const auto deadline = Clock::now() + std::chrono::seconds(5);
        while (!slowEntered_ && Clock::now() < deadline) {
            Http::Pump();
            Http::Wait(10);
        }
        ASSERT_TRUE(slowEntered_);
    }

    struct CodedReply {
        std::vector<std::string> codings;  // Content-Encoding fields, in order
        std::string wire;
    };
    std::vector<CodedReply> coded_;  // served at /coded/<index>

    // Built with the fixture, before SetUp runs. Tests that count lines for one case in a loop
    // clear it at the start of that case.
    engine::log::Capture log_;
    testing_support::LoopbackServer server_;
    std::atomic<bool> slowEntered_{false};
    std::atomic<int> hits_{0};
    std::atomic<int> loopHits_{0};
};

TEST_F(HttpTest, PlainGetGivesStatusBodyAndHeaders) {
    auto r = Fetch("/plain");
    ASSERT_TRUE(r->done());
    EXPECT_TRUE(r->succeeded());
    EXPECT_TRUE(r->complete());
    EXPECT_EQ(r->status(), 200);
    EXPECT_EQ(r->error(), "");
    EXPECT_EQ(r->text(), kPlainBody);
    // The length comes from strlen, so the literal's closing NUL is not expected among the bytes.
    // Header lookup below ignores case, and a header that was not sent reads as an empty string.
    EXPECT_EQ(r->bytes(), std::vector<std::uint8_t>(kPlainBody, kPlainBody + strlen(kPlainBody)));
    EXPECT_EQ(r->header("x-served-by"), "loopback");
    EXPECT_EQ(r->header("X-Not-Sent"), "");
    EXPECT_EQ(r->url(), server_.Url("/plain"));
    EXPECT_EQ(Http::ActiveCount(), 0u);
    EXPECT_TRUE(log_.lines().empty());

    auto binary = Fetch("/binary");
    ASSERT_TRUE(binary->succeeded()) << binary->error();
    const std::string expected = Pattern(4096);
    EXPECT_EQ(binary->text(), expected);
    EXPECT_EQ(binary->bytes(), std::vector<std::uint8_t>(expected.begin(), expected.end()));
}

TEST_F(HttpTest, DecodesGzipAndDeflateBodies) {
    const std::string expected = Pattern(20000);
    for (const std::string encoding : {"gzip", "deflate"}) {
        SCOPED_TRACE(encoding);
        auto r = Fetch("/encoded/" + encoding);
        ASSERT_TRUE(r->succeeded()) << r->error();
        // The header still shows the coding although the body has been decoded, so callers must
        // not decode it again.
        EXPECT_EQ(r->header("Content-Encoding"), encoding);
        EXPECT_EQ(r->text().size(), expected.size());
        EXPECT_TRUE(r->text() == expected);
    }
}

// The client decodes what it asked for itself: each coding, codings stacked (in one field or
// several), a deflate stream without its zlib wrapper, gzip members one after another, bytes
// after the end that are no member. A
// damaged, cut or unknown coding is an error, never a body; the same from a worker thread.
TEST_F(HttpTest, CodedBodiesAreDecodedWholeOrRefused) {
    const std::string data = Pattern(300000);
    const std::string gzip = Compress(data, 31);
    std::string damaged = gzip;
    // Flips four bits of one byte in the middle. The length and the gzip header stay intact, so
    // the fault shows up only while decoding.
    damaged[damaged.size() / 2] ^= 0x55;
    struct Case {
        const char* what;
        CodedReply reply;
        std::string error;  // empty: the body is `data`
    };
    // Codings are listed in the order they were applied, so the client undoes them from last to
    // first: for "gzip, deflate" the wire holds deflate around gzip. The "br" case carries valid
    // gzip data, so it is the name alone that gets it refused. The cut case loses the last 100
    // bytes, the gzip trailer among them.
    const std::vector<Case> cases = {
        {"gzip", {{"gzip"}, gzip}, ""},
        {"x-gzip, in capitals", {{"X-GZIP"}, gzip}, ""},
        {"deflate", {{"deflate"}, Compress(data, 15)}, ""},
        {"raw deflate", {{"deflate"}, Compress(data, -15)}, ""},
        {"gzip then deflate, one field", {{"gzip, deflate"}, Compress(gzip, 15)}, ""},
        {"gzip twice, two fields", {{"gzip", "gzip"}, Compress(gzip, 31)}, ""},
        {"identity around gzip", {{"identity, gzip"}, gzip}, ""},
        {"two gzip members",
         {{"gzip"}, Compress(data.substr(0, 1000), 31) + Compress(data.substr(1000), 31)},
         ""},
        {"junk after the gzip stream", {{"gzip"}, gzip + "\r\n"}, ""},
        {"damaged", {{"gzip"}, damaged}, "cannot decode the gzip body: "},
        {"cut short",
         {{"gzip"}, gzip.substr(0, gzip.size() - 100)},
         "the compressed body ends early"},
        {"unknown coding", {{"br"}, gzip}, "unsupported content coding 'br'"},
    };
    // All replies are in place before the first fetch, and a case's index is also its path under
    // /coded/.
    for (const Case& c : cases) coded_.push_back(c.reply);
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.what);
        const std::string path = "/coded/" + std::to_string(i);
        auto r = Fetch(path);
        ASSERT_TRUE(r->done());
        const engine::HttpResponse blocking = Http::GetBlocking(server_.Url(path));
        for (const auto& [error, body] :
             {std::pair{r->error(), r->text()}, std::pair{blocking.error, blocking.body}}) {
            // Compares just the start, since a decoding error goes on with details. An empty
            // expectation matches any text this way, so the branch below checks that there really
            // was no error.
            EXPECT_EQ(error.substr(0, c.error.size()), c.error) << error;
            if (c.error.empty()) {
                EXPECT_EQ(error, "");
                EXPECT_TRUE(body == data) << body.size() << " bytes";
            } else {
                EXPECT_NE(error, "");
                EXPECT_EQ(body, "");
            }
        }
    }
    EXPECT_EQ(Http::ActiveCount(), 0u);
}

// What one pump decodes is bounded: a small body that decodes to far more than the cap takes
// a pump for every mebibyte it decodes, then ends at the cap, so no frame pays for it all.
TEST_F(HttpTest, APumpDecodesAtMostAMebibyte) {
    // 40 MiB of zeros shrink to some tens of kilobytes, as the next line makes sure, so the number
    // of pumps reflects decoding and not the arrival of data.
    coded_.push_back({{"gzip"}, Compress(std::string(40u << 20, '\0'), 31)});
    ASSERT_LT(coded_.back().wire.size(), 100u * 1024);
    for (std::size_t cap : {std::size_t{8} << 20, std::size_t{40} << 20}) {
        SCOPED_TRACE(cap);
        HttpOptions options;
        options.maxBodyBytes = cap;
        auto r = Http::Get(server_.Url("/coded/0"), {}, options);
        int pumps = 0;
        while (!r->done() && pumps < 10000) {
            // Wait comes first here, so a round is exactly one Pump and the count is exact. The
            // limit of 10000 rounds takes the place of a deadline.
            Http::Wait(10);
            Http::Pump();
            ++pumps;
        }
        // The bound is set by the smaller cap: 8 MiB at a mebibyte a pump is eight pumps. The
        // larger cap equals the decoded size, so that run has to succeed.
        EXPECT_GE(pumps, 8) << "at most a mebibyte a pump";
        if (cap == std::size_t{40} << 20) {
            EXPECT_TRUE(r->succeeded()) << r->error();
            EXPECT_EQ(r->text().size(), std::size_t{40} << 20);
        } else {
            EXPECT_EQ(r->error(), "body larger than 8388608 bytes");
            EXPECT_EQ(r->text(), "");
        }
    }
}

TEST_F(HttpTest, SendsCustomHeaders) {
    auto r = Fetch("/echo", {{"X-Ninefold-Key", kSecret}, {"X-Second", "two"}});
    ASSERT_TRUE(r->succeeded()) << r->error();
    EXPECT_EQ(r->text(), std::string(kSecret) + "|two");
}

TEST_F(HttpTest, ErrorStatusFailsButKeepsBodyAndLogsWithoutSecrets) {
    const std::string url = server_.Url("/missing");
    // Puts a user and password between the scheme and the host. The clean URL is then no longer a
    // substring of the one requested, so finding it in the log shows that the credentials were
    // taken out.
    const std::string withUser = "http://player:hunter2@" + url.substr(strlen("http://"));
    auto r = Http::Get(withUser, {{"X-Ninefold-Key", kSecret}});
    Drive(r);
    ASSERT_TRUE(r->done());
    EXPECT_FALSE(r->succeeded());
    EXPECT_EQ(r->status(), 404);
    EXPECT_EQ(r->error(), "HTTP 404");
    EXPECT_TRUE(r->complete()) << "a whole reply, though not a success";
    EXPECT_EQ(r->text(), "no such puzzle");

    // Asserted, because the message further down reads the first line.
    ASSERT_EQ(log_.lines().size(), 1u);
    EXPECT_TRUE(log_.Contains("error: "));
    EXPECT_TRUE(log_.Contains(url)) << log_.lines()[0];
    EXPECT_TRUE(log_.Contains("HTTP 404"));
    EXPECT_FALSE(log_.Contains(kSecret));
    EXPECT_FALSE(log_.Contains("hunter2"));
}

TEST_F(HttpTest, TimesOutWithOwnOrDefaultOptions) {
    HttpOptions quick;
    // Far shorter than the two seconds that /slow and /stall sleep, so the timeout comes first.
    quick.totalTimeoutMs = 150;
    struct Case {
        const char* path;
        bool viaDefaults;
        long status;  // /stall sends its headers and part of the body before stalling
    };
    // /slow has sent nothing when time runs out, so its status stays 0. /stall has already
    // delivered 200 and 7 bytes; the status is kept, but the partial body is dropped.
    for (const Case& c :
         {Case{"/slow", false, 0}, Case{"/slow", true, 0}, Case{"/stall", false, 200}}) {
        SCOPED_TRACE(std::string(c.path) + (c.viaDefaults ? " via defaults" : ""));
        log_.Clear();
        std::shared_ptr<HttpRequest> r;
        if (c.viaDefaults) {
            Http::SetDefaultOptions(quick);
            r = Http::Get(server_.Url(c.path));
        } else {
            r = Http::Get(server_.Url(c.path), {}, quick);
        }
        Drive(r);
        ASSERT_TRUE(r->done());
        EXPECT_FALSE(r->succeeded());
        EXPECT_EQ(r->status(), c.status);
        EXPECT_EQ(r->error(), "timed out after 150 ms");
        EXPECT_EQ(r->text(), "");
        EXPECT_EQ(log_.Count("timed out"), 1u);
        EXPECT_EQ(Http::ActiveCount(), 0u);
    }
}

TEST_F(HttpTest, BodyOverTheCapIsAnErrorNeverATruncatedSuccess) {
    HttpOptions capped;
    capped.maxBodyBytes = 1024;
    // The three routes exceed the cap in different ways: by the announced length, by the bytes
    // received, and by the decoded size of a body that is small on the wire. The cap itself is
    // allowed, as /exact shows with 1024 bytes.
    for (const char* path : {"/big/length", "/big/chunked", "/big/gzip"}) {
        SCOPED_TRACE(path);
        auto r = Fetch(path, {}, capped);
        ASSERT_TRUE(r->done());
        EXPECT_FALSE(r->succeeded());
        EXPECT_EQ(r->error(), "body larger than 1024 bytes");
        EXPECT_EQ(r->text(), "");
        EXPECT_TRUE(r->bytes().empty());
    }
    auto exact = Fetch("/exact", {}, capped);
    EXPECT_TRUE(exact->succeeded()) << exact->error();
    EXPECT_EQ(exact->text().size(), 1024u);
}

TEST_F(HttpTest, RefusesBadUrlsAndHeadersWithoutATransfer) {
    const std::string host = "127.0.0.1:" + std::to_string(server_.port());
    struct Case {
        std::string url;
        HttpHeaders headers;
        std::string error;
    };
    // The explicit length 7 keeps the NUL inside the path, where a plain literal would end at it.
    // The X-Split value contains a line break that would start a second header if it were sent;
    // the error and the log name the header but leave out its value.
    const std::vector<Case> cases = {
        {"ftp://" + host + "/plain", {}, "unsupported scheme 'ftp'"},
        {"FTP://" + host + "/plain", {}, "unsupported scheme 'ftp'"},
        {"file:///etc/passwd", {}, "unsupported scheme 'file'"},
        {"gopher://" + host + "/", {}, "unsupported scheme 'gopher'"},
        {host + "/plain", {}, "URL has no scheme"},
        {"", {}, "URL has no scheme"},
        {"http://", {}, "invalid URL"},
        {std::string("http://") + host + std::string("/pl\0ain", 7), {}, "invalid URL"},
        {server_.Url("/plain"),
         {{"X-Split", "a\r\nX-Injected: 1"}},
         "invalid request header 'X-Split'"},
        {server_.Url("/plain"), {{"Bad Name", "1"}}, "invalid request header 'Bad Name'"},
        {server_.Url("/plain"), {{"", "1"}}, "invalid request header ''"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        log_.Clear();
        auto r = Http::Get(c.url, c.headers);
        // Done straight after Get, without a Pump, so a refusal is settled before anything is
        // sent.
        EXPECT_TRUE(r->done());
        EXPECT_FALSE(r->succeeded());
        EXPECT_EQ(r->status(), 0);
        EXPECT_EQ(r->error().substr(0, c.error.size()), c.error) << r->error();
        EXPECT_EQ(Http::ActiveCount(), 0u);
        EXPECT_EQ(log_.lines().size(), 1u);
        EXPECT_FALSE(log_.Contains("X-Injected"));
    }

    // The scheme is compared without regard to case, so capitals are accepted here just as "FTP"
    // is refused above.
    auto upper = Http::Get("HTTP://" + host + "/plain");
    Drive(upper);
    EXPECT_TRUE(upper->succeeded()) << upper->error();
}

TEST_F(HttpTest, RedirectsAreFollowedOnlyOverHttpAndBounded) {
    auto followed = Fetch("/redirect/plain");
    ASSERT_TRUE(followed->succeeded()) << followed->error();
    EXPECT_EQ(followed->text(), kPlainBody);
    EXPECT_EQ(followed->header("X-Served-By"), "loopback");
    EXPECT_EQ(followed->header("Location"), "");  // headers are the final response's alone

    for (const char* path : {"/redirect/file", "/redirect/ftp", "/redirect/loop"}) {
        SCOPED_TRACE(path);
        auto r = Fetch(path);
        ASSERT_TRUE(r->done());
        EXPECT_FALSE(r->succeeded());
        // A status of 302 shows that the redirect reply itself is the last one received.
        EXPECT_EQ(r->status(), 302);  // the last redirect was not followed
        EXPECT_NE(r->error(), "");
        EXPECT_EQ(r->text().find("root:"), std::string::npos);
    }
    // The first request and a handful of redirects, not curl's own far larger default.
    EXPECT_GT(loopHits_, 1);
    // Six hits are the first request and five redirects; more than one shows that the loop was
    // followed at all.
    EXPECT_LE(loopHits_, 6);
}

TEST_F(HttpTest, ConnectionRefusedIsAnErrorValue) {
    const int port = ClosedPort();
    ASSERT_NE(port, 0);
    const std::string url = "http://127.0.0.1:" + std::to_string(port) + "/plain";
    auto r = Http::Get(url);
    Drive(r);
    ASSERT_TRUE(r->done());
    EXPECT_FALSE(r->succeeded());
    EXPECT_EQ(r->status(), 0);
    EXPECT_NE(r->error(), "");
    // Tells a failed connection from an error status: a 404 reply is complete, this one is not.
    EXPECT_FALSE(r->complete());
    EXPECT_EQ(log_.lines().size(), 1u);
    EXPECT_TRUE(log_.Contains(url));
}

TEST_F(HttpTest, AbortEndsATransferAtOnce) {
    auto r = Http::Get(server_.Url("/slow"));
    PumpUntilSlowEntered();
    ASSERT_FALSE(r->done());
    EXPECT_EQ(Http::ActiveCount(), 1u);

    // Takes effect inside the call: the request is done and off the active count before any
    // further Pump.
    r->Abort();
    EXPECT_TRUE(r->done());
    EXPECT_FALSE(r->succeeded());
    EXPECT_FALSE(r->complete());
    EXPECT_EQ(r->error(), "aborted");
    EXPECT_EQ(Http::ActiveCount(), 0u);
    EXPECT_EQ(log_.Count("aborted"), 1u);
    // A second abort changes nothing and adds no log line. Aborting a finished request, as below,
    // leaves its success and its body alone.
    r->Abort();
    Http::Pump();
    EXPECT_EQ(r->error(), "aborted");
    EXPECT_EQ(log_.Count("aborted"), 1u);

    auto finished = Fetch("/plain");
    finished->Abort();
    EXPECT_TRUE(finished->succeeded());
    EXPECT_EQ(finished->text(), kPlainBody);
}

TEST_F(HttpTest, ClientKeepsADroppedRequestUntilDone) {
    // The returned shared_ptr is gone at the end of this statement, so from here on the client
    // alone keeps the request alive. The loop below watches ActiveCount, as there is no request
    // left to ask.
    std::weak_ptr<HttpRequest> watch = Http::Get(server_.Url("/count"));
    EXPECT_FALSE(watch.expired());
    EXPECT_EQ(Http::ActiveCount(), 1u);
    const auto deadline = Clock::now() + std::chrono::seconds(5);
    while (Http::ActiveCount() > 0 && Clock::now() < deadline) {
        Http::Pump();
        Http::Wait(10);
    }
    EXPECT_EQ(Http::ActiveCount(), 0u);
    EXPECT_EQ(hits_, 1);
    // Once the transfer has ended the client lets go of the request too, which frees it.
    EXPECT_TRUE(watch.expired());
}

TEST_F(HttpTest, ShutdownAbortsEverythingAndGetWorksAfterwards) {
    auto slow = Http::Get(server_.Url("/slow"));
    auto refused = Http::Get("ftp://127.0.0.1/");
    PumpUntilSlowEntered();

    Http::Shutdown();
    EXPECT_TRUE(slow->done());
    EXPECT_EQ(slow->error(), "aborted");
    // Shutdown leaves the error of a request that had already ended as it was.
    EXPECT_EQ(refused->error(), "unsupported scheme 'ftp'");
    EXPECT_EQ(Http::ActiveCount(), 0u);
    // With no client left, a second Shutdown and a Pump do nothing and Wait returns false. The
    // next Get sets the client up again.
    Http::Shutdown();
    Http::Pump();
    EXPECT_FALSE(Http::Wait(10));

    auto again = Fetch("/plain");
    EXPECT_TRUE(again->succeeded()) << again->error();
}

TEST_F(HttpTest, WaitReturnsAtOnceWhenNothingIsActive) {
    // Were Wait to sleep here it would not return for weeks; the test runner's timeout
    // turns that into a failure.
    EXPECT_FALSE(Http::Wait(std::numeric_limits<int>::max()));

    auto r = Http::Get(server_.Url("/plain"));
    // A request counts as active from Get on, before the first Pump, so Wait reports true here.
    EXPECT_TRUE(Http::Wait(10));
    Drive(r);
    EXPECT_TRUE(r->succeeded());
    EXPECT_FALSE(Http::Wait(std::numeric_limits<int>::max()));
}

// Worker threads fetch side by side, the first of them loading and initialising curl; each
// gets what Get would give, and the main thread's client works beside them.
TEST_F(HttpTest, BlockingGetsFromWorkerThreadsFollowTheSameRules) {
    HttpOptions capped;
    capped.maxBodyBytes = 1024;
    HttpOptions quick;
    quick.totalTimeoutMs = 150;
    Http::SetDefaultOptions(quick);  // read by the request that brings no options
    const std::string refusedUrl = "http://127.0.0.1:" + std::to_string(ClosedPort()) + "/plain";
    struct Case {
        std::string url;
        std::optional<HttpOptions> options;
        long status;
        std::string error;  // its start
        std::string body;
    };
    // Cases other than /slow pass HttpOptions{} or capped explicitly, so the 150 ms default does
    // not cut them short. The two capped cases keep status 200 although they fail, because the
    // status arrived before the body grew too large.
    const std::vector<Case> cases = {
        {server_.Url("/plain"), HttpOptions{}, 200, "", kPlainBody},
        {server_.Url("/missing"), HttpOptions{}, 404, "HTTP 404", "no such puzzle"},
        {server_.Url("/big/chunked"), capped, 200, "body larger than 1024 bytes", ""},
        {server_.Url("/big/length"), capped, 200, "body larger than 1024 bytes", ""},
        {server_.Url("/slow"), std::nullopt, 0, "timed out after 150 ms", ""},
        {refusedUrl, HttpOptions{}, 0, "Failed to connect", ""},
        {"ftp://127.0.0.1/", HttpOptions{}, 0, "unsupported scheme 'ftp'", ""},
    };
    // Sized up front, so each worker writes its own element and the vector does not move beneath
    // them.
    std::vector<engine::HttpResponse> responses(cases.size());
    std::vector<std::thread> workers;
    for (std::size_t i = 0; i < cases.size(); ++i) {
        // The index is captured by value because the loop goes on changing it. The rest is
        // captured by reference and has to outlive the threads.
        workers.emplace_back([&, i] {
            responses[i] = Http::GetBlocking(cases[i].url, {{"X-Second", "two"}}, cases[i].options);
        });
    }
    auto mainThread = Fetch("/plain");
    // The joins come before any response is read. Nothing between starting the workers and this
    // line may return early, because destroying a thread that has not been joined ends the
    // process.
    for (std::thread& worker : workers) worker.join();

    EXPECT_TRUE(mainThread->succeeded()) << mainThread->error();
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        const engine::HttpResponse& r = responses[i];
        SCOPED_TRACE(c.url);
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.succeeded(), c.error.empty());
        EXPECT_EQ(r.error.substr(0, c.error.size()), c.error) << r.error;
        EXPECT_EQ(r.body, c.body);
        if (c.error.empty()) {
            EXPECT_EQ(r.error, "");
        } else {
            EXPECT_TRUE(log_.Contains(r.error)) << "a failure is logged";
        }
    }
    EXPECT_EQ(responses[0].header("x-served-by"), "loopback");
    EXPECT_EQ(Http::ActiveCount(), 0u);
}

TEST_F(HttpTest, ABlockingGetEndsSoonAfterItsCancelFlagIsSet) {
    std::atomic<bool> cancel{false};
    engine::HttpResponse response;
    std::thread worker(
        [&] { response = Http::GetBlocking(server_.Url("/slow"), {}, std::nullopt, &cancel); });
    const auto deadline = Clock::now() + std::chrono::seconds(5);
    while (!slowEntered_ && Clock::now() < deadline) std::this_thread::yield();
    cancel = true;
    // The worker writes response, so it is read only after the join. An "aborted" error shows that
    // the flag ended the request, which would otherwise have returned the body "late".
    worker.join();
    EXPECT_EQ(response.error, "aborted");
    EXPECT_EQ(response.status, 0);
    EXPECT_EQ(response.body, "");
    // Differs from Abort on a request, which does leave one line in the log.
    EXPECT_FALSE(log_.Contains("aborted")) << "asked for, so not logged as a failure";
}

}  // namespace

namespace {

// The process maps libcurl only once a request has needed it.
bool CurlMapped() {
    // Linux lists the files mapped into the process here, so this check does not depend on what
    // CurlLibrary says about itself. If the file cannot be opened, the result is false.
    std::ifstream maps("/proc/self/maps");
    std::string line;
    while (std::getline(maps, line)) {
        if (line.find("libcurl") != std::string::npos) return true;
    }
    return false;
}

}  // namespace

TEST_F(HttpTest, LibcurlIsOpenedByTheFirstTransferNotAtStart) {
    // Refused before any transfer: nothing needed the library yet.
    EXPECT_FALSE(Http::Get("ftp://127.0.0.1/")->succeeded());
    // This and the next check hold only while nothing earlier in the process has left libcurl
    // loaded.
    EXPECT_FALSE(engine::CurlLibrary::Loaded());
    EXPECT_FALSE(CurlMapped());
    auto r = Fetch("/plain");
    EXPECT_TRUE(r->succeeded()) << r->error();
    EXPECT_TRUE(engine::CurlLibrary::Loaded());
    EXPECT_TRUE(CurlMapped());
}

TEST(PercentEncode, KeepsOnlyUnreservedBytes) {
    // Encoding goes byte by byte with capital hex digits: a space becomes %20 and not a plus sign,
    // and the two UTF-8 bytes C3 A9 become two escapes. The control character case gives its
    // length, 3, so that the leading NUL is part of the input.
    const std::pair<std::string, std::string> cases[] = {
        {"com.ninefold.sudoku", "com.ninefold.sudoku"},
        {"a b&c=d?e#f/g", "a%20b%26c%3Dd%3Fe%23f%2Fg"},
        {"~-._", "~-._"},
        {std::string("\0\r\n", 3), "%00%0D%0A"},
        {"\xC3\xA9", "%C3%A9"},
        {"", ""},
    };
    for (const auto& [text, encoded] : cases) EXPECT_EQ(engine::PercentEncode(text), encoded);
}
