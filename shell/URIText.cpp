/*
 * Subscribes to the button on the same object and, at each click, reads the label's text afresh
 * and hands it to the platform to open. Failures are logged and change nothing else.
 */
#include "shell/URIText.h"

#include "engine/core/GameObject.h"
#include "engine/platform/Application.h"
#include "engine/platform/Log.h"
#include "engine/ui/Button.h"
#include "engine/ui/Label.h"

namespace shell {

void URIText::Start() {
    engine::Button* button = GetComponent<engine::Button>();
    if (button == nullptr) {
        engine::LogError("URIText: no button on \"" + gameObject().name() + "\" to click");
        return;
    }
    button_ = engine::MakeRef(button);
    // The handler holds a Ref rather than this, so a click that arrives after the component is
    // gone does nothing.
    clickToken_ = button->onClick.Add([self = engine::MakeRef(this)] {
        if (URIText* t = self.get()) t->OpenLink();
    });
}

void URIText::OnDestroy() {
    // The token is 0 until Start has subscribed, so without a button there is nothing to remove.
    if (engine::Button* button = button_.get(); button != nullptr && clickToken_ != 0) {
        button->onClick.Remove(clickToken_);
    }
    clickToken_ = 0;
}

void URIText::OpenLink() {
    const engine::Label* label = GetComponent<engine::Label>();
    if (label == nullptr) {
        engine::LogError("URIText: no text label on \"" + gameObject().name() + "\"");
        return;
    }
    // The opener accepts only web addresses, so a label's text cannot start a program.
    if (engine::Status opened = engine::Application::OpenURL(label->text()); !opened) {
        engine::LogError("URIText: cannot open \"" + label->text() + "\": " + opened.error());
    }
}

}  // namespace shell
