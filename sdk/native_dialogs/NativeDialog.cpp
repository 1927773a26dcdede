/*
 * Hands dialogs and the busy indicator over to the NativeDialogs host, which draws them and runs
 * their callbacks. A dialog collects its texts and callbacks first, and Show then moves them into
 * the host. Without a host, a dialog logs an error and runs its dismiss callback at once, inside
 * Show, while the busy indicator is merely logged.
 */
#include "sdk/native_dialogs/NativeDialog.h"

#include <utility>

#include "engine/platform/Log.h"
#include "sdk/native_dialogs/NativeDialogs.h"

namespace sdk::native_dialogs {

NativeDialog::NativeDialog(std::string title, std::string message)
    : title_(std::move(title)), message_(std::move(message)) {}

void NativeDialog::AddButton(std::string text, std::function<void()> callback) {
    // The limit is checked before anything is moved, so the text is still whole for the log line.
    if (buttons_.size() >= kMaxButtons) {
        engine::LogError("NativeDialog: \"" + title_ + "\" has room for " +
                         std::to_string(kMaxButtons) + " buttons; \"" + text + "\" is left out");
        return;
    }
    buttons_.push_back({std::move(text), std::move(callback)});
}

void NativeDialog::SetDismissCallback(std::function<void()> callback) {
    onDismiss_ = std::move(callback);
}

// Nothing can be shown without a host; a dismissal keeps the caller from waiting for an
// answer that never comes.
void NativeDialog::Show() {
    if (NativeDialogs* host = NativeDialogs::instance()) {
        // Gives the contents away: afterwards this object's texts and callbacks are moved from, so
        // build a new dialog to show it again.
        host->Open(std::move(*this));
        return;
    }
    engine::LogError("NativeDialog: no dialog host; \"" + title_ + "\" counts as dismissed");
    if (onDismiss_) onDismiss_();
}

void NativeRateDialog::Show() {
    if (NativeDialogs* host = NativeDialogs::instance()) {
        host->Open(std::move(*this));
        return;
    }
    engine::LogError("NativeRateDialog: no dialog host; \"" + title + "\" counts as dismissed");
    if (onDismiss) onDismiss();
}

void NativePreloader::Show(std::string title, std::string message) {
    if (NativeDialogs* host = NativeDialogs::instance()) {
        host->ShowPreloader(std::move(title), std::move(message));
        return;
    }
    engine::LogError("NativePreloader: no dialog host; \"" + title + "\" not shown");
}

void NativePreloader::Hide() {
    if (NativeDialogs* host = NativeDialogs::instance()) host->HidePreloader();
}

// Without a host the answer is false, which matches Show having drawn nothing.
bool NativePreloader::IsShown() {
    const NativeDialogs* host = NativeDialogs::instance();
    return host != nullptr && host->IsPreloaderShown();
}

}  // namespace sdk::native_dialogs
