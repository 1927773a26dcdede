#include "tests/support/LoopbackServer.h"

namespace testing_support {

LoopbackServer::LoopbackServer() {
    // Idle keep-alive connections hold a worker thread; keep that short so Stop() is quick
    // even when a client leaves a connection open.
    server_.set_keep_alive_timeout(1);
}

LoopbackServer::~LoopbackServer() {
    Stop();
}

bool LoopbackServer::Start() {
    if (thread_.joinable()) return true;
    port_ = server_.bind_to_any_port("127.0.0.1");
    if (port_ <= 0) return false;
    {
        std::lock_guard lock(mutex_);
        stopping_ = false;
    }
    finished_ = false;
    thread_ = std::thread([this] {
        server_.listen_after_bind();
        finished_ = true;
    });
    return true;
}

void LoopbackServer::Stop() {
    if (!thread_.joinable()) return;
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    // stop() is ignored until the server loop has started running.
    while (!server_.is_running() && !finished_) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    server_.stop();
    thread_.join();
}

std::string LoopbackServer::Url(std::string_view path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + std::string(path);
}

bool LoopbackServer::SleepUnlessStopped(std::chrono::milliseconds duration) {
    std::unique_lock lock(mutex_);
    return !wake_.wait_for(lock, duration, [this] { return stopping_; });
}

}  // namespace testing_support
