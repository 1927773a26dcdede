#pragma once

#include <string>

#include "engine/core/GameObject.h"
#include "engine/ui/UiBuild.h"
#include "shell/Dialog.h"
#include "shell/DialogController.h"
#include "shell/DialogTemplates.h"

// Dialog templates without a look, for the shell's tests: the working parts the shell gives
// every template, a card holding the title and message labels and, for YesNo, its buttons.
namespace shell_testing {

template <class T>
T& PlainDialog(engine::GameObject& root) {
    T& dialog = shell::AddDialog<T>(root, nullptr);
    engine::GameObject& card = engine::ui::CreateChild(root, "Card");
    dialog.title = engine::MakeRef(&engine::ui::AddLabel(engine::ui::CreateChild(card, "Title"), "",
                                                         40, engine::colors::kBlack));
    dialog.message = engine::MakeRef(&engine::ui::AddLabel(engine::ui::CreateChild(card, "Message"),
                                                           "", 30, engine::colors::kBlack));
    return dialog;
}

inline void PlainButton(shell::YesNoDialog& dialog, const std::string& name, bool yes) {
    engine::GameObject& card = *dialog.gameObject().FindChild("Card");
    engine::ui::ButtonParts parts = engine::ui::CreateButton(
        card, name, yes ? "Yes" : "No", 30, engine::colors::kWhite, engine::colors::kBlack);
    parts.button.onClick.Add([ref = engine::MakeRef(&dialog), yes] {
        if (!ref) return;
        if (yes) ref->OnYesClick();
        if (!yes) ref->OnNoClick();
    });
}

// The YesNo ("PlainYesNo", buttons "Card/ButtonDialogYes" and "Card/ButtonDialogNo") and Ok
// ("PlainOk") templates.
inline void BuildPlainTemplates(shell::DialogController& controller) {
    shell::SetDialogTemplate(controller, shell::DialogType::YesNo,
                             {"PlainYesNo", [](engine::GameObject& root) {
                                  auto& dialog = PlainDialog<shell::YesNoDialog>(root);
                                  PlainButton(dialog, "ButtonDialogYes", true);
                                  PlainButton(dialog, "ButtonDialogNo", false);
                              }});
    shell::SetDialogTemplate(
        controller, shell::DialogType::Ok,
        {"PlainOk", [](engine::GameObject& root) { PlainDialog<shell::Dialog>(root); }});
}

}  // namespace shell_testing
