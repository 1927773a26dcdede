// The platform's dialogs as the player meets them: buttons in order that answer once, the back
// key and a tap outside the card, the rate dialog's store page, the busy indicator.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Engine.h"
#include "engine/input/Input.h"
#include "engine/platform/Log.h"
#include "engine/platform/Settings.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Label.h"
#include "engine/ui/Screen.h"
#include "engine/ui/UiBuild.h"
#include "sdk/native_dialogs/NativeDialog.h"
#include "sdk/native_dialogs/NativeDialogs.h"
#include "sdk/native_dialogs/NativeDialogsTestController.h"

namespace {

using engine::GameObject;
using engine::Input;
using engine::PointerEvent;
using sdk::native_dialogs::NativeDialog;
using sdk::native_dialogs::NativeDialogs;
using sdk::native_dialogs::NativePreloader;
using sdk::native_dialogs::NativeRateDialog;
using Controller = sdk::native_dialogs::NativeDialogsTestController;
namespace names = sdk::native_dialogs::names;

// Whether the back press of this frame was left for the game, read after every Update.
class BackProbe : public engine::Behaviour {
  public:
    // Gains one entry per frame in which Escape went down: false when something took the press,
    // true when it was still free.
    std::vector<bool> leftForTheGame;

  protected:
    // Frames without a new Escape press add nothing, so the release frame in Back() leaves no
    // entry and each Back() gives exactly one.
    void LateUpdate() override {
        if (Input::GetKeyDown(engine::KeyCode::Escape))
            leftForTheGame.push_back(Input::backPressed());
    }
};

// A 1080 × 1920 screen at scale 1: canvas units are pixels, y flipped.
class NativeDialogsTest : public ::testing::Test {
  protected:
    // Must stay above `world`: members initialise in declaration order, and the reference below
    // binds to this engine's world.
    engine::Engine engine;
    engine::World& world = engine.world();
    // Callbacks append here in the order they run. The tests compare the whole vector, so a
    // missing, repeated or misplaced answer fails alike.
    std::vector<std::string> calls;

    void SetUp() override {
        engine::Screen::SetCurrent({1080, 1920, 160.0f, {}});
        engine::EventSystem::Reset();
        // Without this pump the pointer events queued by Tap would not reach the canvas when
        // frames are stepped.
        engine.SetInputPump([this] { engine::EventSystem::Process(world); });
        GameObject& canvas = engine::ui::CreateCanvas(world, "NativeDialogCanvas", 80);
        sdk::native_dialogs::CreateNativeDialogs(canvas);
    }
    // Input and Settings are static and outlive the fixture, so a key or a setting left by one
    // test would otherwise reach the next.
    void TearDown() override {
        world.Clear();
        Input::Reset();
        engine::Settings::Reset();
    }

    // The text is captured by value and outlives the caller's argument. The callback also holds
    // `this`, so it is only good while the fixture lives.
    std::function<void()> Record(std::string what) {
        return [this, what] { calls.push_back(what); };
    }
    // Alert("Saved", 3) has buttons reading "Saved 0" to "Saved 2", which record "Saved button 0"
    // to "Saved button 2"; a dismissal records "Saved dismissed". The dialog comes back unshown,
    // so a test can still add to it before calling Show.
    NativeDialog Alert(const std::string& title, int buttons) {
        NativeDialog dialog(title,
                            "A message long enough to take two lines on the card, or three.");
        for (int k = 0; k < buttons; ++k)
            dialog.AddButton(title + " " + std::to_string(k),
                             Record(title + " button " + std::to_string(k)));
        dialog.SetDismissCallback(Record(title + " dismissed"));
        return dialog;
    }
    // `path` below the first object named `name`.
    GameObject& Child(const std::string& name, const std::string& path) {
        GameObject* parent = world.Find(name, true);
        GameObject* child = parent != nullptr ? parent->FindChild(path) : nullptr;
        EXPECT_NE(child, nullptr) << name << "/" << path;
        return *child;
    }
    // An object that does not exist counts as not shown, and so does one under an inactive parent.
    // The checks after closing therefore hold whether a dialog is destroyed or merely switched
    // off.
    bool Shown(const std::string& name) {
        const GameObject* o = world.Find(name);
        return o != nullptr && o->activeInHierarchy();
    }
    // The screen pixel at the centre of a named object.
    engine::Vec2 CentreOf(const std::string& name) {
        const engine::Rect r =
            world.Find(name)->GetComponent<engine::RectTransform>()->screenRect();
        return {r.x + r.width / 2, r.y + r.height / 2};
    }
    // Press and release go out in separate frames, as a finger's would, and both frames have run
    // by the time this returns.
    void Tap(engine::Vec2 at) {
        Input::QueuePointer({PointerEvent::Type::Down, at, 0});
        engine.StepFrames(1);
        Input::QueuePointer({PointerEvent::Type::Up, at, 0});
        engine.StepFrames(1);
    }
    // The release is part of the helper so that the next Back() is a fresh press and not a key
    // still held down.
    void Back() {
        Input::QueueKey(engine::KeyCode::Escape, true);
        engine.StepFrames(1);
        Input::QueueKey(engine::KeyCode::Escape, false);
        engine.StepFrames(1);
    }
};

TEST_F(NativeDialogsTest, ButtonsStandInOrderWithTheirTextsAndATapAnswersOnce) {
    engine::log::Capture log;
    NativeDialog dialog = Alert("Saved", 3);
    // Three buttons are the limit: the fourth is dropped with a log line when it is added, and the
    // dialog goes on with the first three.
    dialog.AddButton("Fourth", Record("fourth"));
    EXPECT_EQ(log.Count("\"Fourth\" is left out"), 1u);
    dialog.Show();
    engine.StepSeconds(0.3);  // faded in

    ASSERT_TRUE(Shown(names::kAlert));
    EXPECT_EQ(world.Find(names::kAlertTitle)->GetComponent<engine::Label>()->text(), "Saved");
    // A marker for "no button seen yet", far beyond the screen. The first button is compared with
    // 0 instead, and each later one must have a larger y than the one before, since y grows
    // downwards.
    float lastTop = 1e9f;
    for (int k = 0; k < 3; ++k) {
        const std::string name = "ButtonNativePopup" + std::to_string(k);
        ASSERT_TRUE(Shown(name)) << name;
        EXPECT_EQ(Child(name, "Label").GetComponent<engine::Label>()->text(),
                  "Saved " + std::to_string(k));
        const float top = CentreOf(name).y;
        EXPECT_LT(lastTop > 1e8f ? 0.0f : lastTop, top) << "stacked top to bottom in order";
        lastTop = top;
    }
    EXPECT_FALSE(Shown("ButtonNativePopup3"));

    // Read while the dialog is up, because the same point is tapped again once it has closed.
    const engine::Vec2 second = CentreOf("ButtonNativePopup1");
    Input::QueuePointer({PointerEvent::Type::Down, second, 0});
    engine.StepFrames(1);
    Input::QueuePointer({PointerEvent::Type::Up, second, 0});
    // The release queued above waits for the next frame, so this press of button 0 answers first.
    // When the tap on button 1 lands, the dialog has had its answer, and only "Saved button 0" is
    // recorded.
    EXPECT_TRUE(Controller::Press(0)) << "the other button, in the same frame";
    engine.StepFrames(1);
    EXPECT_EQ(calls, std::vector<std::string>{"Saved button 0"});
    EXPECT_FALSE(Shown(names::kAlert));
    // Neither the back key nor a tap where a button stood may add a dismissal or a second answer.
    Back();
    Tap(second);
    EXPECT_EQ(calls, std::vector<std::string>{"Saved button 0"})
        << "a closed dialog answers nothing";
    EXPECT_FALSE(Controller::Top().has_value());
}

TEST_F(NativeDialogsTest, TwoShortButtonsSitSideBySideInOrder) {
    NativeDialog dialog("Leave?", "");
    // Empty callbacks do here, because nothing is pressed and only the layout is read. Equal y
    // means one row, in contrast to the three stacked buttons of the test above.
    dialog.AddButton("Yup", {});
    dialog.AddButton("Nope", {});
    dialog.Show();
    const engine::Vec2 first = CentreOf("ButtonNativePopup0");
    const engine::Vec2 second = CentreOf("ButtonNativePopup1");
    EXPECT_FLOAT_EQ(first.y, second.y);
    EXPECT_LT(first.x, second.x);
}

TEST_F(NativeDialogsTest, TheBackKeyDismissesTheTopDialogOnlyAndIsTakenFromTheGame) {
    auto& probe = world.Create("Probe").AddComponent<BackProbe>();
    // The dialog shown last is the top one, so "Upper" must get the first back press although
    // "Lower" is open as well.
    Alert("Lower", 1).Show();
    Alert("Upper", 2).Show();
    ASSERT_EQ(Controller::Top()->title, "Upper");

    Back();
    EXPECT_EQ(calls, std::vector<std::string>{"Upper dismissed"});
    // One press closes one dialog: the open list goes from two to one, and the lower dialog keeps
    // its callback for the next press.
    ASSERT_EQ(Controller::Open().size(), 1u);
    EXPECT_EQ(Controller::Top()->title, "Lower");
    Back();
    EXPECT_EQ(calls, (std::vector<std::string>{"Upper dismissed", "Lower dismissed"}));
    Back();  // nothing up: the press is the game's
    // Three presses give three entries: the two that closed dialogs were taken, and the third
    // stayed free.
    EXPECT_EQ(probe.leftForTheGame, (std::vector<bool>{false, false, true}));
}

TEST_F(NativeDialogsTest, ATapOnTheVeilDismissesAndOneOnTheCardDoesNot) {
    Alert("Notice", 1).Show();
    engine.StepSeconds(0.3);
    // Both texts lie on the card, so these taps have to stop there and must not fall through to
    // the veil behind.
    Tap(CentreOf(names::kAlertTitle));
    Tap(CentreOf(names::kAlertMessage));
    EXPECT_TRUE(calls.empty());
    EXPECT_TRUE(Shown(names::kAlert));
    // With y counted from the top, 120 of 1920 is close to the upper edge, and 540 is the middle
    // of the width.
    Tap({540.0f, 120.0f});  // far above the card
    EXPECT_EQ(calls, std::vector<std::string>{"Notice dismissed"});
    EXPECT_FALSE(Shown(names::kAlert));
}

// Each answer runs its own callback only; rate first opens the store page.
TEST_F(NativeDialogsTest, TheRateDialogsAnswersAndItsRateButtonOpensTheStorePage) {
    engine::Settings::LoadJson({{"device", {{"browser_command", ""}}}});
    const std::string store = "https://store.example/store/apps/details?id=com.ninefold.sudoku";
    struct Case {
        const char* name;  // what is tapped; empty: the back key
        std::vector<std::string> calls;
        bool opensStore;
    };
    const Case cases[] = {
        {names::kRateButton, {"rate"}, true},
        {names::kDeclineButton, {"decline"}, false},
        {names::kRemindButton, {"remind"}, false},
        {"", {"dismiss"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Calls and log are fresh for each case, so the counts below belong to one answer and not
        // to the sum of the cases so far.
        calls.clear();
        engine::log::Capture log;
        // After title and message come the three button texts, the store address, and the
        // callbacks in the order rate, decline, remind, dismiss. Two swapped callbacks would show
        // up as the wrong word in `calls`.
        NativeRateDialog rate{
            "Rate us",      "Rate us please",  "Rate",           "Nope",           "Later", store,
            Record("rate"), Record("decline"), Record("remind"), Record("dismiss")};
        rate.Show();
        engine.StepSeconds(0.3);
        const auto shown = Controller::Top();
        ASSERT_TRUE(shown.has_value());
        EXPECT_EQ(shown->kind, NativeDialogs::Kind::Rate);
        EXPECT_EQ(shown->buttons, (std::vector<std::string>{"Rate", "Nope", "Later"}));
        if (*c.name != '\0') {
            Tap(CentreOf(c.name));
        } else {
            Back();
        }
        EXPECT_EQ(calls, c.calls);
        // Exactly one opening for the rate button and none for the other three ways out, the back
        // key included.
        EXPECT_EQ(log.Count("OpenURL: " + store), c.opensStore ? 1u : 0u);
        EXPECT_FALSE(Shown(names::kRate));
    }
}

TEST_F(NativeDialogsTest, TheBusyIndicatorSpinsTakesTapsAndTheBackKeyAndGoesOnRequest) {
    auto& probe = world.Create("Probe").AddComponent<BackProbe>();
    NativePreloader::Show("Title", "Message");
    ASSERT_TRUE(NativePreloader::IsShown());
    EXPECT_EQ(Controller::PreloaderTitle(), "Title");
    EXPECT_EQ(Controller::PreloaderMessage(), "Message");
    // The host counts as showing with the indicator alone, when no dialog is open.
    EXPECT_TRUE(NativeDialogs::instance()->IsShowing());

    // Takes the alpha of "Dot0" to "Dot11". Two snapshots that differ show the spinner moving
    // without tying the test to which dot is brightest at a given time.
    auto dots = [this] {
        std::vector<float> alphas;
        for (int k = 0; k < 12; ++k) {
            alphas.push_back(Child(names::kSpinner, "Dot" + std::to_string(k))
                                 .GetComponent<engine::Image>()
                                 ->color()
                                 .a);
        }
        return alphas;
    };
    const std::vector<float> before = dots();
    engine.StepSeconds(0.25);
    EXPECT_NE(dots(), before) << "the spinner turns";

    // The same point dismisses an alert in the veil test, but the indicator has to stay.
    Tap({540.0f, 120.0f});
    Back();
    EXPECT_TRUE(NativePreloader::IsShown()) << "neither a tap nor the back key ends it";
    // The back press ends nothing, yet it is still withheld from the game.
    EXPECT_EQ(probe.leftForTheGame, std::vector<bool>{false});

    NativePreloader::Hide();
    engine.StepFrames(1);
    EXPECT_FALSE(NativePreloader::IsShown());
    EXPECT_FALSE(Shown(names::kPreloader));
}

// Whichever came first, a dialog is above the indicator and takes the taps.
TEST_F(NativeDialogsTest, DialogsStandAboveTheBusyIndicatorWhicheverCameFirst) {
    Alert("Under", 1).Show();
    NativePreloader::Show("Title", "Message");
    Alert("Over", 1).Show();
    engine.StepSeconds(0.3);
    // One point serves for both alerts, because each has a single button and the same message and
    // so the same place for it.
    const engine::Vec2 button = CentreOf("ButtonNativePopup0");
    const GameObject* hit = engine::EventSystem::RaycastTop(world, button);
    ASSERT_NE(hit, nullptr);
    EXPECT_EQ(hit->name(), "ButtonNativePopup0");
    // Both dialogs name their button alike, so the raycasts cannot tell them apart. The recorded
    // calls below do, by showing that "Over" answered before "Under".
    Controller::Press(0);
    // A frame passes before the next raycast so that the answered dialog is out of the way.
    engine.StepFrames(1);
    hit = engine::EventSystem::RaycastTop(world, button);
    ASSERT_NE(hit, nullptr);
    EXPECT_EQ(hit->name(), "ButtonNativePopup0") << "the first dialog, still above";
    Controller::Press(0);
    EXPECT_EQ(calls, (std::vector<std::string>{"Over button 0", "Under button 0"}));
    engine.StepFrames(1);
    const GameObject* veil = engine::EventSystem::RaycastTop(world, button);
    ASSERT_NE(veil, nullptr);
    // The object hit is a child of the indicator, so its parent's name is the one compared.
    EXPECT_EQ(veil->parent()->name(), names::kPreloader) << "the dialogs gone, the veil takes taps";
}

TEST_F(NativeDialogsTest, ANewLookRepaintsTheDialogsThatAreUp) {
    Alert("Theme", 2).Show();
    sdk::native_dialogs::NativeDialogLook look;
    look.card = engine::Color::Hex(0x202020);
    look.accent = engine::Color::Hex(0x00AA88);
    look.cornerRadius = 30.0f;
    // Set after Show and checked without stepping a frame, so the open dialog must be repainted
    // within this call.
    NativeDialogs::SetLook(look);
    auto* card = Child(names::kAlert, "Card").GetComponent<engine::Image>();
    EXPECT_EQ(card->color(), look.card);
    EXPECT_EQ(card->cornerRadius(), 30.0f);
    EXPECT_EQ(world.Find("ButtonNativePopup0")->GetComponent<engine::Image>()->color(),
              look.accent);
    // The look is set through a static call and not on one dialog, so the default is put back for
    // the tests that follow.
    NativeDialogs::SetLook({});
}

TEST_F(NativeDialogsTest, WithoutAHostADialogIsLoggedAndCountsAsDismissed) {
    // The frame after Destroy lets the host go, so that instance() is null before anything is
    // shown.
    world.Destroy(NativeDialogs::instance()->gameObject());
    engine.StepFrames(1);
    ASSERT_EQ(NativeDialogs::instance(), nullptr);
    engine::log::Capture log;
    Alert("Lost", 1).Show();
    NativeRateDialog{"Rate",  "",
                     "Rate",  "No",
                     "Later", "https://store.example",
                     {},      {},
                     {},      Record("rate dismissed")}
        .Show();
    NativePreloader::Show("Title", "Message");
    // No frame has been stepped, so the dismiss callbacks ran inside Show itself, and a caller
    // waiting for an answer gets one even without a host.
    EXPECT_EQ(calls, (std::vector<std::string>{"Lost dismissed", "rate dismissed"}));
    // Alert, rate dialog and indicator log one line each. The indicator has no callback, which is
    // why `calls` holds two entries and not three.
    EXPECT_EQ(log.Count("no dialog host"), 3u);
    EXPECT_FALSE(NativePreloader::IsShown());
}

}  // namespace
