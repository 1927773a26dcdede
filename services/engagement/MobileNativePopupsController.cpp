#include "services/engagement/MobileNativePopupsController.h"

#include <algorithm>
#include <utility>

#include "engine/core/Time.h"
#include "engine/platform/Application.h"
#include "engine/platform/Http.h"
#include "engine/platform/Log.h"
#include "engine/platform/Settings.h"
#include "kit/Flows.h"

namespace services {
namespace {

using sdk::native_dialogs::NativeDialog;

constexpr const char* kDefaultStore = "https://play.google.com";
constexpr const char* kDetailsPath = "/store/apps/details";

// Frame times are sums of fixed steps: a wait of exactly the gap may end a rounding error
// short of it, and that still counts as the gap (the engine's routines judge it the same way).
constexpr double kTimeTolerance = 1e-9;

std::function<void()> Logs(const char* line) {
    return [line] { engine::Log(line); };
}

double Now() {
    return engine::Time::time();
}

}  // namespace

std::string MobileNativePopupsController::appLink() {
    return StorePageFor(engine::Application::identifier());
}

std::string MobileNativePopupsController::StorePageFor(std::string_view package) {
    std::string store = engine::Settings::GetString("native_popups.store_url", kDefaultStore);
    while (!store.empty() && store.back() == '/') store.pop_back();
    return store + kDetailsPath + "?id=" + engine::PercentEncode(package);
}

// A new instance owns no dialog: a flag left by one destroyed while showing would hold every
// request back for good.
void MobileNativePopupsController::AwakeSingleton() {
    isShowingNow_ = false;
}

std::function<void()> MobileNativePopupsController::ThenHide(std::function<void()> callback) {
    return [callback = std::move(callback), self = engine::MakeRef(this)] {
        if (callback) callback();
        if (MobileNativePopupsController* controller = self.get()) controller->_OnHide();
    };
}

bool MobileNativePopupsController::GapPassed() const {
    return Now() - timeShow > kGapSeconds - kTimeTolerance;
}

void MobileNativePopupsController::ShowMessage(std::string title, std::string message,
                                               std::string btText, std::function<void()> onAction,
                                               std::function<void()> onDismiss) {
    NativePopupAction action{std::move(btText), std::move(onAction)};
    ShowCustom(std::move(title), std::move(message), {std::move(action)}, std::move(onDismiss));
}

void MobileNativePopupsController::ShowDialog(std::string title, std::string message,
                                              std::string btOne, std::string btTwo,
                                              std::function<void()> onActionFirst,
                                              std::function<void()> onActionSecond,
                                              std::function<void()> onDismiss) {
    std::vector<NativePopupAction> actions;
    actions.push_back({std::move(btOne), std::move(onActionFirst)});
    actions.push_back({std::move(btTwo), std::move(onActionSecond)});
    ShowCustom(std::move(title), std::move(message), std::move(actions), std::move(onDismiss));
}

void MobileNativePopupsController::ShowCustom(std::string title, std::string message,
                                              std::vector<NativePopupAction> actions,
                                              std::function<void()> onDismiss) {
    EnqueueMessage([this, self = engine::MakeRef(this), title = std::move(title),
                    message = std::move(message), actions = std::move(actions),
                    onDismiss = std::move(onDismiss)] {
        if (!self) return;
        NativeDialog dialog(title, message);
        for (const NativePopupAction& a : actions)
            dialog.AddButton(a.buttonText, ThenHide(a.action));
        dialog.SetDismissCallback(ThenHide(onDismiss));
        dialog.Show();
    });
}

void MobileNativePopupsController::ShowRate(std::string title, std::string message,
                                            std::string btRate, std::string btCancell,
                                            std::string btLater, std::function<void()> onRate,
                                            std::function<void()> onCancelled,
                                            std::function<void()> onLater) {
    sdk::native_dialogs::NativeRateDialog dialog;
    dialog.title = std::move(title);
    dialog.message = std::move(message);
    dialog.rateText = std::move(btRate);
    dialog.declineText = std::move(btCancell);
    dialog.remindText = std::move(btLater);
    dialog.onRate = ThenHide(std::move(onRate));
    dialog.onDecline = ThenHide(std::move(onCancelled));
    dialog.onRemind = ThenHide(std::move(onLater));
    dialog.onDismiss = ThenHide(Logs("rate us dialog dismissed!"));
    EnqueueMessage([dialog = std::move(dialog)]() mutable {
        // The address is read when the dialog opens, so a changed setting is honoured.
        dialog.storeUrl = appLink();
        dialog.Show();
    });
}

void MobileNativePopupsController::PreloaderShow() {
    sdk::native_dialogs::NativePreloader::Show("Title", "Message");
}

void MobileNativePopupsController::PreloaderHide() {
    sdk::native_dialogs::NativePreloader::Hide();
}

void MobileNativePopupsController::Test(int cnt) {
    switch (cnt) {
        case 1:
            ShowMessage("MessagePopup", "It's message", "Ok", Logs("##MESSAGE OK"),
                        Logs("##MESSAGE DISMISS"));
            break;
        case 2:
            ShowDialog("DialogPopup", "It's Dialog", "Yup", "Nope", Logs("##DIALOG YUP"),
                       Logs("##DIALOG NOPE"), Logs("##MESSAGE DISMISS"));
            break;
        case 3:
            ShowCustom("CustomPopup", "It's custom message",
                       {{"First", Logs("##CUSTOM 1")},
                        {"Second", Logs("##CUSTOM 2")},
                        {"Third", Logs("##CUSTOM 3")}},
                       Logs("##CUSTOM DISMISS"));
            break;
        case 4:
            ShowRate("Rate us", "Rate us please", "Rate", "Nope", "Later", Logs("##RATE RATE"),
                     Logs("##RATE CANCELL"), Logs("##RATE LATER"));
            break;
        default:
            engine::LogError("MobileNativePopupsController: no sample " + std::to_string(cnt) +
                             "; the samples are 1 to 4");
            break;
    }
}

// A request while the queue is waiting goes behind it, so dialogs keep the order asked.
void MobileNativePopupsController::EnqueueMessage(std::function<void()> action) {
    if (!action) return;
    msgQueue.push_back(std::move(action));
    // Nothing up means no hide will look at the queue: look now. It shows the front at once
    // when the gap has passed, else waits out the rest of it.
    if (!isShowingNow_) CheckQueue();
}

void MobileNativePopupsController::_OnHide() {
    timeShow = Now();
    kit::Flows::ActionDelayed(
        [self = engine::MakeRef(this)] {
            isShowingNow_ = false;
            if (MobileNativePopupsController* controller = self.get()) controller->CheckQueue();
        },
        kGapSeconds);
}

void MobileNativePopupsController::CheckQueue() {
    auto again = [self = engine::MakeRef(this)] {
        if (MobileNativePopupsController* controller = self.get()) controller->CheckQueue();
    };
    if (isShowingNow_) {
        kit::Flows::ActionDelayed(again, kGapSeconds);
        return;
    }
    if (GapPassed()) {
        if (msgQueue.empty()) return;
        std::function<void()> action = std::move(msgQueue.front());
        msgQueue.pop_front();
        isShowingNow_ = true;
        timeShow = Now();
        action();
        return;
    }
    // Wait out what is left of the gap. (Waiting the time already passed plus a margin would
    // put a dialog asked for at the end of a hide 0.4 s later than its turn.)
    const double remaining = std::max(0.0, kGapSeconds - (Now() - timeShow));
    kit::Flows::ActionDelayed(again, remaining);
}

void MobileNativePopupsController::_Show(NativeDialog p) {
    PreloaderShow();
    p.Show();
    kit::Flows::ActionDelayed([] { sdk::native_dialogs::NativePreloader::Hide(); },
                              kPreloaderSeconds);
}

}  // namespace services
