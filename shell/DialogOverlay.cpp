/*
 * Turns a dimming image on and off as dialogs come and go. Start subscribes to the controller's
 * opened and closed events, and OnDestroy gives those tokens back. The scene-load subscription is
 * separate: it lasts from OnEnable to OnDisable and switches the image off.
 */
#include "shell/DialogOverlay.h"

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/platform/Log.h"
#include "shell/DialogController.h"

namespace shell {

void DialogOverlay::Awake() {
    if (!overlay) overlay = engine::MakeRef(GetComponent<engine::Image>());
}

void DialogOverlay::Start() {
    DialogController* controller = DialogController::instance();
    if (controller == nullptr) {
        engine::LogError("DialogOverlay: no dialog controller in the scene; the overlay stays off");
        return;
    }
    controller_ = engine::MakeRef(controller);
    openedToken_ = controller->onDialogsOpened.Add([this] { OnDialogOpened(); });
    closedToken_ = controller->onDialogsClosed.Add([this] { OnDialogClosed(); });
}

void DialogOverlay::OnEnable() {
    sceneToken_ =
        gameObject().world().sceneLoaded.Add([this](const std::string&) { OnDialogClosed(); });
}

void DialogOverlay::OnDisable() {
    if (sceneToken_ != 0) gameObject().world().sceneLoaded.Remove(sceneToken_);
    sceneToken_ = 0;
}

void DialogOverlay::OnDestroy() {
    Unsubscribe();
}

void DialogOverlay::Unsubscribe() {
    // The controller may be gone before the overlay; then there is no event left to remove from.
    if (DialogController* controller = controller_.get()) {
        controller->onDialogsOpened.Remove(openedToken_);
        controller->onDialogsClosed.Remove(closedToken_);
    }
    // Cleared so that a second call finds no controller and does nothing.
    controller_ = {};
    openedToken_ = closedToken_ = 0;
}

void DialogOverlay::OnDialogOpened() {
    if (overlay) overlay->SetEnabled(true);
}

void DialogOverlay::OnDialogClosed() {
    if (overlay) overlay->SetEnabled(false);
}

}  // namespace shell
