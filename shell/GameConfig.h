#pragma once

#include <cstdint>
#include <string>

#include "engine/core/Behaviour.h"

namespace shell {

// The scene's configuration values. The newest object is the one read.
class GameConfig : public engine::Behaviour {
  public:
    std::int32_t adPeriod = 60;
    std::int32_t rewardedVideoPeriod = 60;
    // Hints paid for one watched rewarded video.
    std::int32_t rewardedVideoAmount = 1;
    std::string androidPackageID;
    std::string iosAppID;

    static GameConfig* instance() { return instance_; }

  protected:
    void Awake() override { instance_ = this; }
    void OnDestroy() override {
        if (instance_ == this) instance_ = nullptr;
    }

  private:
    static inline GameConfig* instance_ = nullptr;
};

}  // namespace shell
