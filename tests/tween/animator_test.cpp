/*
 * Steps a real engine frame by frame and checks when an Animator changes state and what it writes
 * into a Panel. Three builders make small controllers; the fixture's Make puts an Animator with
 * one of them on a game object and binds setters, so track values land in the fixture's panel and
 * can be read back. Parameters set between steps take effect in the next step. A state entered
 * that way shows its start pose in the same step, so the tests count one entry frame before time
 * runs in the state, at 1/60 s a frame.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "engine/core/Engine.h"
#include "engine/platform/Log.h"
#include "engine/tween/Animator.h"
#include "tests/tween/Panel.h"

using engine::Animator;
using engine::AnimatorController;
using engine::AnimatorState;
using engine::AnimatorTrack;
using engine::AnimatorTransition;
using engine::Ease;
using engine::Engine;
using engine::Time;
using engine::Vec2;
using tween_test::Panel;
namespace property = engine::animator_property;

namespace {

// A dialog: "show" and "hide" triggers, back to "Idle" once "show" has played.
AnimatorController DialogStates() {
    // "show" and "hide" each name both a trigger and a state; OnTrigger takes the trigger first
    // and the target state second.
    AnimatorController c;
    c.AddTrigger("show").AddTrigger("hide");
    // A state is its name, length in seconds, whether it loops, its tracks and its ways out. Idle
    // has no OnExit, so its zero length does not end it.
    c.AddState({"Idle",
                0.0,
                false,
                {},
                {AnimatorTransition::OnTrigger("show", "show"),
                 AnimatorTransition::OnTrigger("hide", "hide")}});
    // OnExit waits for nothing but the end of the state: 0.3 s, or 18 frames.
    c.AddState({"show",
                0.3,
                false,
                {AnimatorTrack::Fade(0.0f, 1.0f),
                 AnimatorTrack::Scale({0.5f, 0.5f}, {1.0f, 1.0f}, Ease::OutBack)},
                {AnimatorTransition::OnExit("Idle")}});
    // With no way out, this state holds alpha 0 until something calls Play.
    c.AddState({"hide", 0.2, false, {AnimatorTrack::Fade(1.0f, 0.0f)}, {}});
    // Idle is also the first state added, which is where a controller without a defaultState
    // starts; ToastStates relies on that.
    c.defaultState = "Idle";
    return c;
}

// A toast: a bool "show" holds it on screen; clearing it plays the hide and returns to idle.
AnimatorController ToastStates() {
    AnimatorController c;
    c.AddBool("show");
    c.AddState({"Idle", 0.0, false, {}, {AnimatorTransition::OnBool("show", true, "show")}});
    // The fade ends at 0.25 s, but clearing the bool is the one transition out, so the last pose
    // stays while "show" is true.
    c.AddState({"show",
                0.25,
                false,
                {AnimatorTrack::Fade(0.0f, 1.0f)},
                {AnimatorTransition::OnBool("show", false, "hide")}});
    c.AddState({"hide",
                1.0,
                false,
                {AnimatorTrack::Fade(1.0f, 0.0f)},
                {AnimatorTransition::OnExit("Idle")}});
    return c;
}

// A screen fader: triggers from any state; "ScreenFader_Out" holds the dark screen.
AnimatorController FaderStates() {
    AnimatorController c;
    c.AddTrigger("fade_out").AddTrigger("fade_in");
    // As the first state added, this one plays on creation: alpha goes from 1 to 0 in 0.37 s, a
    // little over 22 frames.
    c.AddState({"ScreenFader_In", 0.37, false, {AnimatorTrack::Fade(1.0f, 0.0f)}, {}});
    c.AddState({"ScreenFader_Out", 0.37, false, {AnimatorTrack::Fade(0.0f, 1.0f)}, {}});
    // Applies whichever state is current, except that a transition into the current state is held
    // back unless its toSelf is set. A test reaches this entry as anyState[0], so it must stay
    // first.
    c.AddAnyStateTransition(AnimatorTransition::OnTrigger("fade_out", "ScreenFader_Out"));
    c.AddAnyStateTransition(AnimatorTransition::OnTrigger("fade_in", "ScreenFader_In"));
    return c;
}

// The members are built in this order because the engine's world makes the object and the object
// holds the panel. The log tests match the object's name, "dialog".
class Animators : public ::testing::Test {
  protected:
    Engine engine;
    engine::GameObject& object = engine.world().Create("dialog");
    Panel& panel = object.AddComponent<Panel>();

    // Adds the Animator to `on`, or to the fixture's object when `on` is null. The setters write
    // into the fixture's panel either way, and naming it as their owner ties them to its lifetime.
    Animator& Make(AnimatorController c, engine::GameObject* on = nullptr) {
        Animator& a = (on ? *on : object).AddComponent<Animator>(std::move(c));
        a.Bind<float>(property::kAlpha, panel, [this](float v) { panel.SetAlpha(v); });
        a.Bind<Vec2>(property::kScale, panel, [this](Vec2 v) { panel.SetScale(v); });
        a.Bind<Vec2>(property::kPosition, panel, [this](Vec2 v) { panel.SetPosition(v); });
        return a;
    }
};

}  // namespace

TEST_F(Animators, TriggerPlaysShowAndExitTimeReturnsToIdle) {
    Animator& anim = Make(DialogStates());
    EXPECT_TRUE(anim.GetCurrentStateInfo(0).IsName("Idle")) << "idle as soon as it exists";

    anim.SetTrigger("show");
    EXPECT_TRUE(anim.IsInState("Idle")) << "parameters act on the next frame step";
    // This step takes the transition and applies time 0 of the state; the 0.3 s begin to run with
    // the next one.
    engine.StepFrames(1);
    EXPECT_EQ(anim.GetCurrentStateName(), "show");
    EXPECT_FALSE(anim.IsTriggerSet("show")) << "the transition consumed its trigger";
    EXPECT_EQ(panel.alpha(), 0.0f);
    EXPECT_EQ(panel.scale(), (Vec2{0.5f, 0.5f}));

    engine.StepFrames(9);  // 9 of the 18 frames of 0.3 s
    EXPECT_NEAR(anim.normalizedTime(), 0.5f, 1e-5f);
    EXPECT_NEAR(panel.alpha(), 0.5f, 1e-5f);
    // Linear would give 0.75 here. OutBack is at about 1.088 halfway, so the scale is near 1.044.
    EXPECT_GT(panel.scale().x, 0.75f) << "out-back runs ahead of linear";
    EXPECT_EQ(engine.SecondsUntilNextFrame(), 0.0);

    // Seventeen frames into the state, one short of its length.
    engine.StepFrames(8);
    EXPECT_TRUE(anim.IsInState("show"));
    engine.StepFrames(1);  // 0.3 s in the state
    EXPECT_TRUE(anim.IsInState("Idle"));
    EXPECT_EQ(panel.alpha(), 1.0f) << "the end pose is applied exactly before leaving";
    EXPECT_EQ(panel.scale(), (Vec2{1.0f, 1.0f}));

    engine.StepFrames(30);
    EXPECT_TRUE(anim.IsInState("Idle")) << "a consumed trigger does not fire again";
    EXPECT_GT(engine.SecondsUntilNextFrame(), 0.0) << "an idle animator lets the loop sleep";
}

TEST_F(Animators, TriggerWaitsForAStateThatUsesItAndResetTriggerDropsIt) {
    Animator& anim = Make(DialogStates());
    anim.SetTrigger("show");
    engine.StepFrames(1);
    anim.SetTrigger("hide");  // "show" has no way out on "hide": it waits
    // Eighteen frames finish "show" and reach Idle, but the waiting trigger is not used in that
    // same step; it takes one more.
    engine.StepFrames(18);
    EXPECT_TRUE(anim.IsInState("Idle"));
    EXPECT_TRUE(anim.IsTriggerSet("hide"));
    engine.StepFrames(1);
    EXPECT_TRUE(anim.IsInState("hide"));

    anim.Play("Idle");
    // Set and reset with no step between, the trigger is gone before the animator acts on it.
    anim.SetTrigger("show");
    anim.ResetTrigger("show");
    engine.StepFrames(5);
    EXPECT_TRUE(anim.IsInState("Idle"));
}

TEST_F(Animators, BoolParameterHoldsAndSwitchesStates) {
    Animator& anim = Make(ToastStates());
    anim.SetBool("show", true);
    engine.StepFrames(1);
    EXPECT_TRUE(anim.IsInState("show"));
    // Two seconds is eight times the fade's length, so a state that left at its end would be
    // noticed.
    engine.StepSeconds(2.0);
    EXPECT_TRUE(anim.IsInState("show")) << "a bool persists: the toast stays";
    EXPECT_TRUE(anim.GetBool("show"));
    EXPECT_EQ(panel.alpha(), 1.0f);

    anim.SetBool("show", false);
    // This step enters "hide" at alpha 1; the half second after it gives 1 - 0.5 = 0.5.
    engine.StepFrames(1);
    EXPECT_TRUE(anim.IsInState("hide"));
    engine.StepSeconds(0.5);
    EXPECT_NEAR(panel.alpha(), 0.5f, 1e-5f);
    engine.StepSeconds(0.5);
    EXPECT_TRUE(anim.IsInState("Idle"));
    EXPECT_EQ(panel.alpha(), 0.0f);
    engine.StepFrames(10);
    EXPECT_TRUE(anim.IsInState("Idle")) << "show is false: no way back";
}

// "pulse" lasts 1 s and runs from creation, so a frame number divided by 60 is its normalised
// time, with no entry frame to add. At frame 39 that is 0.65: scale is 2 - 0.15 / 0.5 = 1.7, x is
// 100 * (1 - 0.35^2) = 87.75 and alpha is 0.2 + 0.6 * 0.15 / 0.25 = 0.56.
TEST_F(Animators, TracksFollowTheirKeysAtNormalisedTimes) {
    AnimatorController c;
    c.AddState(
        {"pulse",
         1.0,
         false,
         {AnimatorTrack::Vector(property::kScale,
                                {{0.0f, {1.0f, 1.0f}}, {0.5f, {2.0f, 2.0f}}, {1.0f, {1.0f, 1.0f}}}),
          AnimatorTrack::Move({0.0f, 0.0f}, {100.0f, 0.0f}, Ease::OutQuad),
          AnimatorTrack::Float(property::kAlpha, {{0.5f, 0.2f}, {0.75f, 0.8f}})},
         {}});
    c.AddState({"spin", 0.5, true, {AnimatorTrack::Fade(0.0f, 1.0f)}, {}});
    Animator& anim = Make(c);

    struct Point {
        int frames;  // since the state began
        float scale;
        float x;
        float alpha;
    };
    const Point points[] = {
        {15, 1.5f, 43.75f, 0.2f},   // 0.25: before the first alpha key, its value
        {30, 2.0f, 75.0f, 0.2f},    // 0.5: exactly on the middle scale key
        {39, 1.7f, 87.75f, 0.56f},  // 0.65: inside the alpha segment
        {60, 1.0f, 100.0f, 0.8f},   // 1.0: the last keys exactly
        {90, 1.0f, 100.0f, 0.8f},   // past the end: held
    };
    int stepped = 0;
    for (const Point& p : points) {
        // `frames` counts from the start of the state, so the step is the difference to the
        // previous point; the table must stay in rising order.
        engine.StepFrames(p.frames - stepped);
        stepped = p.frames;
        SCOPED_TRACE(p.frames);
        EXPECT_NEAR(panel.scale().x, p.scale, 1e-4f);
        EXPECT_NEAR(panel.position().x, p.x, 1e-3f);
        EXPECT_NEAR(panel.alpha(), p.alpha, 1e-5f);
    }
    EXPECT_NEAR(anim.normalizedTime(), 1.5f, 1e-5f) << "time goes on past a held end";
    // Taken half a second past the end, so the write of the end pose is already counted.
    const int writesAtEnd = panel.writes;
    engine.StepFrames(10);
    EXPECT_EQ(panel.writes, writesAtEnd) << "a held pose is not rewritten every frame";

    anim.Play("spin");
    // Play enters the state without an entry frame, so all 45 frames count: 0.75 s over 0.5 s is
    // 1.5.
    engine.StepFrames(30 + 15);  // one loop of 0.5 s and half of the next
    EXPECT_TRUE(anim.IsInState("spin"));
    EXPECT_NEAR(anim.normalizedTime(), 1.5f, 1e-5f);
    EXPECT_NEAR(panel.alpha(), 0.5f, 1e-5f) << "a looping state starts over";
}

// In frames, "a" lasts 30.6 and "b" 29.4. "a" ends within frame 31 and the 0.4 frame left over
// counts towards "b", which then ends at frame 60. If "b" began at zero instead, it would need 30
// more frames and end at 61.
TEST_F(Animators, ExitTimeCarriesLeftoverTimeIntoTheNextState) {
    AnimatorController c;
    c.AddState({"a", 0.51, false, {}, {AnimatorTransition::OnExit("b")}});
    c.AddState({"b", 0.49, false, {}, {AnimatorTransition::OnExit("c")}});
    c.AddState({"c", 0.0, false, {}, {}});
    Animator& anim = Make(c);
    engine.StepFrames(59);
    EXPECT_TRUE(anim.IsInState("b"));
    engine.StepFrames(1);
    EXPECT_TRUE(anim.IsInState("c")) << "0.51 s + 0.49 s is exactly 60 frames";
}

TEST_F(Animators, UnscaledAnimatorRunsWhileTheTimeScaleIsZero) {
    engine::GameObject& fader = engine.world().Create("fader");
    // This animator sits on its own object but writes into the fixture's panel; the scaled one
    // gets gamePanel, so the two do not overwrite each other.
    Animator& unscaled = Make(FaderStates(), &fader);
    unscaled.SetUnscaledTime(true);
    Panel& gamePanel = engine.world().Create("game").AddComponent<Panel>();
    Animator& scaled = engine.world().Create("game-anim").AddComponent<Animator>(FaderStates());
    scaled.Bind<float>(property::kAlpha, [&](float v) { gamePanel.SetAlpha(v); });
    // Half a second lets both opening fades finish before the clock stops, so both panels rest at
    // alpha 0.
    engine.StepFrames(30);

    Time::SetTimeScale(0.0);
    unscaled.SetTrigger("fade_out");
    scaled.SetTrigger("fade_out");
    // One frame enters the state and 29 follow, about 0.483 s of real time, enough for the 0.37 s
    // fade.
    engine.StepFrames(30);
    EXPECT_TRUE(unscaled.IsInState("ScreenFader_Out"));
    EXPECT_EQ(panel.alpha(), 1.0f) << "the fader went dark while the game is paused";
    EXPECT_TRUE(scaled.IsInState("ScreenFader_Out")) << "transitions still happen";
    EXPECT_EQ(gamePanel.alpha(), 0.0f) << "but game time does not move";
    // One animator holds its end pose and the other cannot move, so neither asks for a frame.
    EXPECT_GT(engine.SecondsUntilNextFrame(), 0.0);

    unscaled.SetTrigger("fade_out");  // already out: waits, as the state is current
    // Left set, it would be ready to fire once "ScreenFader_In" became current.
    unscaled.ResetTrigger("fade_out");
    unscaled.SetTrigger("fade_in");
    engine.StepFrames(1);
    EXPECT_TRUE(unscaled.IsInState("ScreenFader_In"));
}

TEST_F(Animators, AnyStateTransitionMayBeAllowedToRestartTheCurrentState) {
    AnimatorController c = FaderStates();
    // This is the "fade_out" entry. Without toSelf, the second trigger below would wait instead of
    // restarting the state.
    c.anyState[0].toSelf = true;
    Animator& anim = Make(c);
    anim.SetTrigger("fade_out");
    // One frame to enter and ten of running.
    engine.StepFrames(11);
    EXPECT_NEAR(anim.normalizedTime(), (10.0f / 60.0f) / 0.37f, 1e-5f);
    anim.SetTrigger("fade_out");
    engine.StepFrames(1);
    EXPECT_TRUE(anim.IsInState("ScreenFader_Out"));
    EXPECT_EQ(anim.normalizedTime(), 0.0f) << "restarted";
    EXPECT_FALSE(anim.IsTriggerSet("fade_out"));
}

TEST_F(Animators, UnknownNamesLogOneLineAndChangeNothing) {
    Animator& anim = Make(DialogStates());
    anim.SetTrigger("show");
    // One frame enters "show" and two pass in it, hence 2/18 further down; the 16 stepped later
    // complete its 18.
    engine.StepFrames(3);
    engine::log::SetQuiet(true);
    struct Case {
        std::function<void()> call;
        const char* fragment;
    };
    // The calls are stored and run inside the loop, so that each happens after its own Capture
    // exists and is counted alone. Capture still records while the log is quiet.
    const Case cases[] = {
        {[&] { anim.SetTrigger("shwo"); }, "SetTrigger('shwo'): no trigger"},
        {[&] { anim.ResetTrigger("nope"); }, "ResetTrigger('nope'): no trigger"},
        {[&] { anim.SetBool("show", true); }, "SetBool('show'): it is a trigger"},
        {[&] { EXPECT_FALSE(anim.GetBool("open")); }, "GetBool('open'): no bool parameter"},
        {[&] { anim.Play("Hidden"); }, "Play('Hidden'): no state"},
        {[&] { EXPECT_TRUE(anim.GetCurrentStateInfo(1).name.empty()); }, "only layer 0"},
    };
    for (const Case& c : cases) {
        engine::log::Capture log;
        c.call();
        SCOPED_TRACE(c.fragment);
        ASSERT_EQ(log.lines().size(), 1u);
        EXPECT_TRUE(log.Contains(c.fragment)) << log.lines()[0];
        EXPECT_TRUE(log.Contains("Animator on 'dialog'"));
    }
    engine::log::SetQuiet(false);
    EXPECT_TRUE(anim.IsInState("show"));
    EXPECT_NEAR(anim.normalizedTime(), 2.0f / 18.0f, 1e-5f);
    engine.StepFrames(16);
    EXPECT_TRUE(anim.IsInState("Idle"));
    engine.StepFrames(5);
    EXPECT_TRUE(anim.IsInState("Idle")) << "a misspelt trigger set nothing";
}

TEST_F(Animators, ReenablingReturnsToTheDefaultStateUnlessToldToKeepIt) {
    Animator& anim = Make(DialogStates());
    anim.SetTrigger("show");
    engine.StepFrames(5);
    object.SetActive(false);  // a dialog hidden half-way through its show
    engine.StepFrames(60);
    object.SetActive(true);
    // Checked before any step: the return to the default state does not wait for a frame.
    EXPECT_TRUE(anim.IsInState("Idle")) << "so a later Show finds it idle";
    anim.SetTrigger("show");
    engine.StepFrames(1);
    EXPECT_TRUE(anim.IsInState("show"));

    anim.SetKeepStateOnDisable(true);
    // "show" was entered in the step above, so these four frames give 4/18, which must survive the
    // object being switched off and on.
    engine.StepFrames(4);
    object.SetActive(false);
    object.SetActive(true);
    EXPECT_TRUE(anim.IsInState("show"));
    EXPECT_NEAR(anim.normalizedTime(), 4.0f / 18.0f, 1e-5f);
}

TEST_F(Animators, BrokenControllerPartsAreLoggedAndLeftOut) {
    // Has to exist before Make, as the five problems counted below are reported while the Animator
    // is being made.
    engine::log::Capture log;
    engine::log::SetQuiet(true);
    AnimatorController c = DialogStates();
    // The later duplicate is dropped and the first declaration kept, as the length of 0.3 rather
    // than 9 shows.
    c.AddState({"show", 9.0, false, {}, {}});
    // Index 0 is Idle and index 2 is "hide", in the order DialogStates adds them.
    c.states[0].transitions.push_back(AnimatorTransition::OnTrigger("show", "Nowhere"));
    c.states[0].transitions.push_back(AnimatorTransition::OnBool("show", true, "hide"));
    c.states[0].transitions.push_back(AnimatorTransition::OnTrigger("missing", "hide"));
    c.states[2].tracks.push_back(AnimatorTrack::Float("", {{0.0f, 1.0f}}));
    // Setters are bound after the Animator is made, so a track nothing is bound to is not among
    // the five; it is reported when its state plays.
    c.states[2].tracks.push_back(AnimatorTrack::Float("tint", {{0.0f, 1.0f}}));
    Animator& anim = Make(c);
    EXPECT_EQ(log.Count("Animator on 'dialog'"), 5u);
    EXPECT_TRUE(log.Contains("state 'show' is declared twice"));
    EXPECT_TRUE(log.Contains("unknown state 'Nowhere'"));
    EXPECT_TRUE(log.Contains("uses 'show' as a bool parameter but it is a trigger"));
    EXPECT_TRUE(log.Contains("unknown parameter 'missing'"));
    EXPECT_TRUE(log.Contains("without a property or keys"));
    ASSERT_NE(anim.FindState("show"), nullptr);
    EXPECT_DOUBLE_EQ(anim.FindState("show")->length, 0.3);

    anim.SetTrigger("hide");
    // Two frames, so the unbound track has a second chance to be reported and must not take it.
    engine.StepFrames(2);
    EXPECT_TRUE(anim.IsInState("hide")) << "what is left still works";
    EXPECT_EQ(log.Count("animates 'tint' but nothing is bound"), 1u) << "reported once";
    engine::log::SetQuiet(false);
}

TEST_F(Animators, SetterOfADestroyedOwnerIsSkipped) {
    engine::GameObject& other = engine.world().Create("label");
    Panel& label = other.AddComponent<Panel>();
    Animator& anim = object.AddComponent<Animator>(DialogStates());
    // Naming `label` as owner is what lets the animator skip this setter later. The scale setter
    // has no owner and writes to a panel that stays.
    anim.Bind<float>(property::kAlpha, label, [&](float v) { label.SetAlpha(v); });
    anim.Bind<Vec2>(property::kScale, [this](Vec2 v) { panel.SetScale(v); });
    anim.SetTrigger("show");
    engine.StepFrames(2);
    engine.world().Destroy(other);
    // The destroy takes effect at the end of this frame, so the write count is read after it.
    engine.StepFrames(1);
    const int before = panel.writes;
    // Still within the 18 frames of "show", so the scale track keeps changing and writing.
    engine.StepFrames(5);  // would write into the freed label if not skipped
    EXPECT_GT(panel.writes, before) << "the animator goes on with its other tracks";
}
