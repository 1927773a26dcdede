#include "services/engagement/InappReviewsController.h"

#include <string>

#include "engine/platform/Log.h"
#include "kit/Flows.h"

namespace services {
namespace {

using sdk::inapp_review::ErrorName;
using sdk::inapp_review::ReviewErrorCode;

}  // namespace

void InappReviewsController::Show() {
    engine::Log("###inapprew SHOW...");
    if (_reviewManager == nullptr)
        _reviewManager = std::make_unique<sdk::inapp_review::ReviewManager>();
    kit::Flows::StartFlow(ShowFlow());
}

engine::Routine InappReviewsController::ShowFlow() {
    auto request = _reviewManager->RequestReviewFlow();
    {
        // A named wait: GCC 12 destroys a lambda with captures twice when it is a temporary
        // inside the co_await expression.
        engine::WaitUntil answered{[request] { return request->isDone(); }};
        co_await std::move(answered);
    }
    if (request->error() != ReviewErrorCode::NoError || !request->result()) {
        engine::LogError(std::string("###inapprew ERR ") + ErrorName(request->error()));
        co_return;
    }
    _playReviewInfo = request->result();

    auto launch = _reviewManager->LaunchReviewFlow(*_playReviewInfo);
    {
        // The card closes on the player's tap or key, which runs a frame: an idle game with
        // the card up sleeps.
        engine::WaitIdleUntil closed{[launch] { return launch->isDone(); }};
        co_await std::move(closed);
    }
    _playReviewInfo.reset();
    if (launch->error() != ReviewErrorCode::NoError) {
        engine::LogError(std::string("###inapprew ERR ") + ErrorName(launch->error()));
        co_return;
    }
    engine::Log(std::string("###inapprew operation isDone:") +
                engine::log::TrueFalse(launch->isDone()) +
                " isSuccessful:" + engine::log::TrueFalse(launch->isSuccessful()));
    engine::Log("###inapprew Show DONE");
}

}  // namespace services
