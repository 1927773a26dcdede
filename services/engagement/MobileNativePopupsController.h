#pragma once

#include <deque>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "kit/SingletonMono.h"
#include "sdk/native_dialogs/NativeDialog.h"

namespace services {

// Shows the system's own alerts one at a time: a request made while one is up, or within
// kGapSeconds of the last show or hide, waits in a first-in first-out queue. Every operation
// returns at once; every callback may be empty.
class MobileNativePopupsController : public kit::SingletonMono<MobileNativePopupsController> {
  public:
    struct NativePopupAction {
        std::string buttonText;
        std::function<void()> action;  // may be empty
    };

    // The least time between one dialog's show or hide and the next show.
    static constexpr double kGapSeconds = 0.3;
    static constexpr double kPreloaderSeconds = 3.0;

    // Pending show actions; each builds and shows one dialog.
    std::deque<std::function<void()>> msgQueue;
    // Game time of the last show or hide; far in the past, so the first request never waits.
    double timeShow = -1000.0;

    // A dialog is on screen, or hiding.
    static bool isShowingNow() { return isShowingNow_; }
    static void SetIsShowingNow(bool showing) { isShowingNow_ = showing; }

    // The app's page in the store: native_popups.store_url + "/store/apps/details?id=" + the
    // app's identifier.
    static std::string appLink();
    // The store's page of any app, `package` its identifier.
    static std::string StorePageFor(std::string_view package);

    void ShowMessage(std::string title, std::string message, std::string btText,
                     std::function<void()> onAction, std::function<void()> onDismiss);
    void ShowDialog(std::string title, std::string message, std::string btOne, std::string btTwo,
                    std::function<void()> onActionFirst, std::function<void()> onActionSecond,
                    std::function<void()> onDismiss);
    void ShowCustom(std::string title, std::string message, std::vector<NativePopupAction> actions,
                    std::function<void()> onDismiss);
    void ShowRate(std::string title, std::string message, std::string btRate, std::string btCancell,
                  std::string btLater, std::function<void()> onRate,
                  std::function<void()> onCancelled, std::function<void()> onLater);
    void PreloaderShow();
    void PreloaderHide();
    // Developer aid: 1 message, 2 dialog, 3 custom, 4 rate, each logging its answers.
    void Test(int cnt);

    // Runs `action` now when nothing is showing and the gap has passed, else queues it.
    void EnqueueMessage(std::function<void()> action);
    // After every button or dismissal: the next dialog may come kGapSeconds of game time later.
    void _OnHide();
    void CheckQueue();
    // Shows the busy indicator, then `p` over it; the indicator goes kPreloaderSeconds later.
    void _Show(sdk::native_dialogs::NativeDialog p);

  protected:
    void AwakeSingleton() override;

  private:
    // The caller's callback, then the hide.
    std::function<void()> ThenHide(std::function<void()> callback);
    bool GapPassed() const;

    static inline bool isShowingNow_ = false;
};

}  // namespace services
