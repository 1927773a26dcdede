#pragma once

#include "sdk/inapp_review/ReviewManager.h"

namespace sdk::inapp_review {

// Scripts the review service's answers for tests, counts what it was asked, and answers the
// card through the same paths as a tap.
class TestController {
  public:
    // Forgets the script, the counts and the issued information.
    static void Reset();

    // The next request / launch fails with `code`, in the order scripted.
    static void FailNextRequest(ReviewErrorCode code);
    static void FailNextLaunch(ReviewErrorCode code);
    // Unscaled seconds before a request is answered, in place of the setting.
    static void SetLatency(double seconds);

    static int Requests();
    static int Launches();

    static bool CardShown();
    // Chooses `stars` on the card up and submits; false when no card is up.
    static bool Rate(int stars);
    // "Not now"; false when no card is up.
    static bool NotNow();
    // Stars of the last submitted card; 0 before one.
    static int LastRating();
};

}  // namespace sdk::inapp_review
