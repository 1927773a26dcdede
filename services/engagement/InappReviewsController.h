#pragma once

#include <memory>
#include <optional>

#include "engine/core/Routine.h"
#include "sdk/inapp_review/ReviewManager.h"

namespace services {

// Runs the store's two-step in-app review (request the review information, then launch the
// review with it) on the kit's task host and logs how it ended. The app never learns whether
// the player rated.
class InappReviewsController {
  public:
    static void Show();

  private:
    static engine::Routine ShowFlow();

    static inline std::unique_ptr<sdk::inapp_review::ReviewManager> _reviewManager;
    // From the last successful request; cleared by the launch.
    static inline std::optional<sdk::inapp_review::ReviewInfo> _playReviewInfo;
};

}  // namespace services
