#pragma once

#include "shell/RewardedVideoCallBack.h"

namespace scene {

// Pays a watched rewarded video into the game: HINT adds `hints` to the stock and redraws
// the board's counters; MISTAKE takes one mistake back through the main menu, which resumes
// play. False (logged) when there is no main menu to take the mistake back, or for NONE.
// The payer of every RewardedVideoButton of the game scene.
bool PayRewardIntoGame(shell::RewardedVideoType reward, int hints);

// Pays a reward the last run received but did not pay, into the stored game before the scene
// reads it: HINT adds to the stock; MISTAKE takes one back from the stored lost game, which
// is then continued instead of replaced. False (logged) when no lost game is stored.
bool PayRewardAtStart(shell::RewardedVideoType reward, int hints);

}  // namespace scene
