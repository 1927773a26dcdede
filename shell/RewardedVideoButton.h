#pragma once

#include "engine/core/Behaviour.h"

namespace shell {

// What a watched rewarded video pays.
enum class RewardedVideoCallBack { HINT, MISTAKE };

// Asks for a rewarded video and pays its reward. Until ads exist it only logs.
class RewardedVideoButton : public engine::Behaviour {
public:
    RewardedVideoCallBack callBack = RewardedVideoCallBack::HINT;
    void OnClick();
};

}  // namespace shell
