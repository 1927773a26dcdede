/*
 * Drives tweens on an engine stepped at 60 frames a second and checks their values, their
 * completion frames and how many stay active. A tween gets a target, by which it is found,
 * cancelled and ended, and a property, which supplies the start value and takes the writes. The
 * tests step the engine and then read the Panel. Completion callbacks append the current frame
 * number to a shared list, so one comparison shows both how often and when they ran.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/platform/Log.h"
#include "engine/tween/Tween.h"
#include "engine/tween/TweenRunner.h"
#include "tests/tween/Panel.h"

using engine::Color;
using engine::Ease;
using engine::Engine;
using engine::LoopType;
using engine::MakeProperty;
using engine::Time;
using engine::Tween;
using engine::Vec2;
using tween_test::Panel;

namespace {

// The getter supplies the tween's start value; the setter takes its writes, so they show up in the
// panel's `writes`.
engine::Property<float> Alpha(Panel& p) {
    return MakeProperty(p, &Panel::alpha, &Panel::SetAlpha);
}
engine::Property<Vec2> Position(Panel& p) {
    return MakeProperty(p, &Panel::position, &Panel::SetPosition);
}

// Starts a tween from its own Update on a chosen frame, as game code does.
class Starter : public engine::Behaviour {
  public:
    // Both fields are set after AddComponent and before the chosen frame, when `panel` is
    // dereferenced.
    Panel* panel = nullptr;
    std::int64_t onFrame = 0;

  protected:
    void Update() override {
        // The first step is frame 1, and the equality test lets this run on a single frame.
        if (Time::frameCount() == onFrame) Tween::Fade(*panel, Alpha(*panel), 1.0f, 0.5);
    }
};

class Tweens : public ::testing::Test {
  protected:
    // Comes first because both panels are made in its world.
    Engine engine;
    Panel& panel = engine.world().Create("panel").AddComponent<Panel>();
    Panel& other = engine.world().Create("other").AddComponent<Panel>();
    std::vector<std::int64_t> completions;
    std::function<void()> RecordCompletion() {
        return [this] { completions.push_back(Time::frameCount()); };
    }
};

}  // namespace

TEST_F(Tweens, LinearTimingCompletesOnceOnTheRightFrameWithTheExactEndValue) {
    // The value lives in a local variable; the panel serves just as the target to ask about.
    float value = 0.0f;
    Tween::To<float>(
        panel, [&] { return value; }, [&](float v) { value = v; }, 1.0f, 0.5)
        .OnComplete(RecordCompletion());

    engine.StepSeconds(0.25);
    EXPECT_NEAR(value, 0.5f, 1e-6f);
    EXPECT_TRUE(Tween::IsTweening(panel));
    EXPECT_EQ(engine.SecondsUntilNextFrame(), 0.0) << "a running tween keeps frames coming";

    // One frame short of the end, at 29/30 of the way.
    engine.StepFrames(14);  // frame 29
    EXPECT_LT(value, 1.0f);
    EXPECT_TRUE(completions.empty());

    engine.StepFrames(1);  // 30 frames of 1/60 s: exactly 0.5 s
    EXPECT_EQ(value, 1.0f);
    EXPECT_EQ(completions, std::vector<std::int64_t>{30});

    engine.StepFrames(30);
    EXPECT_EQ(completions, std::vector<std::int64_t>{30}) << "completion fires once";
    EXPECT_FALSE(Tween::IsTweening(panel));
    EXPECT_EQ(Tween::ActiveCount(), 0u);
    EXPECT_GT(engine.SecondsUntilNextFrame(), 0.0) << "nothing animates: the loop may sleep";
}

TEST_F(Tweens, TweenMadeDuringAFrameStartsCountingOnTheNext) {
    // A runner already stepping this frame must not step the new tween in it.
    Tween::Fade(other, Alpha(other), 1.0f, 10.0);
    Starter& starter = engine.world().Create("starter").AddComponent<Starter>();
    starter.panel = &panel;
    starter.onFrame = 5;

    // The tween is made within frame 5, so nothing is written by then. Frame 6 is its first, and
    // 1/60 s out of 0.5 s gives 1/30.
    engine.StepFrames(5);
    EXPECT_TRUE(Tween::IsTweening(panel));
    EXPECT_EQ(panel.writes, 0);
    engine.StepFrames(1);
    EXPECT_NEAR(panel.alpha(), 1.0f / 30.0f, 1e-6f);
}

TEST_F(Tweens, EasingShapesTheValueOfEveryKind) {
    // Halfway, OutQuad is at 0.75 and InQuad at 0.25, which puts the move at (25, -10).
    Tween::Fade(panel, Alpha(panel), 1.0f, 1.0).SetEase(Ease::OutQuad);
    Tween::Move(panel, Position(panel), Vec2{100.0f, -40.0f}, 1.0).SetEase(Ease::InQuad);
    // Without SetEase a tween is linear. It starts from what the panel holds: scale (1, 1) towards
    // (2, 3) is (1.5, 2) halfway, and opaque black is at alpha 0.5.
    Tween::Scale(other, MakeProperty(other, &Panel::scale, &Panel::SetScale), Vec2{2.0f, 3.0f},
                 1.0);
    Tween::Colour(other, MakeProperty(other, &Panel::color, &Panel::SetColor),
                  Color{1.0f, 0.5f, 0.0f, 0.0f}, 1.0);

    engine.StepSeconds(0.5);
    EXPECT_NEAR(panel.alpha(), 0.75f, 1e-5f);
    EXPECT_NEAR(panel.position().x, 25.0f, 1e-4f);
    EXPECT_NEAR(panel.position().y, -10.0f, 1e-4f);
    EXPECT_NEAR(other.scale().x, 1.5f, 1e-5f);
    EXPECT_NEAR(other.scale().y, 2.0f, 1e-5f);
    EXPECT_NEAR(other.color().r, 0.5f, 1e-5f);
    EXPECT_NEAR(other.color().g, 0.25f, 1e-5f);
    EXPECT_NEAR(other.color().a, 0.5f, 1e-5f);

    engine.StepSeconds(0.5);
    EXPECT_EQ(panel.position(), (Vec2{100.0f, -40.0f}));
    EXPECT_EQ(other.color(), (Color{1.0f, 0.5f, 0.0f, 0.0f}));
}

TEST_F(Tweens, DelayWaitsAndReadsTheStartValueWhenItEnds) {
    Tween::Fade(panel, Alpha(panel), 1.0f, 0.5).SetDelay(0.25).OnComplete(RecordCompletion());
    engine.StepFrames(10);
    EXPECT_EQ(panel.writes, 0) << "nothing is written during the delay";
    EXPECT_TRUE(Tween::IsTweening(panel)) << "a waiting tween counts as tweening";
    panel.SetAlpha(0.5f);  // changed by someone else before the tween begins

    // From the 0.5 set above, halfway to 1 is 0.75. A start value read at creation, 0, would give
    // 0.5 instead.
    engine.StepFrames(5 + 15);  // 0.25 s of delay, then 0.25 s of the tween
    EXPECT_NEAR(panel.alpha(), 0.75f, 1e-5f);
    engine.StepFrames(15);
    EXPECT_EQ(panel.alpha(), 1.0f);
    EXPECT_EQ(completions, std::vector<std::int64_t>{45});
}

TEST_F(Tweens, TimeScaleZeroStopsGameTimeTweensButNotRealTimeOnes) {
    Tween::Fade(panel, Alpha(panel), 1.0f, 1.0);
    Tween::Fade(other, Alpha(other), 1.0f, 1.0).SetRealTime();
    engine.StepSeconds(0.5);
    Time::SetTimeScale(0.0);
    // Both tweens are halfway when the clock stops. The real-time one finishes within this second;
    // the other keeps its remaining half and takes it up once the scale is 1 again.
    engine.StepSeconds(1.0);
    EXPECT_NEAR(panel.alpha(), 0.5f, 1e-5f);
    EXPECT_EQ(other.alpha(), 1.0f);
    EXPECT_FALSE(Tween::IsTweening(other));
    EXPECT_GT(engine.SecondsUntilNextFrame(), 0.0) << "a paused tween needs no frames";

    Time::SetTimeScale(1.0);
    engine.StepSeconds(0.5);
    EXPECT_EQ(panel.alpha(), 1.0f);
}

TEST_F(Tweens, CancelStopsEveryTweenOfItsTargetOnly) {
    Tween::Fade(panel, Alpha(panel), 1.0f, 1.0).OnComplete(RecordCompletion());
    Tween::Move(panel, Position(panel), Vec2{10.0f, 10.0f}, 1.0).OnComplete(RecordCompletion());
    Tween::Fade(other, Alpha(other), 1.0f, 1.0);
    engine.StepSeconds(0.5);

    // Cancel returns how many tweens it stopped. It matches by target, so the fade on `other` runs
    // on, and a second call for the panel finds none.
    EXPECT_EQ(Tween::Cancel(panel), 2);
    EXPECT_FALSE(Tween::IsTweening(panel));
    EXPECT_TRUE(Tween::IsTweening(other));
    const float alphaAtCancel = panel.alpha();
    engine.StepSeconds(1.0);
    EXPECT_EQ(panel.alpha(), alphaAtCancel) << "a cancelled tween writes nothing more";
    EXPECT_TRUE(completions.empty()) << "cancelling without completing raises nothing";
    EXPECT_EQ(other.alpha(), 1.0f);
    EXPECT_EQ(Tween::Cancel(panel), 0);
}

TEST_F(Tweens, CancelWithCompleteJumpsToTheEndAndCompletesOnce) {
    Tween::Fade(panel, Alpha(panel), 1.0f, 1.0).OnComplete(RecordCompletion());
    Tween::Move(panel, Position(panel), Vec2{10.0f, 20.0f}, 1.0).SetDelay(5.0);
    engine.StepFrames(3);
    // Completion runs inside this call, so frame 3 is recorded without another step. The move is
    // still in its delay and has no callback, which leaves one entry for two tweens.
    EXPECT_EQ(Tween::Cancel(panel, true), 2);
    EXPECT_EQ(panel.alpha(), 1.0f);
    EXPECT_EQ(panel.position(), (Vec2{10.0f, 20.0f})) << "a delayed tween completes too";
    EXPECT_EQ(completions, std::vector<std::int64_t>{3});
    engine.StepFrames(3);
    EXPECT_EQ(completions.size(), 1u);
}

TEST_F(Tweens, TwoTweensOnOneTargetBothRunToTheirEnds) {
    // The two write different properties, so neither disturbs the other; 0.25 s is frame 15 and
    // 0.5 s is frame 30.
    Tween::Fade(panel, Alpha(panel), 1.0f, 0.25).OnComplete(RecordCompletion());
    Tween::Move(panel, Position(panel), Vec2{3.0f, 4.0f}, 0.5).OnComplete(RecordCompletion());
    engine.StepSeconds(0.25);
    EXPECT_EQ(panel.alpha(), 1.0f);
    EXPECT_TRUE(Tween::IsTweening(panel)) << "the longer one goes on";
    engine.StepSeconds(0.25);
    EXPECT_EQ(panel.position(), (Vec2{3.0f, 4.0f}));
    EXPECT_EQ(completions, (std::vector<std::int64_t>{15, 30}));
}

TEST_F(Tweens, DestroyedTargetEndsItsTweensSilently) {
    Tween::Fade(panel, Alpha(panel), 1.0f, 1.0).OnComplete(RecordCompletion());
    engine::GameObject& object = engine.world().Create("card");
    Panel& card = object.AddComponent<Panel>();
    // Kept outside the card, whose own `writes` goes away with it.
    int cardWrites = 0;
    // Keyed on the object, writing into its component: gone together at the end of the frame.
    Tween::To<float>(
        object, [&] { return card.alpha(); },
        [&](float v) {
            ++cardWrites;
            card.SetAlpha(v);
        },
        1.0f, 1.0)
        .OnComplete(RecordCompletion());
    // Once the panel is destroyed its reference must not be used; a Ref can still be asked about
    // and then reports no tween.
    engine::Ref<Panel> panelRef = engine::MakeRef(&panel);
    EXPECT_TRUE(Tween::IsTweening(panelRef));

    engine.StepFrames(10);
    engine.world().Destroy(object);
    engine.world().Destroy(panel.gameObject());
    engine.StepFrames(1);  // the destroys happen at the end of this frame
    const int writesAtDestroy = cardWrites;
    // Two seconds, well past the 1 s both tweens would have taken, so a late write or completion
    // would show.
    engine.StepFrames(120);
    EXPECT_EQ(cardWrites, writesAtDestroy);
    EXPECT_TRUE(completions.empty());
    EXPECT_FALSE(Tween::IsTweening(panelRef));
    EXPECT_EQ(Tween::ActiveCount(), 0u);
}

TEST_F(Tweens, LoopsRestartOrYoyoAndCompleteAfterTheLast) {
    // The loop number counts runs of the full duration: two of 0.5 s end at frame 60, three at 1.5
    // s. At 0.75 s both tweens are halfway through their second run, which Yoyo plays back from 1
    // and Restart plays again from 0.
    Tween::Fade(panel, Alpha(panel), 1.0f, 0.5)
        .SetLoops(2, LoopType::Yoyo)
        .OnComplete(RecordCompletion());
    Tween::Fade(other, Alpha(other), 1.0f, 0.5).SetLoops(3, LoopType::Restart);
    engine.StepSeconds(0.75);
    EXPECT_NEAR(panel.alpha(), 0.5f, 1e-5f) << "on the way back";
    EXPECT_NEAR(other.alpha(), 0.5f, 1e-5f) << "second run from the start";
    engine.StepSeconds(0.25);
    EXPECT_EQ(panel.alpha(), 0.0f) << "an even yoyo ends where it began";
    EXPECT_EQ(completions, std::vector<std::int64_t>{60});
    engine.StepSeconds(0.5);
    EXPECT_EQ(other.alpha(), 1.0f);
    EXPECT_FALSE(Tween::IsTweening(other));
}

TEST_F(Tweens, CompletionMayChainANewTweenOnTheSameTarget) {
    // The new tween is added while the first is completing, in frame 15. It counts from frame 16,
    // starts from the 1 the panel then holds and ends 30 frames later, at 45.
    Tween::Fade(panel, Alpha(panel), 1.0f, 0.25).OnComplete([this] {
        Tween::Fade(panel, Alpha(panel), 0.0f, 0.5).OnComplete(RecordCompletion());
    });
    engine.StepSeconds(0.25);
    EXPECT_EQ(panel.alpha(), 1.0f);
    EXPECT_TRUE(Tween::IsTweening(panel));
    engine.StepSeconds(0.25);
    EXPECT_NEAR(panel.alpha(), 0.5f, 1e-5f);
    engine.StepSeconds(0.25);
    EXPECT_EQ(panel.alpha(), 0.0f);
    EXPECT_EQ(completions, std::vector<std::int64_t>{45});
}

TEST_F(Tweens, BadRequestsAreLoggedAndSafe) {
    engine::log::Capture log;
    engine::log::SetQuiet(true);
    // A refused request still returns a handle. It is inactive but accepts further calls, so
    // chained settings need no check in between.
    engine::TweenHandle dead = Tween::Fade(engine::TweenTarget{}, Alpha(panel), 1.0f, 1.0);
    EXPECT_FALSE(dead.IsActive());
    EXPECT_TRUE(log.Contains("target is unset or already destroyed"));
    dead.SetEase(Ease::OutBack).Kill(true);  // a handle without a tween does nothing

    // The empty braces are a getter with no function in it. There would be no start value to read,
    // so the tween is refused.
    EXPECT_FALSE(Tween::To<float>(
                     panel, {}, [](float) {}, 1.0f, 1.0)
                     .IsActive());
    EXPECT_TRUE(log.Contains("no getter"));

    // A negative duration is reported and ends at once with the end value.
    Tween::Fade(panel, Alpha(panel), 0.7f, -1.0).OnComplete(RecordCompletion());
    EXPECT_TRUE(log.Contains("duration must be 0 or more"));
    // The end value and the completion come with this first step, not inside the Fade call.
    engine.StepFrames(1);
    EXPECT_EQ(panel.alpha(), 0.7f);
    EXPECT_EQ(completions, std::vector<std::int64_t>{1});
    engine::log::SetQuiet(false);
}

namespace {

// The runner, or that there is none, is remembered between queries; a runner that comes or
// goes afterwards is still seen, in this world and in the next.
TEST_F(Tweens, QueriesSeeTheRunnerComeAndGo) {
    // These queries put "no runner" into the remembered answer, which the rest of the test depends
    // on.
    EXPECT_FALSE(Tween::IsTweening(panel));
    EXPECT_EQ(Tween::ActiveCount(), 0u);
    EXPECT_EQ(engine::TweenRunner::Find(), nullptr) << "asking made no runner";

    // Made by hand after a search found none: found all the same.
    engine::GameObject& host = engine.world().Create("host");
    engine::TweenRunner& byHand = host.AddComponent<engine::TweenRunner>();
    EXPECT_EQ(engine::TweenRunner::Find(), &byHand);
    // This fade uses the runner made by hand: once its host is destroyed none is left, so no
    // second one was made.
    Tween::Fade(panel, Alpha(panel), 1.0f, 0.5);
    EXPECT_TRUE(Tween::IsTweening(panel));

    engine.world().Destroy(host);
    // The destroy takes effect at the end of a frame, so the runner is gone after one step.
    engine.StepFrames(1);
    EXPECT_EQ(engine::TweenRunner::Find(), nullptr);
    EXPECT_FALSE(Tween::IsTweening(panel));

    {
        // While this second engine lives, the queries answer for its world. It begins without a
        // runner, and its first tween makes one.
        Engine next;
        Panel& there = next.world().Create("there").AddComponent<Panel>();
        EXPECT_FALSE(Tween::IsTweening(there));
        Tween::Fade(there, Alpha(there), 1.0f, 0.5);
        EXPECT_TRUE(Tween::IsTweening(there));
        EXPECT_NE(engine::TweenRunner::Find(), nullptr);
    }
    EXPECT_EQ(engine::TweenRunner::Find(), nullptr) << "the other world's runner is not ours";
}

}  // namespace
