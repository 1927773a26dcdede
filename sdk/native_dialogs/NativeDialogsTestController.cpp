/*
 * Reads and drives the live dialog host for tests, reaching its private list of open dialogs as a
 * friend. Each call looks the host up again and keeps nothing between calls, so a missing host
 * reads as nothing shown. The last entry of that list is the top dialog, and it is the one that
 * presses and dismissals go to.
 */
#include "sdk/native_dialogs/NativeDialogsTestController.h"

#include "engine/ui/Button.h"

namespace sdk::native_dialogs {

std::vector<NativeDialogsTestController::Shown> NativeDialogsTestController::Open() {
    std::vector<Shown> shown;
    const NativeDialogs* host = NativeDialogs::instance();
    if (host == nullptr) return shown;
    for (const auto& dialog : host->open_)
        shown.push_back({dialog->kind, dialog->title, dialog->message, dialog->texts});
    return shown;
}

std::optional<NativeDialogsTestController::Shown> NativeDialogsTestController::Top() {
    std::vector<Shown> shown = Open();
    if (shown.empty()) return std::nullopt;
    return shown.back();
}

bool NativeDialogsTestController::Press(int index) {
    NativeDialogs* host = NativeDialogs::instance();
    if (host == nullptr || host->open_.empty()) return false;
    const auto& buttons = host->open_.back()->buttons;
    // With two buttons, 0 and 1 pass while -1 and 2 return false before the vector is indexed.
    if (index < 0 || index >= static_cast<int>(buttons.size())) return false;
    engine::Button* button = buttons[index].get();
    if (button == nullptr) return false;
    button->Press();
    return true;
}

bool NativeDialogsTestController::Dismiss() {
    NativeDialogs* host = NativeDialogs::instance();
    if (host == nullptr || host->open_.empty()) return false;
    // The dialog is named by its id, not its position; -1 stands for no button chosen.
    host->Close(host->open_.back()->id, -1);
    return true;
}

bool NativeDialogsTestController::PreloaderShown() {
    const NativeDialogs* host = NativeDialogs::instance();
    return host != nullptr && host->IsPreloaderShown();
}

std::string NativeDialogsTestController::PreloaderTitle() {
    const NativeDialogs* host = NativeDialogs::instance();
    // The title is a field of the host, not of the indicator, so the check keeps text left in it
    // from being reported while no indicator is up.
    return host != nullptr && host->IsPreloaderShown() ? host->preloaderTitle_ : std::string();
}

std::string NativeDialogsTestController::PreloaderMessage() {
    const NativeDialogs* host = NativeDialogs::instance();
    return host != nullptr && host->IsPreloaderShown() ? host->preloaderMessage_ : std::string();
}

}  // namespace sdk::native_dialogs
