#pragma once

#include <chrono>
#include <cstddef>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace testing_support {

// How the hostile server answers every request it reads.
enum class Hostility {
    Good,          // the endpoint's own reply: 200, its body and type, a length
    Garbage,       // 200, the reply's type, 64 KB of random bytes
    Empty,         // 200, the reply's type, no body
    Huge,          // 200, the reply's type, 10 MB sent chunked, so no length warns of it
    GzipBomb,      // 200, gzip: about 1 MB on the wire that decodes to 1 GiB of zeros
    SlowDrip,      // 200 and the headers at once, then the body one byte a second
    Status500,     // 500 carrying the reply's own body and type
    Status404,     // 404 carrying the reply's own body and type
    RedirectLoop,  // 301 back to the address asked, every time
    WrongType,     // 200, the reply's body, labelled "text/html; charset=utf-8"
    ResetMidBody,  // 200, the reply's length, half of its body, then a TCP reset
    NoAnswer,      // reads the request and says nothing until the client leaves or the server stops
};

// Every hostile case, Good left out, in the order above.
std::span<const Hostility> HostileCases();
// "garbage", "empty", "10 MB body", ... for traces and tables.
const char* NameOf(Hostility how);

// What the endpoint answers when it is well; the hostile cases are made from it.
struct GoodReply {
    std::string body;
    std::string contentType = "application/json";
};

// Exactly `size` pseudo-random bytes, the same for the same size.
std::string RandomBytes(std::size_t size);
// A gzip member of `mebibytes` MiB of zeros, built without compressing them all.
std::string GzipOfZeros(std::size_t mebibytes);

// An HTTP/1.1 server on 127.0.0.1 (a free port) written on raw sockets, because a well
// behaved server library cannot drip, reset mid-body or fall silent. One thread a
// connection; every response ends its connection. Stop() (or the destructor) closes every
// connection, silent and dripping ones included, and joins the threads.
class HostileServer {
  public:
    HostileServer() = default;
    ~HostileServer();
    HostileServer(const HostileServer&) = delete;
    HostileServer& operator=(const HostileServer&) = delete;

    // False when no port could be bound.
    bool Start();
    void Stop();

    // How to answer from the next request on; counts and targets start again once the
    // connections still open have ended (at most 5 s).
    void Answer(Hostility how, GoodReply good);

    int port() const { return port_; }
    // "http://127.0.0.1:<port><path>"
    std::string Url(std::string_view path) const;

    // Requests read since the last Answer(), and their targets in order.
    int requests() const;
    // Waits until `n` requests have been read, at most `limit`; whether they were.
    bool WaitForRequests(int n, std::chrono::milliseconds limit = std::chrono::seconds(10)) const;
    std::vector<std::string> targets() const;
    // Connections open now (a silent or dripping one stays open).
    int openConnections() const;
    // Body bytes handed to the kernel since the last Answer().
    std::size_t bodyBytesSent() const;

  private:
    void AcceptLoop();
    void Serve(int fd);
    // The target of the request read from `fd`; empty when none came before the peer left.
    std::string ReadTarget(int fd);
    // Sends everything; false once the peer is gone or the server stops.
    bool SendAll(int fd, std::string_view bytes, bool body);
    // Sleeps up to `ms`; false once the server stops or the peer has closed its end.
    bool Pause(int fd, int ms);

    int listenFd_ = -1;
    int port_ = 0;
    std::thread acceptor_;

    mutable std::mutex mutex_;
    bool stopping_ = false;
    Hostility how_ = Hostility::Good;
    GoodReply good_;
    std::vector<std::string> targets_;
    std::size_t bodyBytes_ = 0;
    std::vector<int> open_;
    std::vector<std::thread> workers_;
};

}  // namespace testing_support
