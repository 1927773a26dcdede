#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace engine {

namespace detail {
// Handlers held by every Event of the process, for leak checks (a soak, a test).
inline std::atomic<std::int64_t> liveEventHandlers{0};
}  // namespace detail

// How many handlers all Events hold together right now.
inline std::int64_t LiveEventHandlers() {
    return detail::liveEventHandlers.load();
}

// A multicast callback. Adding and removing are safe from any thread; a raise calls the
// handlers present when it began, skipping any removed meanwhile, so a handler may remove
// itself (or another) while it runs. Handlers added during a raise wait for the next one.
template <class... Args>
class Event {
  public:
    using Handler = std::function<void(Args...)>;
    using Token = std::uint64_t;  // 0 is never handed out

    Event() = default;
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;
    ~Event() { detail::liveEventHandlers.fetch_sub(static_cast<std::int64_t>(slots_.size())); }

    Token Add(Handler handler) {
        auto slot = std::make_shared<Slot>();
        slot->handler = std::move(handler);
        std::lock_guard lock(mutex_);
        slot->token = nextToken_++;
        slots_.push_back(slot);
        detail::liveEventHandlers.fetch_add(1);
        return slot->token;
    }

    bool Remove(Token token) {
        std::lock_guard lock(mutex_);
        for (auto it = slots_.begin(); it != slots_.end(); ++it) {
            if ((*it)->token == token) {
                (*it)->live.store(false);
                slots_.erase(it);
                detail::liveEventHandlers.fetch_sub(1);
                return true;
            }
        }
        return false;
    }

    void Clear() {
        std::lock_guard lock(mutex_);
        for (auto& slot : slots_) slot->live.store(false);
        detail::liveEventHandlers.fetch_sub(static_cast<std::int64_t>(slots_.size()));
        slots_.clear();
    }

    std::size_t Count() const {
        std::lock_guard lock(mutex_);
        return slots_.size();
    }

    template <class... A>
    void Raise(A&&... args) const {
        std::vector<std::shared_ptr<Slot>> snapshot;
        {
            std::lock_guard lock(mutex_);
            snapshot = slots_;
        }
        for (const auto& slot : snapshot) {
            if (slot->live.load()) slot->handler(args...);
        }
    }

    template <class... A>
    void operator()(A&&... args) const {
        Raise(std::forward<A>(args)...);
    }

  private:
    struct Slot {
        Token token = 0;
        Handler handler;
        std::atomic<bool> live{true};
    };

    mutable std::mutex mutex_;
    std::vector<std::shared_ptr<Slot>> slots_;
    Token nextToken_ = 1;
};

}  // namespace engine
