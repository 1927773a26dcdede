#pragma once

#include <functional>
#include <string>
#include <vector>

namespace sdk::native_dialogs {

// A system alert: a title, a message, one to three buttons and what a dismissal does (the back
// key, or a tap on the veil outside the card). Build it, then Show it. Every callback runs on
// the main thread, after the alert has gone; a button or a dismissal closes it, once.
class NativeDialog {
  public:
    static constexpr int kMaxButtons = 3;

    struct Button {
        std::string text;
        std::function<void()> callback;  // may be empty
    };

    NativeDialog(std::string title, std::string message);

    // A button after those added before; past the third one it is logged and left out.
    void AddButton(std::string text, std::function<void()> callback);
    void SetDismissCallback(std::function<void()> callback);
    // Puts it over everything. Without a dialog host it is logged and counts as dismissed.
    void Show();

    const std::string& title() const { return title_; }
    const std::string& message() const { return message_; }
    const std::vector<Button>& buttons() const { return buttons_; }
    const std::function<void()>& dismissCallback() const { return onDismiss_; }

  private:
    std::string title_;
    std::string message_;
    std::vector<Button> buttons_;
    std::function<void()> onDismiss_;
};

// The system's rate-the-app dialog: rate, decline and remind buttons. Rate opens `storeUrl`
// in the browser before its callback runs.
struct NativeRateDialog {
    std::string title;
    std::string message;
    std::string rateText;
    std::string declineText;
    std::string remindText;
    std::string storeUrl;
    std::function<void()> onRate;
    std::function<void()> onDecline;
    std::function<void()> onRemind;
    std::function<void()> onDismiss;

    // As NativeDialog::Show.
    void Show();
};

// The system's busy indicator: a spinner with a title and a message over everything, taking
// every tap and the back key until it is hidden. Showing it again changes its texts.
class NativePreloader {
  public:
    static void Show(std::string title, std::string message);
    static void Hide();
    static bool IsShown();
};

}  // namespace sdk::native_dialogs
