/*
 * Creates dialogs from templates and tracks which one is current and which wait beneath it.
 * GetDialog makes the copy, ShowDialog settles what happens to the dialog already current, then
 * records the new one in both `current` and `dialogs` and shows it. Closing runs back through the
 * dialog's own event into OnOneDialogClosed, which drops the entry and brings back the one below
 * or reports that none is left. The current dialog is the last list entry, and the closing code
 * relies on that order.
 */
#include "shell/DialogController.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/platform/Log.h"

namespace shell {

namespace {
std::function<bool()>& CoveredAbove() {
    static std::function<bool()> covered;
    return covered;
}
}  // namespace

void DialogController::SetCoveredFromAbove(std::function<bool()> covered) {
    CoveredAbove() = std::move(covered);
}

bool DialogController::CoveredFromAbove() {
    const std::function<bool()>& covered = CoveredAbove();
    // Calling an empty std::function throws, so with no test registered nothing counts as covering
    // the dialogs.
    return covered && covered();
}

void DialogController::Awake() {
    instance_ = this;
}

void DialogController::OnDestroy() {
    // A newer controller may have taken the slot in its Awake; an older one going away must not
    // clear it.
    if (instance_ == this) instance_ = nullptr;
}

Dialog* DialogController::GetDialog(DialogType type) {
    const int index = static_cast<int>(type);
    if (index < 0 || index >= kDialogTypeCount || !baseDialogs[index]) {
        engine::LogError("DialogController: no dialog template for type " + std::to_string(index));
        return nullptr;
    }
    Dialog& base = *baseDialogs[index];
    base.dialogType = type;
    engine::GameObject* copy = gameObject().world().Instantiate(base.gameObject(), &gameObject());
    Dialog* dialog = copy != nullptr ? copy->GetComponent<Dialog>() : nullptr;
    if (dialog == nullptr) {
        engine::LogError("DialogController: the template for type " + std::to_string(index) +
                         " made no dialog");
        if (copy != nullptr) gameObject().world().Destroy(*copy);
        return nullptr;
    }
    // A copy is built afresh from the template's prefab, so it takes the type here.
    dialog->dialogType = type;
    return dialog;
}

void DialogController::ShowDialog(DialogType type) {
    ShowDialog(type, DialogShow::DONT_SHOW_IF_OTHERS_SHOWING);
}

void DialogController::ShowDialog(DialogType type, DialogShow option) {
    if (Dialog* dialog = GetDialog(type)) ShowDialog(*dialog, option);
}

void DialogController::ShowDialog(Dialog& dialog, DialogShow option) {
    if (Dialog* shown = current.get(); shown != nullptr && shown != &dialog) {
        switch (option) {
            case DialogShow::DONT_SHOW_IF_OTHERS_SHOWING:
                // Leaves before `current`, the list or any handler is touched, so a refused dialog
                // leaves no trace in the controller.
                dialog.gameObject().world().Destroy(dialog.gameObject());
                return;
            case DialogShow::STACK:
                // Hide raises no close event, so the hidden dialog keeps its list entry below the
                // new one and can return.
                shown->Hide();
                break;
            case DialogShow::REPLACE_CURRENT:
                // Replacing the only showing dialog therefore raises onDialogsClosed here and
                // onDialogsOpened further down.
                shown->Close();  // its close event runs OnOneDialogClosed first
                break;
            case DialogShow::SHOW_PREVIOUS:
            case DialogShow::OVER_CURRENT:
                break;
        }
    }
    current = engine::MakeRef(&dialog);
    // A returning dialog still has its handlers and its list entry; adding them again would run
    // the closing code twice for one close.
    if (option != DialogShow::SHOW_PREVIOUS) {
        engine::Ref<DialogController> self = engine::MakeRef(this);
        dialog.onDialogOpened.Add([self](Dialog& d) {
            if (self) self->OnOneDialogOpened(d);
        });
        dialog.onDialogClosed.Add([self](Dialog& d) {
            if (self) self->OnOneDialogClosed(d);
        });
        dialogs.push_back(engine::MakeRef(&dialog));
    }
    dialog.Show();
    // Raised for each dialog shown, a returning one included, while onDialogsClosed waits until
    // the list is empty. Listeners should treat the pair as on and off, not count them against
    // each other.
    onDialogsOpened.Raise();
}

YesNoDialog* DialogController::ShowYesNoDialog(const std::string& title, const std::string& content,
                                               std::function<void()> onYesListener,
                                               std::function<void()> onNoListener,
                                               DialogShow option) {
    Dialog* dialog = GetDialog(DialogType::YesNo);
    if (dialog == nullptr) return nullptr;
    auto* yesNo = dynamic_cast<YesNoDialog*>(dialog);
    if (yesNo == nullptr) {
        engine::LogError("DialogController: the YesNo template is not a yes/no dialog");
        gameObject().world().Destroy(dialog->gameObject());
        return nullptr;
    }
    yesNo->onYesClick = std::move(onYesListener);
    yesNo->onNoClick = std::move(onNoListener);
    return static_cast<YesNoDialog*>(ShowWithTexts(*yesNo, title, content, option));
}

Dialog* DialogController::ShowOkDialog(const std::string& title, const std::string& content,
                                       DialogShow option) {
    Dialog* dialog = GetDialog(DialogType::Ok);
    if (dialog == nullptr) return nullptr;
    return ShowWithTexts(*dialog, title, content, option);
}

Dialog* DialogController::ShowWithTexts(Dialog& dialog, const std::string& title,
                                        const std::string& content, DialogShow option) {
    if (dialog.title) dialog.title->SetText(title);
    if (dialog.message) dialog.message->SetText(content);
    ShowDialog(dialog, option);
    // ShowDialog may have refused the dialog and requested its destruction; callers then get null
    // instead of a dying object.
    return dialog.gameObject().isPendingDestroy() ? nullptr : &dialog;
}

void DialogController::CloseCurrentDialog() {
    if (Dialog* shown = current.get()) shown->Close();
}

void DialogController::CloseDialog(DialogType type) {
    // Only the current dialog is compared; one of this type waiting lower in the stack stays.
    if (Dialog* shown = current.get(); shown != nullptr && shown->dialogType == type) {
        shown->Close();
    }
}

bool DialogController::IsDialogShowing() const {
    return static_cast<bool>(current);
}

bool DialogController::IsDialogShowing(DialogType type) const {
    const Dialog* shown = current.get();
    return shown != nullptr && shown->dialogType == type;
}

void DialogController::OnOneDialogOpened(Dialog& dialog) {
    (void)dialog;
}

void DialogController::OnOneDialogClosed(Dialog& dialog) {
    if (current.get() != &dialog) {
        // A dialog closed below the current one is gone for good: keeping it on the stack
        // would bring a destroyed dialog back later and leave the overlay on forever.
        std::erase_if(dialogs,
                      [&](const engine::Ref<Dialog>& d) { return !d || d.get() == &dialog; });
        return;
    }
    // Cleared before anything is raised or shown, so handlers of onDialogsClosed find no current
    // dialog and a returning one meets none to hide or replace.
    current = {};
    if (!dialogs.empty()) dialogs.pop_back();
    // Entries whose objects were destroyed some other way cannot come back.
    while (!dialogs.empty() &&
           (!dialogs.back() || dialogs.back()->gameObject().isPendingDestroy())) {
        dialogs.pop_back();
    }
    if (dialogs.empty()) {
        onDialogsClosed.Raise();
        return;
    }
    // With A stacked under B the list is [A, B]; closing B pops it, leaves [A], and A is shown
    // again from here.
    ShowDialog(*dialogs.back(), DialogShow::SHOW_PREVIOUS);
}

}  // namespace shell
