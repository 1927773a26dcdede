#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <set>

#include "sdk/inapp_review/ReviewManager.h"

namespace sdk::inapp_review::detail {

// What the test controller scripts and counts; main thread only.
struct Script {
    std::deque<ReviewErrorCode> requestErrors;
    std::deque<ReviewErrorCode> launchErrors;
    std::optional<double> latency;
    int requests = 0;
    int launches = 0;
    int lastRating = 0;  // stars of the last submitted card; 0 before one
    std::uint64_t nextInfo = 1;
    std::set<std::uint64_t> issued;  // information not yet used by a launch
};

Script& GetScript();

}  // namespace sdk::inapp_review::detail
