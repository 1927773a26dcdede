#include "services/engagement/RateUsPopupController.h"

#include <string>

#include "engine/platform/Log.h"

namespace services {

void RateUsPopupController::ShowReviewCheck(bool isAddEvent, float delay) {
    (void)delay;
    engine::Log(std::string("RateUsPopupController: review check") +
                (isAddEvent ? " with an event" : "") + " (no review prompt yet)");
}

}  // namespace services
