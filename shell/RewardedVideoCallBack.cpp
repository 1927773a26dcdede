#include "shell/RewardedVideoCallBack.h"

#include "shell/Timer.h"

namespace shell {

void RewardedVideoCallBack::Start() {
    // The ad units arrive with the ad network; until then the late hook has nothing to join.
    Timer::Schedule(this, 0.1, [] {});
}

}  // namespace shell
