/*
 * Runs a loopback HTTP server that answers with a chosen reply, sound or broken in a set way, so
 * that a client's limits and error handling can be tested. Start() opens the socket and an accept
 * thread, which hands each connection to a worker thread; the worker reads one request, notes its
 * target, sends the reply last set by Answer() and closes. mutex_ guards what the threads share:
 * the stop flag, the reply, the open descriptors, the workers and the counters. Waits on a socket
 * are cut into short ticks so that Stop() can join every thread.
 */
#include "tests/support/HostileServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <random>

namespace testing_support {
namespace {

// Good is left out, since this lists the ways to fail. A new kind has to be added here by hand, as
// well as to NameOf() and Serve().
constexpr Hostility kCases[] = {
    Hostility::Garbage,   Hostility::Empty,        Hostility::Huge,      Hostility::GzipBomb,
    Hostility::SlowDrip,  Hostility::Status500,    Hostility::Status404, Hostility::RedirectLoop,
    Hostility::WrongType, Hostility::ResetMidBody, Hostility::NoAnswer,
};

constexpr std::size_t kGarbageBytes = 64 * 1024;
constexpr std::size_t kHugeBytes = 10 * 1024 * 1024;
constexpr std::size_t kChunkBytes = 64 * 1024;
constexpr std::size_t kBombMebibytes = 1024;
constexpr std::size_t kMaxRequestHead = 64 * 1024;
// How often a blocked read or write looks whether the server is stopping.
constexpr int kPollMs = 50;

const char* StatusLine(int status) {
    switch (status) {
        case 200:
            return "HTTP/1.1 200 OK\r\n";
        case 301:
            return "HTTP/1.1 301 Moved Permanently\r\n";
        case 404:
            return "HTTP/1.1 404 Not Found\r\n";
        default:
            return "HTTP/1.1 500 Internal Server Error\r\n";
    }
}

// `more` holds whole header lines, each with its own line end; the blank line that closes the head
// is added here. The connection is announced as closing because a worker serves one request.
std::string Head(int status, const std::string& type, const std::string& more) {
    std::string head = StatusLine(status);
    if (!type.empty()) head += "Content-Type: " + type + "\r\n";
    return head + more + "Connection: close\r\n\r\n";
}

std::string Length(std::size_t n) {
    return "Content-Length: " + std::to_string(n) + "\r\n";
}

// The bomb is made once per process: it is the same every time.
const std::string& Bomb() {
    // Workers share this one string and only read it, so a large bomb is not copied per
    // connection.
    static const std::string bomb = GzipOfZeros(kBombMebibytes);
    return bomb;
}

}  // namespace

std::span<const Hostility> HostileCases() {
    return kCases;
}

const char* NameOf(Hostility how) {
    switch (how) {
        case Hostility::Good:
            return "good reply";
        case Hostility::Garbage:
            return "garbage";
        case Hostility::Empty:
            return "empty body";
        case Hostility::Huge:
            return "10 MB body";
        case Hostility::GzipBomb:
            return "gzip bomb";
        case Hostility::SlowDrip:
            return "slow drip";
        case Hostility::Status500:
            return "status 500";
        case Hostility::Status404:
            return "status 404";
        case Hostility::RedirectLoop:
            return "301 loop";
        case Hostility::WrongType:
            return "wrong content type";
        case Hostility::ResetMidBody:
            return "reset mid-body";
        case Hostility::NoAnswer:
            return "no answer";
    }
    // Reached for a value no case names. With no default label, a compiler can warn when an
    // enumerator is missing above.
    return "?";
}

std::string RandomBytes(std::size_t size) {
    // Seeded by the size, so the same size gives the same bytes on each run and a failure can be
    // repeated.
    std::mt19937 random(static_cast<std::uint32_t>(size));
    std::string bytes(size, '\0');
    for (char& c : bytes) c = static_cast<char>(random() & 0xff);
    return bytes;
}

// Compresses two MiB at most and repeats the second piece, so a bomb of 1024 MiB costs little time
// to make. A size of 0 is raised to 1; the result is empty when zlib cannot start.
std::string GzipOfZeros(std::size_t mebibytes) {
    constexpr std::size_t kMiB = 1 << 20;
    mebibytes = std::max<std::size_t>(mebibytes, 1);
    const std::string zeros(kMiB, '\0');
    z_stream z{};
    // 31 is a window of 15 bits plus 16, which tells zlib to write a gzip header and trailer
    // instead of its own.
    if (deflateInit2(&z, Z_BEST_COMPRESSION, Z_DEFLATED, 31, 9, Z_DEFAULT_STRATEGY) != Z_OK) {
        return {};
    }
    auto run = [&z](const std::string& in, int flush) {
        std::string out;
        z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
        z.avail_in = static_cast<uInt>(in.size());
        char buffer[16384];
        // A buffer that comes back full may mean zlib holds more output, so the loop goes on until
        // some room is left and the input is used up.
        do {
            z.next_out = reinterpret_cast<Bytef*>(buffer);
            z.avail_out = sizeof buffer;
            deflate(&z, flush);
            out.append(buffer, sizeof buffer - z.avail_out);
        } while (z.avail_out == 0 || z.avail_in != 0);
        return out;
    };
    // After a full flush nothing refers back to earlier bytes, so the compressed form of one
    // MiB of zeros can stand for every further MiB.
    std::string bomb = run(zeros, Z_FULL_FLUSH);  // the gzip header and the first MiB
    // The first piece carries the gzip header and so cannot be repeated; this one has none.
    const std::string mebibyte = run(zeros, Z_FULL_FLUSH);
    const std::string tail = run(std::string(), Z_FINISH);  // the last block and a trailer
    deflateEnd(&z);
    bomb.reserve(bomb.size() + (mebibytes - 1) * mebibyte.size() + tail.size());
    for (std::size_t i = 1; i < mebibytes; ++i) bomb += mebibyte;
    bomb += tail.substr(0, tail.size() - 8);  // the trailer is remade for the whole length
    const uLong one = crc32(0, reinterpret_cast<const Bytef*>(zeros.data()), kMiB);
    uLong crc = crc32(0, nullptr, 0);
    // crc32_combine() works from two checksums and the length of the second part, so the whole
    // length is covered without running over the zeros again.
    for (std::size_t i = 0; i < mebibytes; ++i) crc = crc32_combine(crc, one, kMiB);
    const std::uint64_t size = static_cast<std::uint64_t>(mebibytes) * kMiB;
    // Both trailer fields are four bytes, lowest first. The size is kept modulo 2^32: 1024 MiB is
    // written as 00 00 00 40, and 4096 MiB would be written as zero.
    for (int i = 0; i < 4; ++i) bomb += static_cast<char>((crc >> (8 * i)) & 0xff);
    for (int i = 0; i < 4; ++i) bomb += static_cast<char>((size >> (8 * i)) & 0xff);
    return bomb;
}

HostileServer::~HostileServer() {
    Stop();
}

bool HostileServer::Start() {
    // A joinable accept thread marks the server as running, so a second Start() keeps the port and
    // the reply.
    if (acceptor_.joinable()) return true;
    listenFd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listenFd_ < 0) return false;
    const int on = 1;
    setsockopt(listenFd_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    if (bind(listenFd_, reinterpret_cast<sockaddr*>(&address), size) != 0 ||
        listen(listenFd_, 64) != 0 ||
        getsockname(listenFd_, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
        close(listenFd_);
        listenFd_ = -1;
        return false;
    }
    port_ = ntohs(address.sin_port);
    {
        // Cleared before the accept thread exists; after an earlier Stop() the flag is still set
        // and the new thread would leave at once.
        std::lock_guard lock(mutex_);
        stopping_ = false;
    }
    Bomb();  // made before the first request, so no client waits for it
    acceptor_ = std::thread([this] { AcceptLoop(); });
    return true;
}

void HostileServer::Stop() {
    if (!acceptor_.joinable()) return;
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        // Wakes a worker blocked on its peer; each closes its own descriptor.
        for (int fd : open_) shutdown(fd, SHUT_RDWR);
    }
    // Only the accept thread adds workers, so once it has ended the swap below gets them all. It
    // also polls listenFd_, which is why that is closed later.
    acceptor_.join();
    std::vector<std::thread> workers;
    {
        std::lock_guard lock(mutex_);
        workers.swap(workers_);
    }
    // Joined without the lock, because a worker needs mutex_ to finish.
    for (std::thread& worker : workers) worker.join();
    close(listenFd_);
    listenFd_ = -1;
}

void HostileServer::Answer(Hostility how, GoodReply good) {
    // The connections of the case before end first (their clients are gone), so what is
    // counted from here is this case's.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // Each look takes mutex_ by itself, so the lock is taken after the wait. If a connection lasts
    // beyond five seconds, the new reply is set anyway.
    while (openConnections() > 0 && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    std::lock_guard lock(mutex_);
    how_ = how;
    good_ = std::move(good);
    targets_.clear();
    bodyBytes_ = 0;
}

std::string HostileServer::Url(std::string_view path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + std::string(path);
}

// Counts requests whose target was read; a connection that closed before sending a full head is
// not among them.
int HostileServer::requests() const {
    std::lock_guard lock(mutex_);
    return static_cast<int>(targets_.size());
}

bool HostileServer::WaitForRequests(int n, std::chrono::milliseconds limit) const {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    // The count is looked at before the clock, so a limit of zero still succeeds when the requests
    // are already in.
    while (requests() < n) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

std::vector<std::string> HostileServer::targets() const {
    std::lock_guard lock(mutex_);
    return targets_;
}

int HostileServer::openConnections() const {
    std::lock_guard lock(mutex_);
    return static_cast<int>(open_.size());
}

// Counts what send() accepted, which may be more than the client read. Heads and chunk framing are
// left out.
std::size_t HostileServer::bodyBytesSent() const {
    std::lock_guard lock(mutex_);
    return bodyBytes_;
}

void HostileServer::AcceptLoop() {
    for (;;) {
        {
            std::lock_guard lock(mutex_);
            if (stopping_) return;
        }
        pollfd listening{listenFd_, POLLIN, 0};
        if (poll(&listening, 1, kPollMs) <= 0) continue;
        const int fd = accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) continue;
        // Blocking calls return every kPollMs, so a worker notices a stop soon.
        timeval tick{0, kPollMs * 1000};
        // The tick is in microseconds, 50 ms being 50000, and that field must stay below one
        // second.
        setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tick, sizeof tick);
        setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tick, sizeof tick);
        std::lock_guard lock(mutex_);
        // Looked at again under the lock that adds the worker: Stop() may have gone through open_
        // since the last look and would not wake this connection.
        if (stopping_) {
            close(fd);
            return;
        }
        open_.push_back(fd);
        workers_.emplace_back([this, fd] { Serve(fd); });
    }
}

// True when the time has passed, false as soon as the server stops or the peer closes its end.
bool HostileServer::Pause(int fd, int ms) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    for (;;) {
        {
            std::lock_guard lock(mutex_);
            if (stopping_) return false;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                              until - std::chrono::steady_clock::now())
                              .count();
        if (left <= 0) return true;
        // Readable data is not asked for, since unread bytes from the client would end each poll
        // at once. POLLHUP and POLLERR are reported unasked.
        pollfd peer{fd, POLLRDHUP, 0};
        if (poll(&peer, 1, static_cast<int>(std::min<long>(left, kPollMs))) > 0 &&
            (peer.revents & (POLLRDHUP | POLLHUP | POLLERR)) != 0) {
            return false;
        }
    }
}

bool HostileServer::SendAll(int fd, std::string_view bytes, bool body) {
    while (!bytes.empty()) {
        {
            std::lock_guard lock(mutex_);
            if (stopping_) return false;
        }
        // send() may take just a part, and the loop offers the rest again. MSG_NOSIGNAL turns a
        // closed peer into an error; otherwise SIGPIPE could end the test process.
        const ssize_t n = send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (n < 0) {
            // EAGAIN is the send timeout set in AcceptLoop(): the client is not reading, so the
            // stop flag is looked at and the same bytes are tried again.
            if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) continue;
            return false;  // the client gave up: a cap or a timeout closed its end
        }
        if (body) {
            std::lock_guard lock(mutex_);
            bodyBytes_ += static_cast<std::size_t>(n);
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

// An empty result means there is no request to answer: the client left, the server is stopping or
// the first line has no two spaces.
std::string HostileServer::ReadTarget(int fd) {
    std::string head;
    char buffer[4096];
    // The whole head is searched each time, as the blank line may be split between two reads.
    while (head.find("\r\n\r\n") == std::string::npos && head.size() < kMaxRequestHead) {
        {
            std::lock_guard lock(mutex_);
            if (stopping_) return {};
        }
        const ssize_t n = recv(fd, buffer, sizeof buffer, 0);
        if (n > 0) {
            head.append(buffer, static_cast<std::size_t>(n));
        } else if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) {
            return {};
        }
    }
    // "GET /path?query HTTP/1.1"
    const std::size_t start = head.find(' ');
    const std::size_t end = start == std::string::npos ? start : head.find(' ', start + 1);
    if (end == std::string::npos) return {};
    // For "GET /a?b=1 HTTP/1.1" the spaces are at 3 and 10, which gives the six characters
    // "/a?b=1".
    return head.substr(start + 1, end - start - 1);
}

// Owns the descriptor from here on: each case leaves by break, so that the steps at the end run
// whatever was sent.
void HostileServer::Serve(int fd) {
    const std::string target = ReadTarget(fd);
    Hostility how = Hostility::Good;
    GoodReply good;
    if (!target.empty()) {
        // The target is recorded and the reply copied under one lock, so a later Answer() cannot
        // change a reply halfway.
        std::lock_guard lock(mutex_);
        targets_.push_back(target);
        how = how_;
        good = good_;
    }
    const std::string& type = good.contentType;
    const std::string& body = good.body;
    bool reset = false;
    if (!target.empty()) switch (how) {
            case Hostility::Good:
                // The body follows only when the head went out whole; the other cases chain their
                // sends in the same way.
                SendAll(fd, Head(200, type, Length(body.size())), false) && SendAll(fd, body, true);
                break;
            case Hostility::Garbage: {
                const std::string garbage = RandomBytes(kGarbageBytes);
                SendAll(fd, Head(200, type, Length(garbage.size())), false) &&
                    SendAll(fd, garbage, true);
                break;
            }
            case Hostility::Empty:
                SendAll(fd, Head(200, type, Length(0)), false);
                break;
            case Hostility::Huge: {
                // Chunked, so no length is declared and the client has to count the bytes itself
                // to enforce a limit.
                if (!SendAll(fd, Head(200, type, "Transfer-Encoding: chunked\r\n"), false)) break;
                const std::string chunk(kChunkBytes, 'x');
                char size[32];
                std::snprintf(size, sizeof size, "%zx\r\n", chunk.size());
                bool sent = true;
                // 10 MiB in pieces of 64 KiB makes 160 chunks, each led by its size in hex,
                // "10000".
                for (std::size_t total = 0; sent && total < kHugeBytes; total += chunk.size()) {
                    sent = SendAll(fd, size, false) && SendAll(fd, chunk, true) &&
                           SendAll(fd, "\r\n", false);
                }
                if (sent) SendAll(fd, "0\r\n\r\n", false);
                break;
            }
            case Hostility::GzipBomb:
                // The declared length is that of the compressed bytes, so it gives no hint of the
                // unpacked size.
                SendAll(fd, Head(200, type, "Content-Encoding: gzip\r\n" + Length(Bomb().size())),
                        false) &&
                    SendAll(fd, Bomb(), true);
                break;
            case Hostility::SlowDrip:
                if (!SendAll(fd, Head(200, type, Length(body.size())), false)) break;
                for (std::size_t i = 0; i < body.size(); ++i) {
                    // One byte a second: a body of 60 bytes takes a minute. Each byte restarts an
                    // idle timeout, so a client needs a limit on the whole transfer to get out
                    // sooner.
                    if (!SendAll(fd, std::string_view(body).substr(i, 1), true) || !Pause(fd, 1000))
                        break;
                }
                break;
            case Hostility::Status500:
            case Hostility::Status404:
                SendAll(fd,
                        Head(how == Hostility::Status500 ? 500 : 404, type, Length(body.size())),
                        false) &&
                    SendAll(fd, body, true);
                break;
            case Hostility::RedirectLoop:
                // The location is the very target that was asked for, so a client that follows it
                // comes back on a new connection and adds one more entry to the targets.
                SendAll(fd, Head(301, "", "Location: " + target + "\r\n" + Length(0)), false);
                break;
            case Hostility::WrongType:
                // The body is the good one, so the content type is all that differs from a good
                // reply.
                SendAll(fd, Head(200, "text/html; charset=utf-8", Length(body.size())), false) &&
                    SendAll(fd, body, true);
                break;
            case Hostility::ResetMidBody:
                // The head promises the full length and half is sent: for a body of 10 bytes the
                // client gets 5 and still expects 5.
                if (SendAll(fd, Head(200, type, Length(body.size())), false) &&
                    SendAll(fd, std::string_view(body).substr(0, body.size() / 2), true)) {
                    Pause(fd, 20);  // the client reads the half it was given
                }
                reset = true;
                break;
            case Hostility::NoAnswer:
                // Holds the connection open without a byte until the client leaves or the server
                // stops.
                while (Pause(fd, 1000)) {
                }
                break;
        }
    {
        // Taken off the list before the close: a closed descriptor's number can be reused at once,
        // and Stop() would then shut down some other socket.
        std::lock_guard lock(mutex_);
        open_.erase(std::remove(open_.begin(), open_.end(), fd), open_.end());
    }
    if (reset) {
        // A zero linger makes close() send RST instead of FIN.
        linger abort{1, 0};
        setsockopt(fd, SOL_SOCKET, SO_LINGER, &abort, sizeof abort);
    }
    close(fd);
}

}  // namespace testing_support
