/*
 * Turns the screen's safe area into anchors for one panel, either on a panel passed in or on a new
 * child of a canvas. Nothing here listens for screen changes, so ApplySafeArea must be called
 * again after one.
 */
#include "shell/SafeAreaHelper.h"

#include "engine/core/GameObject.h"
#include "engine/platform/Log.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Screen.h"
#include "engine/ui/UiBuild.h"

namespace shell {

void SafeAreaHelper::Start() {
    if (!panel) panel = engine::MakeRef(GetComponent<engine::RectTransform>());
}

void SafeAreaHelper::ApplySafeArea() {
    // Looked up here as well as in Start, because AddSafeAreaHelper calls this straight after
    // adding the component.
    if (!panel) panel = engine::MakeRef(GetComponent<engine::RectTransform>());
    engine::RectTransform* rect = panel.get();
    if (rect == nullptr) {
        engine::LogError("SafeAreaHelper: \"" + gameObject().name() +
                         "\" has no rect transform to fit");
        return;
    }
    // The screen clips the safe area to itself and reads an empty one as the whole screen.
    const engine::Screen& screen = engine::Screen::Current();
    rect->SetAnchors(screen.SafeAreaAnchorMin(), screen.SafeAreaAnchorMax());
}

SafeAreaHelper& AddSafeAreaHelper(engine::GameObject& panel) {
    SafeAreaHelper& helper = panel.AddComponent<SafeAreaHelper>();
    helper.ApplySafeArea();
    return helper;
}

engine::GameObject& CreateSafeAreaPanel(engine::GameObject& canvas) {
    engine::GameObject& panel = engine::ui::CreateChild(canvas, "SafeArea");
    // Stretched before fitting, since ApplySafeArea moves the anchors and leaves the offsets
    // alone.
    engine::ui::Stretch(panel);
    AddSafeAreaHelper(panel);
    return panel;
}

}  // namespace shell
