#pragma once

namespace services {

// Counts the events that may lead to the rate-us prompt. Until it is wired in it only logs.
class RateUsPopupController {
  public:
    static void ShowReviewCheck(bool isAddEvent, float delay);
};

}  // namespace services
