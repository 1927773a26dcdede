#pragma once

#include <cstdint>
#include <memory>
#include <optional>

namespace sdk::inapp_review {

// Why a step of the review flow failed.
enum class ReviewErrorCode {
    NoError,
    StoreUnavailable,  // the store app is missing or cannot be reached
    RequestFailed,     // the review information could not be obtained
    LaunchFailed,      // the review could not be shown
    InvalidInfo,       // launched without information from a successful request
};

const char* ErrorName(ReviewErrorCode code);

// What a successful request hands to the launch: good for one launch.
struct ReviewInfo {
    std::uint64_t id = 0;
};

// One asynchronous step of the flow; poll isDone() once a frame. The service answers on its
// own time: the request after a short latency (setting sdk.inapp_review.latency_seconds,
// unscaled seconds), the launch when the player closes the card. Main thread only.
class ReviewOperation {
  public:
    bool isDone() const;
    // Done without an error. A review card that was closed, rated or not, is a success: the
    // service never tells the app what the player chose.
    bool isSuccessful() const { return isDone() && error_ == ReviewErrorCode::NoError; }
    ReviewErrorCode error() const { return error_; }

  private:
    friend class ReviewManager;
    friend class ReviewCardHost;

    double readyAt_ = 0.0;  // unscaled engine time of the answer
    bool waiting_ = false;  // a card is up: done when it closes
    ReviewErrorCode error_ = ReviewErrorCode::NoError;
};

class RequestReviewOperation : public ReviewOperation {
  public:
    // The information, once done without an error.
    const std::optional<ReviewInfo>& result() const { return info_; }

  private:
    friend class ReviewManager;
    std::optional<ReviewInfo> info_;
};

using LaunchReviewOperation = ReviewOperation;

// The store's in-app review: ask for the review information, then launch the review with it,
// which puts the review card (ReviewCardHost) over the app.
class ReviewManager {
  public:
    std::shared_ptr<RequestReviewOperation> RequestReviewFlow();
    std::shared_ptr<LaunchReviewOperation> LaunchReviewFlow(const ReviewInfo& info);
};

}  // namespace sdk::inapp_review
