/*
 * Runs the dialog controller, its dialogs and the overlay behind them on an engine stepped frame
 * by frame. A test takes a copy from a template slot, shows it under a policy, steps frames, then
 * closes it by call, key or button. The checks read the controller's stack, its current dialog,
 * the overlay image and the counts of opened and closed events. What changes inside a call is
 * checked before stepping; animation states and the end of a destroy are checked after it. A hide
 * lasts 0.2 s, which is 12 frames, so waits of 15 or 20 frames outlast it.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/input/Input.h"
#include "engine/platform/Log.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Screen.h"
#include "engine/ui/UiBuild.h"
#include "shell/Dialog.h"
#include "shell/DialogController.h"
#include "shell/DialogOverlay.h"
#include "shell/DialogTemplates.h"
#include "tests/shell/PlainDialogs.h"

using engine::Engine;
using engine::GameObject;
using shell::Dialog;
using shell::DialogController;
using shell::DialogShow;
using shell::DialogType;
using shell::YesNoDialog;

namespace {

// The dialog canvas as a scene builds it: the scrim first, then the controller with YesNo
// and Ok templates. One frame runs so the overlay has subscribed.
class Dialogs : public ::testing::Test {
  protected:
    // Has to stay above world, which binds to it: members are initialised in the order they are
    // declared.
    Engine engine;
    engine::World& world = engine.world();
    GameObject* canvas = nullptr;
    shell::DialogOverlay* overlay = nullptr;
    DialogController* controller = nullptr;
    // Counts of the controller's two events. They are raised for the stack as a whole, not per
    // dialog: opened when a dialog appears on an empty stack, closed when the stack empties.
    // GoogleTest makes a new fixture per test, so both start at 0.
    int opened = 0;
    int closed = 0;

    // Screen, input and event system are set through static calls rather than through the engine
    // member, so they are put in a known state before the canvas is built and the first frame
    // runs.
    void SetUp() override {
        engine::Screen::SetCurrent({1080, 1920, 160.0f, {}});
        engine::Input::Reset();
        engine::EventSystem::Reset();
        canvas = &engine::ui::CreateCanvas(world, "DialogCanvas", 50);
        overlay = &shell::CreateDialogOverlay(*canvas);
        controller = &shell::CreateDialogController(*canvas);
        shell_testing::BuildPlainTemplates(*controller);
        controller->onDialogsOpened.Add([this] { ++opened; });
        controller->onDialogsClosed.Add([this] { ++closed; });
        engine.StepFrames(1);
    }
    void TearDown() override { engine::Input::Reset(); }

    bool OverlayOn() const { return overlay->overlay->enabled(); }

    // Copies the Ok template and shows the copy, so two calls give two separate dialogs of the
    // same type. The reference is good only until the dialog is destroyed; a test that steps past
    // that point keeps a Ref and asks that instead.
    Dialog& Open(DialogShow option = DialogShow::DONT_SHOW_IF_OTHERS_SHOWING) {
        Dialog* dialog = controller->GetDialog(DialogType::Ok);
        EXPECT_NE(dialog, nullptr);
        controller->ShowDialog(*dialog, option);
        return *dialog;
    }

    // Press and release go into separate frames, so the key is seen going down once and is up
    // again on return. The call costs two frames, well short of a 12-frame hide, so dialogs it
    // closes can still be read afterwards.
    void PressBack() {
        engine::Input::QueueKey(engine::KeyCode::Escape, true);
        engine.StepFrames(1);
        engine::Input::QueueKey(engine::KeyCode::Escape, false);
        engine.StepFrames(1);
    }

    // Destroy only marks the object until the frame ends, and a Ref turns empty after that.
    // Checking both lets a test see a refused copy as dead straight after the call that refused
    // it.
    static bool Alive(const engine::Ref<Dialog>& d) {
        return d && !d->gameObject().isPendingDestroy();
    }
};

}  // namespace

// The trigger is set inside Show, but the animator takes it up in the next frame, hence the single
// step before the state name is read. The later two copies call Show directly, so the controller
// and its policies play no part.
TEST_F(Dialogs, ShowPlaysTheShowTriggerOnlyFromIdleAndRaisesOpenedOnlyThen) {
    Dialog& dialog = Open();
    EXPECT_TRUE(dialog.IsShowing());
    EXPECT_TRUE(dialog.anim->IsTriggerSet(Dialog::kShowTrigger));
    EXPECT_TRUE(OverlayOn());
    EXPECT_EQ(opened, 1);
    engine.StepFrames(1);
    EXPECT_EQ(dialog.anim->GetCurrentStateName(), "show");

    // A copy whose animator is not at rest is activated but not marked as showing.
    Dialog* busy = controller->GetDialog(DialogType::Ok);
    int raised = 0;
    busy->onDialogOpened.Add([&](Dialog&) { ++raised; });
    busy->anim->Play("hide");
    busy->Show();
    EXPECT_TRUE(busy->gameObject().activeSelf());
    EXPECT_FALSE(busy->IsShowing());
    EXPECT_EQ(busy->info.name, "hide") << "IsIdle records the state it read";
    EXPECT_FALSE(busy->anim->IsTriggerSet(Dialog::kShowTrigger));
    EXPECT_EQ(raised, 0);

    Dialog* ready = controller->GetDialog(DialogType::Ok);
    // Adds 1 for the right dialog and 100 for another, so a final value of 1 proves both a single
    // raise and the correct argument.
    ready->onDialogOpened.Add([&](Dialog& d) { raised += &d == ready ? 1 : 100; });
    ready->Show();
    EXPECT_EQ(raised, 1);
}

// Dialog A is current; B is shown with each policy.
TEST_F(Dialogs, EachShowPolicyTreatsTheCurrentDialogAsDocumented) {
    // The state expected right after B is shown, before a frame runs. bShown also tells which
    // dialog is current: B when it was shown, otherwise still A.
    struct Case {
        DialogShow option;
        bool aActive, aShowing, bShown;
        std::size_t stack;
    };
    // The stack size alone does not tell what is visible. STACK keeps A in the list but inactive,
    // giving 2. REPLACE_CURRENT takes A out before B goes in, so 1 - 1 + 1 = 1 while A is still
    // active for its hide. SHOW_PREVIOUS makes B current although the list stays at 1.
    const Case cases[] = {
        {DialogShow::DONT_SHOW_IF_OTHERS_SHOWING, true, true, false, 1},
        {DialogShow::REPLACE_CURRENT, true, false, true, 1},  // A is playing its hide
        {DialogShow::STACK, false, false, true, 2},
        {DialogShow::SHOW_PREVIOUS, true, true, true, 1},  // B is not pushed
        {DialogShow::OVER_CURRENT, true, true, true, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.option));
        // The row before destroys its dialogs directly instead of closing them, so the stack and
        // the current dialog are emptied by hand. With an entry left over, the default policy in
        // Open could refuse A.
        controller->dialogs.clear();
        controller->current = {};
        Dialog& a = Open();
        engine.StepFrames(20);  // A is at rest again
        Dialog* bCopy = controller->GetDialog(DialogType::Ok);
        // Taken before the call because a refused copy is destroyed at the end of the frame. After
        // that only the Ref may be asked; bCopy would point at a dead object.
        engine::Ref<Dialog> b = engine::MakeRef(bCopy);
        controller->ShowDialog(*bCopy, c.option);

        EXPECT_EQ(a.gameObject().activeSelf(), c.aActive);
        EXPECT_EQ(a.IsShowing(), c.aShowing);
        EXPECT_EQ(Alive(b), c.bShown);
        EXPECT_EQ(controller->dialogs.size(), c.stack);
        EXPECT_EQ(controller->current.get(), c.bShown ? bCopy : &a);
        EXPECT_TRUE(OverlayOn());
        engine.StepFrames(1);
        EXPECT_EQ(b.get() != nullptr, c.bShown) << "a refused copy is gone after the frame";

        // Gives A's hide in the REPLACE_CURRENT row time to finish before the sweep. The templates
        // must survive the sweep, as the next row copies Ok from its slot again.
        engine.StepFrames(20);
        for (Dialog* d : world.FindObjectsOfType<Dialog>(true)) world.Destroy(d->gameObject());
        engine.StepFrames(1);
    }
}

// Close hands over inside the call: the dialog below becomes current, is activated and is shown
// again while the closed one is still playing its hide.
TEST_F(Dialogs, AStackedDialogComesBackWhenTheOneAboveClosesAndTheOverlayStaysOn) {
    Dialog& a = Open();
    engine.StepFrames(20);
    Dialog& b = Open(DialogShow::STACK);
    engine::Ref<Dialog> bRef = engine::MakeRef(&b);
    EXPECT_FALSE(a.gameObject().activeSelf());
    // B must be at rest before Close. A dialog closed during its show animation is destroyed at
    // once, and there would be no hide to wait for.
    engine.StepFrames(20);

    b.Close();
    EXPECT_EQ(controller->current.get(), &a);
    EXPECT_TRUE(a.gameObject().activeSelf());
    EXPECT_TRUE(a.IsShowing());
    EXPECT_EQ(controller->dialogs.size(), 1u);
    // The stack went from 2 to 1, not to 0, so the closed event is not due yet.
    EXPECT_EQ(closed, 0);
    engine.StepFrames(1);
    EXPECT_EQ(a.anim->GetCurrentStateName(), "show") << "A plays its show trigger again";
    EXPECT_TRUE(OverlayOn());
    engine.StepFrames(15);
    EXPECT_FALSE(bRef) << "B is destroyed once its hide has played";
    EXPECT_TRUE(OverlayOn());

    controller->CloseCurrentDialog();
    EXPECT_EQ(closed, 1);
    EXPECT_FALSE(OverlayOn());
    EXPECT_FALSE(controller->IsDialogShowing());
    EXPECT_TRUE(controller->dialogs.empty());
}

// A listener to the closed event must expect a new dialog right behind it: A leaves an empty
// stack, which raises closed, and B then counts as a first dialog, which takes opened from 1 to 2.
// The overlay has to end up on.
TEST_F(Dialogs, ReplaceClosesTheCurrentBeforeShowingTheNewOne) {
    Dialog& a = Open();
    engine::Ref<Dialog> aRef = engine::MakeRef(&a);
    engine.StepFrames(20);
    Dialog& b = Open(DialogShow::REPLACE_CURRENT);
    EXPECT_EQ(closed, 1) << "A was the only dialog: the stack emptied for a moment";
    EXPECT_EQ(opened, 2);
    EXPECT_TRUE(OverlayOn());
    EXPECT_EQ(controller->current.get(), &b);
    EXPECT_EQ(controller->dialogs.size(), 1u);
    engine.StepFrames(15);
    EXPECT_FALSE(aRef);
}

TEST_F(Dialogs, CloseDestroysAfterTheHideOrAtOnceAndRaisesClosedOnce) {
    // destroyedWhenRaised says whether the dialog is already marked for destruction when its
    // closed event arrives. It also decides whether the completion event has been raised by the
    // time Close returns.
    struct Case {
        const char* name;
        std::string hiding;
        bool destroyedWhenRaised;
    };
    const Case cases[] = {{"animated", "hide", false}, {"no hiding clip", "", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Dialog& d = Open();
        d.hidingAnimation = c.hiding;
        engine::Ref<Dialog> ref = engine::MakeRef(&d);
        engine.StepFrames(20);
        // Holds one entry per raise, so its size counts the raises and its value tells the state
        // at that moment: false with a hide to play, true without one.
        std::vector<bool> pendingAtRaise;
        int completed = 0;
        d.onDialogClosed.Add(
            [&](Dialog& x) { pendingAtRaise.push_back(x.gameObject().isPendingDestroy()); });
        d.onDialogCompleteClosed.Add([&] { ++completed; });
        d.Close();
        d.Close();
        ASSERT_EQ(pendingAtRaise.size(), 1u) << "the second Close does nothing";
        EXPECT_EQ(pendingAtRaise[0], c.destroyedWhenRaised);
        EXPECT_EQ(completed, c.destroyedWhenRaised ? 1 : 0);
        // One frame carries out a destroy that Close has already asked for. The animated dialog is
        // still alive here and needs the 12 frames that follow, 13 in total.
        engine.StepFrames(1);
        EXPECT_EQ(!ref, c.destroyedWhenRaised);
        engine.StepFrames(12);  // 0.2 s of hide
        EXPECT_FALSE(ref);
        EXPECT_EQ(completed, 1);
        EXPECT_FALSE(OverlayOn());
    }
}

// Without a state of rest to start from, Close skips the hide and asks for the destroy itself. The
// object can still be read here because the destroy waits for the end of the frame.
TEST_F(Dialogs, ClosingDuringTheShowAnimationDestroysAtOnce) {
    Dialog& d = Open();
    engine.StepFrames(2);  // in "show", not at rest
    d.Close();
    EXPECT_TRUE(d.gameObject().isPendingDestroy());
    EXPECT_FALSE(controller->IsDialogShowing());
}

// With OVER_CURRENT both dialogs count as showing, so a single press closes both. Closing one must
// not bring the other back from the stack, and the closed event comes once for the emptied stack,
// not once per dialog.
TEST_F(Dialogs, BackKeyClosesBothDialogsShownOverEachOtherAndTheOverlayGoesOff) {
    Dialog& a = Open();
    engine.StepFrames(20);
    Dialog& b = Open(DialogShow::OVER_CURRENT);
    engine::Ref<Dialog> aRef = engine::MakeRef(&a), bRef = engine::MakeRef(&b);
    engine.StepFrames(20);
    PressBack();
    EXPECT_FALSE(a.IsShowing());
    EXPECT_FALSE(b.IsShowing());
    EXPECT_FALSE(controller->IsDialogShowing());
    EXPECT_TRUE(controller->dialogs.empty()) << "no closed dialog stays to come back";
    EXPECT_EQ(closed, 1);
    EXPECT_FALSE(OverlayOn());
    engine.StepFrames(15);
    EXPECT_FALSE(aRef);
    EXPECT_FALSE(bRef);
}

// The switch belongs to the single copy, not to the controller. The dialog is at rest when the key
// is pressed, as in the test above, so only the switch can keep it open.
TEST_F(Dialogs, BackKeyIsIgnoredWhenEscapeIsOff) {
    Dialog& d = Open();
    d.enableEscape = false;
    engine.StepFrames(20);
    PressBack();
    EXPECT_TRUE(d.IsShowing());
    EXPECT_TRUE(controller->IsDialogShowing(DialogType::Ok));
}

TEST_F(Dialogs, YesNoSetsItsTextsAndEachButtonRunsItsListenerThenCloses) {
    for (const char* buttonName : {"ButtonDialogYes", "ButtonDialogNo"}) {
        SCOPED_TRACE(buttonName);
        // New for each round, so a call from the first button cannot count for the second. The
        // listeners hold it by reference, and the round ends with the dialog closed and its hide
        // played out.
        std::vector<std::string> calls;
        YesNoDialog* d = controller->ShowYesNoDialog(
            "Quit?", "Your progress is saved.", [&] { calls.push_back("yes"); },
            [&] { calls.push_back("no"); });
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->title->text(), "Quit?");
        EXPECT_EQ(d->message->text(), "Your progress is saved.");
        EXPECT_TRUE(controller->IsDialogShowing(DialogType::YesNo));
        EXPECT_FALSE(controller->IsDialogShowing(DialogType::Ok));
        engine.StepFrames(20);
        // The button is found by its path below the dialog, so the names Card, ButtonDialogYes and
        // ButtonDialogNo are part of what the template must provide.
        GameObject* button = d->gameObject().FindChild(std::string("Card/") + buttonName);
        ASSERT_NE(button, nullptr);
        button->GetComponent<engine::Button>()->Press();
        const std::string expected = std::string(buttonName) == "ButtonDialogYes" ? "yes" : "no";
        EXPECT_EQ(calls, std::vector<std::string>{expected});
        EXPECT_FALSE(d->IsShowing());
        EXPECT_FALSE(controller->IsDialogShowing());
        engine.StepFrames(15);
    }
}

// Both slots hold the same template, yet the controller tells the copies apart: a copy gets its
// type from the slot it was requested from.
TEST_F(Dialogs, TheDefaultPolicyDestroysTheNewCopyAndTypesComeFromTheTemplateSlot) {
    // The Ok template doubles as the pause dialog here.
    controller->baseDialogs[static_cast<int>(DialogType::Pause)] =
        controller->baseDialogs[static_cast<int>(DialogType::Ok)];
    controller->ShowOkDialog("About", "Ninefold");
    // Counted with the Ok dialog already open. The refused Pause copy adds one for a moment, and
    // the count must be back after the frame.
    const std::size_t before = world.FindObjectsOfType<Dialog>(true).size();
    controller->ShowDialog(DialogType::Pause);
    EXPECT_TRUE(controller->IsDialogShowing(DialogType::Ok));
    EXPECT_EQ(controller->dialogs.size(), 1u);
    engine.StepFrames(1);
    EXPECT_EQ(world.FindObjectsOfType<Dialog>(true).size(), before);

    controller->CloseDialog(DialogType::Pause);  // not the current type: nothing
    EXPECT_TRUE(controller->IsDialogShowing());
    controller->CloseDialog(DialogType::Ok);
    EXPECT_FALSE(controller->IsDialogShowing());
    engine.StepFrames(15);
    controller->ShowDialog(DialogType::Pause);
    EXPECT_TRUE(controller->IsDialogShowing(DialogType::Pause));
}

// Each lookup of an empty slot logs one line, Shop through GetDialog and Win through ShowDialog,
// which makes 2. A filled slot can fail too: a copy of the Ok template is not a YesNoDialog, so
// the call returns null and nothing opens.
TEST_F(Dialogs, MissingOrWrongTemplatesAreLoggedAndShowNothing) {
    engine::log::Capture log;
    EXPECT_EQ(controller->GetDialog(DialogType::Shop), nullptr);
    controller->ShowDialog(DialogType::Win, DialogShow::STACK);
    EXPECT_EQ(log.Count("no dialog template"), 2u);

    controller->baseDialogs[static_cast<int>(DialogType::YesNo)] =
        controller->baseDialogs[static_cast<int>(DialogType::Ok)];
    EXPECT_EQ(controller->ShowYesNoDialog("t", "m", {}, {}), nullptr);
    EXPECT_TRUE(log.Contains("not a yes/no dialog"));
    EXPECT_FALSE(controller->IsDialogShowing());
    EXPECT_FALSE(OverlayOn());
}

TEST_F(Dialogs, TheOverlayGoesOffWhenAScenePassesUnderIt) {
    // Needed before the load; otherwise the canvas would go with its scene and the last check
    // would read a destroyed overlay.
    world.DontDestroyOnLoad(*canvas);
    Open();
    ASSERT_TRUE(OverlayOn());
    world.LoadScene({"Next", [](engine::World&) {}});
    engine.StepFrames(1);
    EXPECT_FALSE(OverlayOn());
}

// SetUp has built the templates once, so this is the second build. The count would catch an extra
// template, and the pointer check a slot that was refilled.
TEST_F(Dialogs, TemplatesAreMadeOncePerWorld) {
    const std::size_t templates = world.FindObjectsOfType<Dialog>(true, true).size();
    const engine::Ref<Dialog> ok = controller->baseDialogs[static_cast<int>(DialogType::Ok)];
    shell_testing::BuildPlainTemplates(*controller);
    EXPECT_EQ(world.FindObjectsOfType<Dialog>(true, true).size(), templates);
    EXPECT_EQ(controller->baseDialogs[static_cast<int>(DialogType::Ok)].get(), ok.get());
}

// The look's builder gets an object and adds nothing to it. The slot must keep its earlier
// template, so a failed look does not cost the controller a working dialog.
TEST_F(Dialogs, ALookThatMakesNoDialogIsLoggedAndLeavesTheSlot) {
    const engine::Ref<Dialog> ok = controller->baseDialogs[static_cast<int>(DialogType::Ok)];
    engine::log::Capture log;
    shell::SetDialogTemplate(*controller, DialogType::Ok, {"Bare", [](GameObject&) {}});
    EXPECT_TRUE(log.Contains("the look 'Bare' made no dialog"));
    EXPECT_EQ(controller->baseDialogs[static_cast<int>(DialogType::Ok)].get(), ok.get());
}
