/*
 * Pairs each subscription with a closure that undoes it, so an owner drops its handlers by calling
 * Clear or by being destroyed.
 */
#pragma once

#include <functional>
#include <utility>
#include <vector>

#include "engine/core/Event.h"

namespace ads {

// The handlers one object added to outside events, removed together.
class EventLinks {
  public:
    EventLinks() = default;
    // A copy would hold the same tokens and, when destroyed, remove handlers the first object
    // still relies on.
    EventLinks(const EventLinks&) = delete;
    EventLinks& operator=(const EventLinks&) = delete;
    ~EventLinks() { Clear(); }

    template <class... Args, class F>
    void Add(engine::Event<Args...>& event, F&& handler) {
        const auto token = event.Add(std::forward<F>(handler));
        // The event is held by reference, so it must outlive this link.
        removers_.push_back([&event, token] { event.Remove(token); });
    }
    void Clear() {
        for (const auto& remove : removers_) remove();
        removers_.clear();
    }
    bool empty() const { return removers_.empty(); }

  private:
    std::vector<std::function<void()>> removers_;
};

}  // namespace ads
