#pragma once

#include <cstdint>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"

namespace engine {
class Button;
}

namespace services {

// The controller's login button: logs in when tapped, and hides itself for good once the
// player is logged in or a login has been counted.
class ButtonFacebookLogin : public engine::Behaviour {
  public:
    engine::Ref<engine::Button> _bt;

    void Login();
    void SetState();

  protected:
    void Awake() override;
    void OnEnable() override;
    void Start() override;
    void OnDestroy() override;

  private:
    std::uint64_t successToken_ = 0;
    std::uint64_t failedToken_ = 0;
    bool subscribed_ = false;
};

}  // namespace services
