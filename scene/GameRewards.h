#pragma once

#include "shell/RewardedVideoCallBack.h"

namespace scene {

// Pays a watched rewarded video into the game: HINT adds `hints` to the stock and redraws
// the board's counters; MISTAKE takes one mistake back through the main menu, which resumes
// play. False (logged) when there is no main menu to take the mistake back, or for NONE.
// The payer of every RewardedVideoButton of the game scene.
bool PayRewardIntoGame(shell::RewardedVideoType reward, int hints);

}  // namespace scene
