#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

#include <httplib.h>

namespace testing_support {

// An HTTP server on 127.0.0.1 with an ephemeral port, serving from its own thread.
// Register handlers on server() before Start(); the destructor stops it.
class LoopbackServer {
  public:
    LoopbackServer();
    ~LoopbackServer();
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    httplib::Server& server() { return server_; }

    // Binds a free port and starts serving (once per server); false when no port
    // could be bound.
    bool Start();
    // Wakes handlers in SleepUnlessStopped, stops accepting and joins the server
    // thread. Safe to call twice.
    void Stop();

    int port() const { return port_; }
    // "http://127.0.0.1:<port><path>"
    std::string Url(std::string_view path) const;

    // For handlers that stall on purpose: sleeps up to `duration`, returning false
    // early once Stop() has begun, so teardown does not wait for them.
    bool SleepUnlessStopped(std::chrono::milliseconds duration);

  private:
    httplib::Server server_;
    std::thread thread_;
    std::atomic<bool> finished_{false};
    int port_ = 0;

    std::mutex mutex_;
    std::condition_variable wake_;
    bool stopping_ = false;
};

}  // namespace testing_support
