#pragma once

#include "engine/core/Behaviour.h"

namespace shell {

// The one persistent app object. The first copy registers itself and outlives scene
// loads; any later copy destroys itself before its Start. At its start it switches ads on
// and asks for the banner.
class GameMaster : public engine::Behaviour {
  public:
    // The live instance, or null; never creates one.
    static GameMaster* instance() { return instance_; }

  protected:
    void Awake() override;
    void Start() override;
    void OnDestroy() override;

  private:
    static inline GameMaster* instance_ = nullptr;
};

}  // namespace shell
