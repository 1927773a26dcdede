#pragma once

#include <cstdint>

#include "engine/core/Behaviour.h"

namespace shell {

// What a watched rewarded video pays.
enum class RewardedVideoType : std::int32_t { HINT = 0, MISTAKE = 1, NONE = 2 };

// Scene companion of the rewarded buttons: it watches nothing that changes state, and exists
// so scenes have one object that names the rewarded action.
class RewardedVideoCallBack : public engine::Behaviour {
  public:
    static constexpr const char* ACTION_NAME = "rewarded_video";

    // The reward kinds under the names scene code uses ("RewardedVideoCallBack::HINT").
    static constexpr RewardedVideoType HINT = RewardedVideoType::HINT;
    static constexpr RewardedVideoType MISTAKE = RewardedVideoType::MISTAKE;
    static constexpr RewardedVideoType NONE = RewardedVideoType::NONE;

  protected:
    void Start() override;
};

}  // namespace shell
