/*
 * Takes each message from a queue through one cycle: Enqueue stores it, ShowOldestToast takes the
 * front, Show displays it and times Hide, and CompleteHiding asks for the next. The isShowing_
 * flag is the gate that keeps two cycles from overlapping. The delays are coroutines started on
 * the toast itself, so each step schedules the one after it.
 */
#include "shell/Toast.h"

#include <cstdio>
#include <functional>

#include "engine/core/GameObject.h"
#include "engine/core/Routine.h"
#include "engine/platform/Log.h"
#include "engine/ui/Label.h"

namespace shell {

namespace {

engine::Routine AfterSeconds(double seconds, std::function<void()> action) {
    co_await engine::WaitSeconds{seconds};
    action();
}

engine::Routine NextFrame(std::function<void()> action) {
    co_await engine::NextFrame{};
    action();
}

}  // namespace

void Toast::ShowMessage(std::string message, float seconds) {
    char duration[32];
    std::snprintf(duration, sizeof duration, "%.2g", seconds);
    // The log line is built before the move below, which leaves message unspecified.
    engine::Log("Toast: \"" + message + "\" for " + duration + " s");
    if (instance_ != nullptr) instance_->Enqueue(std::move(message), seconds);
}

void Toast::Awake() {
    instance_ = this;
    if (!anim) anim = engine::MakeRef(GetComponent<engine::Animator>());
    SetChildrenActive(false);
}

void Toast::OnDestroy() {
    // A newer toast may have registered itself since; destroying the older one must not unregister
    // it.
    if (instance_ == this) instance_ = nullptr;
}

void Toast::Enqueue(std::string message, float seconds) {
    queue_.push_back({std::move(message), seconds});
    ShowOldestToast();
}

void Toast::ShowOldestToast() {
    if (queue_.empty() || isShowing_) return;
    AToast next = std::move(queue_.front());
    queue_.pop_front();
    Show(next);
}

void Toast::Show(const AToast& toast) {
    SetMessage(toast.msg);
    SetChildrenActive(true);
    if (anim) anim->SetBool(kShowParameter, true);
    StartRoutine(AfterSeconds(toast.time, [this] { Hide(); }));
    // Stays true through the hiding as well, so a toast of 3 s holds back the next for about 4 s:
    // its own time plus kHideSeconds.
    isShowing_ = true;
}

void Toast::SetMessage(std::string message) {
    engine::Label* label =
        messageTransform ? messageTransform->gameObject().GetComponent<engine::Label>() : nullptr;
    if (label == nullptr) {
        engine::LogError("Toast: no message label; \"" + message + "\" is not shown");
        return;
    }
    label->SetText(std::move(message));
    // The label can be destroyed before the next frame, so the closure holds a Ref and tests it
    // instead of keeping the raw pointer.
    engine::Ref<engine::Label> text = engine::MakeRef(label);
    StartRoutine(NextFrame([this, text] {
        if (!text || !backgroundTransform) return;
        backgroundTransform->SetSizeWithCurrentAnchors(0,
                                                       text->preferredWidth() + kBackgroundPadding);
    }));
}

void Toast::Hide() {
    if (anim) anim->SetBool(kShowParameter, false);
    StartRoutine(AfterSeconds(kHideSeconds, [this] { CompleteHiding(); }));
}

void Toast::CompleteHiding() {
    SetChildrenActive(false);
    isShowing_ = false;
    ShowOldestToast();
}

void Toast::SetChildrenActive(bool active) {
    engine::GameObject& self = gameObject();
    for (std::size_t i = 0; i < self.childCount(); ++i) self.GetChild(i).SetActive(active);
}

}  // namespace shell
