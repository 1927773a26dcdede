#include "shell/RewardedVideoButton.h"

#include <string>

#include "engine/platform/Log.h"

namespace shell {

void RewardedVideoButton::OnClick() {
    engine::Log(std::string("RewardedVideoButton: a video for ") +
                (callBack == RewardedVideoCallBack::HINT ? "hints" : "one more mistake") +
                " was asked for (no ads yet)");
}

}  // namespace shell
