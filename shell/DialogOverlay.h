#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "engine/ui/Image.h"

namespace shell {

class DialogController;

// The dimming image behind dialogs: on while any dialog of the controller is open, off
// when the last one closes and after every scene load.
class DialogOverlay : public engine::Behaviour {
  public:
    engine::Ref<engine::Image> overlay;  // taken from the same object when unset

    void OnDialogOpened();
    void OnDialogClosed();

  protected:
    void Awake() override;
    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

  private:
    void Unsubscribe();

    engine::Ref<DialogController> controller_;
    engine::Event<>::Token openedToken_ = 0;
    engine::Event<>::Token closedToken_ = 0;
    engine::Event<const std::string&>::Token sceneToken_ = 0;
};

}  // namespace shell
