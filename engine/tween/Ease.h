#pragma once

namespace engine {

// Easing curves shared by tweens and animator tracks.
enum class Ease {
    Linear,
    InSine,
    OutSine,
    InOutSine,
    InQuad,
    OutQuad,
    InOutQuad,
    InCubic,
    OutCubic,
    InOutCubic,
    InBack,
    OutBack,
    OutElastic,
    OutBounce,
};

// The eased fraction for `t`, clamped to 0..1: exactly 0 at 0 and exactly 1 at 1, so an eased
// animation always lands on its end value; back and elastic curves overshoot in between.
float EaseValue(Ease ease, float t);

}  // namespace engine
