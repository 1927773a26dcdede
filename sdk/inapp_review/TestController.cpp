/*
 * Each call works on shared state and keeps none here: scripted errors, latency and counts live in
 * the object detail::GetScript() returns, and card answers go to the current ReviewCardHost
 * instance.
 */
#include "sdk/inapp_review/TestController.h"

#include "sdk/inapp_review/ReviewCard.h"
#include "sdk/inapp_review/Script.h"

namespace sdk::inapp_review {

void TestController::Reset() {
    detail::GetScript() = detail::Script{};
}

void TestController::FailNextRequest(ReviewErrorCode code) {
    detail::GetScript().requestErrors.push_back(code);
}

void TestController::FailNextLaunch(ReviewErrorCode code) {
    detail::GetScript().launchErrors.push_back(code);
}

void TestController::SetLatency(double seconds) {
    detail::GetScript().latency = seconds;
}

int TestController::Requests() {
    return detail::GetScript().requests;
}

int TestController::Launches() {
    return detail::GetScript().launches;
}

bool TestController::CardShown() {
    const ReviewCardHost* host = ReviewCardHost::instance();
    return host != nullptr && host->IsShowing();
}

// The choice has to come before Submit, which takes no argument and so works from what the host
// already holds. True tells only that a card was up to answer, not what the host made of the
// number.
bool TestController::Rate(int stars) {
    ReviewCardHost* host = ReviewCardHost::instance();
    if (host == nullptr || !host->IsShowing()) return false;
    host->ChooseStars(stars);
    host->Submit();
    return true;
}

bool TestController::NotNow() {
    ReviewCardHost* host = ReviewCardHost::instance();
    if (host == nullptr || !host->IsShowing()) return false;
    host->NotNow();
    return true;
}

int TestController::LastRating() {
    return detail::GetScript().lastRating;
}

}  // namespace sdk::inapp_review
