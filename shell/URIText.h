#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"

namespace engine {
class Button;
}

namespace shell {

// Turns a text label into a link: a click on the button of its object opens the label's text
// as an address (http and https only, through the platform's URL opener).
class URIText : public engine::Behaviour {
  public:
    void OpenLink();

  protected:
    void Start() override;
    void OnDestroy() override;

  private:
    engine::Ref<engine::Button> button_;
    engine::Event<>::Token clickToken_ = 0;
};

}  // namespace shell
