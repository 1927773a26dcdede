#pragma once

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "shell/Dialog.h"

namespace shell {

// Shows dialogs made from templates and keeps them on a stack: the current dialog is always
// on top, and one hidden by STACK comes back when the dialog above it closes. One per scene.
class DialogController : public engine::Behaviour {
  public:
    // The controller of the scene, set when it is created; nullptr when there is none.
    static DialogController* instance() { return instance_; }

    engine::Ref<Dialog> current;  // the dialog shown last, or none
    // Templates (World::CreateTemplate objects) indexed by DialogType.
    std::array<engine::Ref<Dialog>, kDialogTypeCount> baseDialogs;
    engine::Event<> onDialogsOpened;           // after every dialog shown through the controller
    engine::Event<> onDialogsClosed;           // when the last dialog of the stack has closed
    std::vector<engine::Ref<Dialog>> dialogs;  // the stack; the top is the back

    // A new copy of the template for `type`, a child of the controller's object; nullptr
    // (logged) when there is no such template.
    Dialog* GetDialog(DialogType type);

    void ShowDialog(DialogType type);  // DONT_SHOW_IF_OTHERS_SHOWING
    void ShowDialog(DialogType type, DialogShow option);
    void ShowDialog(Dialog& dialog, DialogShow option);

    // The YesNo template with its title and message set and the two listeners stored; the
    // dialog shown, or nullptr when it was not (no template, or the policy refused it).
    YesNoDialog* ShowYesNoDialog(const std::string& title, const std::string& content,
                                 std::function<void()> onYesListener,
                                 std::function<void()> onNoListener,
                                 DialogShow option = DialogShow::DONT_SHOW_IF_OTHERS_SHOWING);
    // The Ok template with its title and message set, shown the same way.
    Dialog* ShowOkDialog(const std::string& title, const std::string& content,
                         DialogShow option = DialogShow::DONT_SHOW_IF_OTHERS_SHOWING);

    void CloseCurrentDialog();
    void CloseDialog(DialogType type);
    bool IsDialogShowing() const;
    // Whether something drawn above the dialogs (a platform dialog, an ad) is up: the back key
    // is then that overlay's, whichever reads it first in a frame. The scene knows what those
    // are; none by default.
    static void SetCoveredFromAbove(std::function<bool()> covered);
    static bool CoveredFromAbove();
    bool IsDialogShowing(DialogType type) const;

    void OnOneDialogOpened(Dialog& dialog);
    void OnOneDialogClosed(Dialog& dialog);

  protected:
    void Awake() override;
    void OnDestroy() override;

  private:
    // Shows a fresh copy with the labels set; nullptr when the copy was refused.
    Dialog* ShowWithTexts(Dialog& dialog, const std::string& title, const std::string& content,
                          DialogShow option);

    static inline DialogController* instance_ = nullptr;
};

}  // namespace shell
