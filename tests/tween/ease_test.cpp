/*
 * Checks EaseValue against a table of worked points, then checks the ends and out-of-range input
 * of the curves listed in kAll.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/tween/Ease.h"

using engine::Ease;
using engine::EaseValue;

namespace {

struct EasePoint {
    Ease ease;
    float t;
    float expected;
};

// Worked by hand from the curves' definitions.
const EasePoint kPoints[] = {
    {Ease::Linear, 0.25f, 0.25f},
    {Ease::InQuad, 0.5f, 0.25f},
    {Ease::OutQuad, 0.5f, 0.75f},
    {Ease::InOutQuad, 0.25f, 0.125f},
    {Ease::InOutQuad, 0.75f, 0.875f},
    {Ease::InCubic, 0.5f, 0.125f},
    {Ease::OutCubic, 0.5f, 0.875f},
    {Ease::InOutCubic, 0.25f, 0.0625f},
    {Ease::InOutCubic, 0.75f, 0.9375f},
    {Ease::InSine, 0.5f, 1.0f - std::sqrt(0.5f)},
    {Ease::OutSine, 0.5f, std::sqrt(0.5f)},
    {Ease::InOutSine, 0.25f, (1.0f - std::sqrt(0.5f)) / 2.0f},
    {Ease::InBack, 0.5f, -0.0876975f},    // 2.70158 / 8 - 1.70158 / 4: dips below 0
    {Ease::OutBack, 0.5f, 1.0876975f},    // overshoots past 1
    {Ease::OutElastic, 0.1f, 1.25f},      // 2^-1 * sin(pi / 6) + 1
    {Ease::OutElastic, 0.5f, 1.015625f},  // 2^-5 * sin(5 pi / 6) + 1
    {Ease::OutBounce, 0.2f, 0.3025f},
    {Ease::OutBounce, 0.5f, 0.765625f},
};

// A curve gets the endpoint and clamping checks by being listed here, apart from its worked points
// above.
const Ease kAll[] = {Ease::Linear,     Ease::InSine,     Ease::OutSine,   Ease::InOutSine,
                     Ease::InQuad,     Ease::OutQuad,    Ease::InOutQuad, Ease::InCubic,
                     Ease::OutCubic,   Ease::InOutCubic, Ease::InBack,    Ease::OutBack,
                     Ease::OutElastic, Ease::OutBounce};

}  // namespace

// OutBounce at 0.5, for example, lies on the second arc: 7.5625 * (0.5 - 1.5 / 2.75)^2 + 0.75 =
// 0.765625.
TEST(Ease, ValuesAtWorkedPoints) {
    for (const EasePoint& p : kPoints) {
        EXPECT_NEAR(EaseValue(p.ease, p.t), p.expected, 1e-5f)
            << "ease " << static_cast<int>(p.ease) << " at " << p.t;
    }
}

TEST(Ease, EveryCurveStartsAtZeroAndLandsExactlyOnOneAndClampsOutside) {
    for (Ease e : kAll) {
        SCOPED_TRACE(static_cast<int>(e));
        EXPECT_EQ(EaseValue(e, 0.0f), 0.0f);
        // Compared exactly on purpose: the OutElastic formula alone gives 2^-10 * sin(pi / 6) + 1,
        // about 1.0005, at t = 1, and a tween would stop beside its end value.
        EXPECT_EQ(EaseValue(e, 1.0f), 1.0f);
        EXPECT_EQ(EaseValue(e, -0.5f), 0.0f);
        EXPECT_EQ(EaseValue(e, 1.5f), 1.0f);
        // NaN compares false with everything, so a range check has to be written with it in mind
        // to give 0.
        EXPECT_EQ(EaseValue(e, std::nanf("")), 0.0f);
    }
}
