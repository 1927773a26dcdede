/*
 * Plays the store's review flow in two steps: a request issues a numbered ReviewInfo, and a launch
 * spends that number to open the card. Both count themselves in the shared Script and can end with
 * the next scripted error. Neither blocks; the caller polls isDone.
 */
#include "sdk/inapp_review/ReviewManager.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/Time.h"
#include "engine/platform/Log.h"
#include "engine/platform/Settings.h"
#include "sdk/inapp_review/ReviewCard.h"
#include "sdk/inapp_review/Script.h"

namespace sdk::inapp_review {
namespace {

constexpr double kDefaultLatency = 0.25;

// A scripted latency wins over the setting. A negative value becomes 0; NaN or infinity becomes
// 0.25.
double Latency() {
    const detail::Script& script = detail::GetScript();
    const double seconds = script.latency.value_or(
        engine::Settings::GetDouble("sdk.inapp_review.latency_seconds", kDefaultLatency));
    return std::isfinite(seconds) ? std::max(0.0, seconds) : kDefaultLatency;
}

}  // namespace

namespace detail {
Script& GetScript() {
    static Script script;
    return script;
}
}  // namespace detail

const char* ErrorName(ReviewErrorCode code) {
    switch (code) {
        case ReviewErrorCode::NoError:
            return "NoError";
        case ReviewErrorCode::StoreUnavailable:
            return "StoreUnavailable";
        case ReviewErrorCode::RequestFailed:
            return "RequestFailed";
        case ReviewErrorCode::LaunchFailed:
            return "LaunchFailed";
        case ReviewErrorCode::InvalidInfo:
            return "InvalidInfo";
    }
    return "Unknown";
}

// A request is held back by readyAt_ alone; a launch is ready in time at once and is held back by
// waiting_ while its card is up.
bool ReviewOperation::isDone() const {
    return !waiting_ && engine::Time::unscaledTime() >= readyAt_;
}

std::shared_ptr<RequestReviewOperation> ReviewManager::RequestReviewFlow() {
    detail::Script& script = detail::GetScript();
    ++script.requests;
    auto operation = std::make_shared<RequestReviewOperation>();
    operation->readyAt_ = engine::Time::unscaledTime() + Latency();
    // The error is set now, yet isDone stays false until the latency has passed. A failed request
    // uses up no id.
    if (!script.requestErrors.empty()) {
        operation->error_ = script.requestErrors.front();
        script.requestErrors.pop_front();
        return operation;
    }
    const std::uint64_t id = script.nextInfo++;
    script.issued.insert(id);
    operation->info_ = ReviewInfo{id};
    return operation;
}

std::shared_ptr<LaunchReviewOperation> ReviewManager::LaunchReviewFlow(const ReviewInfo& info) {
    detail::Script& script = detail::GetScript();
    ++script.launches;
    auto operation = std::make_shared<LaunchReviewOperation>();
    operation->readyAt_ = engine::Time::unscaledTime();
    // Each piece of information opens one review.
    if (script.issued.erase(info.id) == 0) {
        // A default ReviewInfo also ends here: its id is 0, and issued ids start at 1.
        operation->error_ = ReviewErrorCode::InvalidInfo;
        return operation;
    }
    // The information is already spent, so trying again after a failure from here on needs a new
    // request.
    if (!script.launchErrors.empty()) {
        operation->error_ = script.launchErrors.front();
        script.launchErrors.pop_front();
        return operation;
    }
    ReviewCardHost* host = ReviewCardHost::instance();
    if (host == nullptr) {
        engine::LogError("InAppReview: no review card host in the scene; the review cannot show");
        operation->error_ = ReviewErrorCode::LaunchFailed;
        return operation;
    }
    host->Open(operation);
    return operation;
}

}  // namespace sdk::inapp_review
