/*
 * Drives the login sheet and the shared SDK state from tests. Scripts, latency and counts are
 * written to and read from the one struct behind detail::State(), while button presses go through
 * the live host's open sheet. Reset replaces that struct, so a script set before it is lost.
 */
#include "sdk/facebook/FacebookTestController.h"

#include "engine/core/GameObject.h"
#include "engine/ui/Button.h"
#include "sdk/facebook/FacebookSdkHost.h"
#include "sdk/facebook/SdkState.h"

namespace sdk::facebook {

// A missing host, sheet, root, child or button each ends in false. True means only that a button
// was found and pressed, not what the press led to.
bool FacebookTestController::Press(const char* name) {
    FacebookSdkHost* host = FacebookSdkHost::instance();
    if (host == nullptr || host->sheet_ == nullptr) return false;
    // The open sheet's own root: one closed in this frame may still be there, inactive.
    engine::GameObject* sheet = host->sheet_->root.get();
    engine::GameObject* object =
        sheet != nullptr ? sheet->FindChild(std::string("Sheet/") + name) : nullptr;
    engine::Button* button = object != nullptr ? object->GetComponent<engine::Button>() : nullptr;
    if (button == nullptr) return false;
    button->Press();
    return true;
}

void FacebookTestController::Reset() {
    // The whole struct is replaced, so new fields reset too. Waiting initCallbacks are dropped
    // without being run.
    detail::State() = detail::SdkState{};
}

void FacebookTestController::FailNextInits(int count) {
    // Sets the count rather than adding to it.
    detail::State().failInits = count;
}

void FacebookTestController::SetInitLatency(double seconds) {
    detail::State().initLatency = seconds;
}

void FacebookTestController::ScriptNextLogin(Answer answer) {
    // Answers queue up, so several calls script several logins in order.
    detail::State().scripted.push_back(answer == Answer::Continue ? detail::Scripted::Continue
                                       : answer == Answer::Cancel ? detail::Scripted::Cancel
                                                                  : detail::Scripted::Fail);
}

bool FacebookTestController::SheetShown() {
    return FacebookSdk::IsLoginSheetShown();
}

bool FacebookTestController::PressContinue() {
    return Press(names::kContinue);
}

bool FacebookTestController::PressCancel() {
    return Press(names::kCancel);
}

int FacebookTestController::Inits() {
    return detail::State().inits;
}

int FacebookTestController::Activations() {
    return detail::State().activations;
}

std::vector<std::vector<std::string>> FacebookTestController::LoginRequests() {
    return detail::State().loginRequests;
}

}  // namespace sdk::facebook
