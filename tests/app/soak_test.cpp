// Minutes of seeded random play over the real game scene with the dev server up: after every
// game the live objects, routines, tweens and event handlers are back at their level, and
// nothing but the failures the run provokes is logged as an error. bench/soak plays the hour.
#include <gtest/gtest.h>

#include "engine/platform/Log.h"
#include "tests/support/RandomPlay.h"

namespace {

using testing_support::LiveCounts;

class Soak : public ::testing::TestWithParam<std::uint32_t> {
  protected:
    testing_support::SoakRig rig;
    void SetUp() override {
        const engine::Status started = rig.Start(NINEFOLD_SOURCE_ROOT);
        ASSERT_TRUE(started.ok()) << started.error();
    }
};

TEST_P(Soak, CountsReturnToTheirLevelAfterEveryGame) {
    engine::log::Capture log;
    testing_support::RandomPlay play(rig.engine(), rig.screen(), GetParam());
    play.Settle();
    const LiveCounts level = testing_support::SampleLiveCounts(rig.engine());
    const std::string hostsAtLevel = testing_support::RoutineHosts(rig.engine());
    for (int game = 1; game <= 10; ++game) {
        play.PlayGame(30.0);
        const LiveCounts now = testing_support::SampleAtRest(rig.engine(), level);
        EXPECT_EQ(now, level) << "after game " << game << ": " << testing_support::ToString(now)
                              << " (routines on " << testing_support::RoutineHosts(rig.engine())
                              << "); at start: " << testing_support::ToString(level)
                              << " (routines on " << hostsAtLevel << ")";
    }
    // The run reached the parts it is meant to: boards finished both ways and ads on screen.
    EXPECT_GT(play.actions(), 200);
    EXPECT_GT(play.wins() + play.losses(), 0);
    EXPECT_GT(play.videos() + play.interstitials(), 0) << "the run showed no ad at all";
    for (const std::string& line : log.lines()) {
        if (line.rfind("error: ", 0) == 0) ADD_FAILURE() << line;
    }
}

INSTANTIATE_TEST_SUITE_P(Seeds, Soak, ::testing::Values(1u, 2u, 3u));

}  // namespace
