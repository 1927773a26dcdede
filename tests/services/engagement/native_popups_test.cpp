// The popup queue under the simulated clock (60 frames a second): one dialog at a time, the
// gap after each, the order asked, and what each answer runs.
#include <gtest/gtest.h>

#include <cmath>

#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Time.h"
#include "engine/platform/Log.h"
#include "engine/platform/Settings.h"
#include "engine/ui/Screen.h"
#include "engine/ui/UiBuild.h"
#include "sdk/native_dialogs/NativeDialogs.h"
#include "sdk/native_dialogs/NativeDialogsTestController.h"
#include "services/engagement/MobileNativePopupsController.h"

namespace {

using engine::Time;
using services::MobileNativePopupsController;
using Dialogs = sdk::native_dialogs::NativeDialogsTestController;

// Tests step one frame short of this count and expect nothing up, then step one more and expect
// the next dialog, so 18 must stay equal to the controller's gap at 60 frames a second.
constexpr int kGapFrames = 18;  // 0.3 s
constexpr const char* kStore = "http://127.0.0.1:9";

// GoogleTest builds a new fixture for each test, so every test starts with its own engine,
// controller and queue. Settings and the screen are process-wide and are set again each time.
class NativePopups : public ::testing::Test {
  protected:
    engine::Engine engine;
    MobileNativePopupsController* popups = nullptr;
    std::vector<std::string> calls;

    void SetUp() override {
        // The identifier and the store address are the two halves of the link that the rate
        // dialog's log line is compared with later on.
        engine::Settings::LoadJson({{"app", {{"identifier", "com.ninefold.sudoku"}}},
                                    {"device", {{"browser_command", ""}}},
                                    {"native_popups", {{"store_url", kStore}}}});
        engine::Screen::SetCurrent({1080, 1920, 160.0f, {}});
        sdk::native_dialogs::CreateNativeDialogs(
            engine::ui::CreateCanvas(engine.world(), "NativeDialogCanvas", 80));
        popups = MobileNativePopupsController::instance();
        // A fatal failure in SetUp keeps the test body from running, so the tests use the pointer
        // without checking it.
        ASSERT_NE(popups, nullptr);
    }
    // This runs while the engine member is still alive, so the world is emptied before the engine
    // goes. The settings outlive the fixture and would otherwise reach the next test.
    void TearDown() override {
        engine.world().Clear();
        engine::Settings::Reset();
    }

    // The text is copied into the callback but the fixture is held by pointer, so a recorded
    // callback must not run after the fixture is gone.
    std::function<void()> Record(std::string what) {
        return [this, what] { calls.push_back(what); };
    }
    void Message(const std::string& title) {
        popups->ShowMessage(title, "m", "Ok", Record(title + " ok"), Record(title + " dismissed"));
    }
    // The title of the dialog up, or "" when none is.
    std::string Up() {
        // An empty title would read the same as no dialog, so the titles used with this helper
        // have to be non-empty.
        const auto top = Dialogs::Top();
        return top ? top->title : "";
    }
};

TEST_F(NativePopups, TwoMessagesInOneFrameShowOneAfterTheOtherAGapAfterTheClose) {
    Message("First");
    Message("Second");
    // No frame has been stepped yet: an idle controller shows a request inside the call itself.
    // The dialog on screen is no longer in the queue, which is why the size is 1 and not 2.
    EXPECT_EQ(Up(), "First");
    EXPECT_EQ(popups->msgQueue.size(), 1u);
    EXPECT_TRUE(MobileNativePopupsController::isShowingNow());
    engine.StepSeconds(2.0);
    EXPECT_EQ(Up(), "First") << "the second waits for as long as the first is up";

    // The answer takes the dialog away at once, but the showing flag stays set through the gap, so
    // a request made now would still have to wait.
    ASSERT_TRUE(Dialogs::Press(0));
    EXPECT_EQ(Up(), "");
    EXPECT_TRUE(MobileNativePopupsController::isShowingNow()) << "hiding";
    // 17 frames show nothing and the 18th shows the second dialog, which fixes the gap from both
    // sides.
    engine.StepFrames(kGapFrames - 1);
    EXPECT_EQ(Up(), "");
    engine.StepFrames(1);
    EXPECT_EQ(Up(), "Second");
    EXPECT_TRUE(popups->msgQueue.empty());
}

TEST_F(NativePopups, ARequestShortlyAfterACloseWaitsAndShowsAGapAfterTheClose) {
    Message("First");
    engine.StepSeconds(1.0);
    ASSERT_TRUE(Dialogs::Dismiss());
    engine.StepFrames(12);  // 0.2 s
    Message("Late");
    EXPECT_EQ(Up(), "");
    EXPECT_EQ(popups->msgQueue.size(), 1u);
    // 12 frames have passed since the close, so 5 more make 17 and the next makes 18. Counting
    // from the request instead would bring the dialog up 12 frames later.
    engine.StepFrames(kGapFrames - 12 - 1);
    EXPECT_EQ(Up(), "");
    engine.StepFrames(1);
    EXPECT_EQ(Up(), "Late");
    engine.StepSeconds(1.0);
    ASSERT_TRUE(Dialogs::Dismiss());
    engine.StepSeconds(1.0);
    Message("Idle");
    EXPECT_EQ(Up(), "Idle") << "long after a close a request shows at once";
}

// The showing flag is anyone's to clear. A check made inside the gap waits what is left of
// it, not the time already passed plus a margin (0.35 s more for a gap 0.25 s old).
TEST_F(NativePopups, ACheckInsideTheGapWaitsOnlyWhatIsLeftOfIt) {
    for (const double passed : {0.0, 0.1, 0.25}) {
        SCOPED_TRACE(passed);
        // With the flag set, the message goes into the queue and is not shown. Clearing the flag
        // afterwards leaves it there until something checks the queue.
        MobileNativePopupsController::SetIsShowingNow(true);
        Message("Queued");
        MobileNativePopupsController::SetIsShowingNow(false);
        // This moves the recorded time back, so the check sees a gap that is already 0, 0.1 or
        // 0.25 s old.
        popups->timeShow = Time::time() - passed;
        popups->CheckQueue();
        // The three rounds leave 18, 12 and 3 frames. Rounding matters because 0.3 - 0.25 falls
        // just under 0.05 in binary, and truncating the product would give 2.
        const int left = static_cast<int>(std::lround((0.3 - passed) * 60.0));
        engine.StepFrames(left - 1);
        EXPECT_EQ(Up(), "");
        // Two frames rather than one leave a frame of slack for the rounding in the time set
        // above.
        engine.StepFrames(2);
        EXPECT_EQ(Up(), "Queued");
        ASSERT_TRUE(Dialogs::Press(0));
        // A full second outlasts the gap, so the next round starts with the controller idle.
        engine.StepSeconds(1.0);
    }
}

TEST_F(NativePopups, ARequestGoesBehindTheDialogsAlreadyWaiting) {
    MobileNativePopupsController::SetIsShowingNow(true);
    Message("Older");
    MobileNativePopupsController::SetIsShowingNow(false);  // cleared from outside
    engine.StepSeconds(1.0);
    // Nothing is up and the flag is clear, so a request that looked at the flag alone would show
    // itself ahead of the older one.
    Message("Newer");
    EXPECT_EQ(Up(), "Older");
    ASSERT_TRUE(Dialogs::Press(0));
    engine.StepFrames(kGapFrames);
    EXPECT_EQ(Up(), "Newer");
}

// Every sample, every answer: its log line, and the next dialog shows a gap after the close.
TEST_F(NativePopups, EverySampleAndEveryAnswerIncludingTheRateDialogsLetTheNextShow) {
    struct Sample {
        const char* title;
        const char* message;
        std::vector<std::string> buttons;
    };
    const Sample samples[] = {
        {"MessagePopup", "It's message", {"Ok"}},
        {"DialogPopup", "It's Dialog", {"Yup", "Nope"}},
        {"CustomPopup", "It's custom message", {"First", "Second", "Third"}},
        {"Rate us", "Rate us please", {"Rate", "Nope", "Later"}},
    };
    struct Answer {
        int sample;
        int button;  // -1: dismissed
        const char* logs;
    };
    const Answer answers[] = {
        {1, 0, "##MESSAGE OK"},
        {1, -1, "##MESSAGE DISMISS"},
        {2, 0, "##DIALOG YUP"},
        {2, 1, "##DIALOG NOPE"},
        {2, -1, "##MESSAGE DISMISS"},
        {3, 0, "##CUSTOM 1"},
        {3, 1, "##CUSTOM 2"},
        {3, 2, "##CUSTOM 3"},
        {3, -1, "##CUSTOM DISMISS"},
        {4, 0, "##RATE RATE"},
        {4, 1, "##RATE CANCELL"},
        {4, 2, "##RATE LATER"},
        {4, -1, "rate us dialog dismissed!"},
    };
    // All rows share one controller, so each round has to end with nothing showing and nothing
    // queued, or the next sample would wait instead of showing at once.
    for (const Answer& a : answers) {
        SCOPED_TRACE(std::string(a.logs));
        engine::log::Capture log;
        popups->Test(a.sample);
        Message("Next");
        // Samples are numbered from 1 in the call and from 0 in the array.
        const Sample& sample = samples[a.sample - 1];
        const auto top = Dialogs::Top();
        ASSERT_TRUE(top.has_value());
        EXPECT_EQ(top->title, sample.title);
        EXPECT_EQ(top->message, sample.message);
        EXPECT_EQ(top->buttons, sample.buttons);
        ASSERT_TRUE(a.button < 0 ? Dialogs::Dismiss() : Dialogs::Press(a.button));
        // The capture is new in each round, so a count of 1 also shows that the answer ran once.
        EXPECT_EQ(log.Count(a.logs), 1u);
        // The store page opens for the first button of the rate dialog alone; the other twelve
        // rows expect no such line.
        const bool rated = a.sample == 4 && a.button == 0;
        EXPECT_EQ(log.Count(std::string("OpenURL: ") + kStore +
                            "/store/apps/details?id=com.ninefold.sudoku"),
                  rated ? 1u : 0u);
        engine.StepFrames(kGapFrames);
        EXPECT_EQ(Up(), "Next");
        ASSERT_TRUE(Dialogs::Press(0));
        engine.StepFrames(kGapFrames);
    }
}

// Calling an empty std::function throws, so each kind of dialog has to test its callbacks before
// running them.
TEST_F(NativePopups, EmptyCallbacksAreSkippedAndTheQueueDrainsInOrder) {
    engine::log::Capture log;
    popups->ShowMessage("One", "", "Ok", {}, {});
    popups->ShowDialog("Two", "", "A", "B", {}, {}, {});
    popups->ShowCustom("Three", "", {{"A", {}}, {"B", {}}}, {});
    popups->ShowRate("Four", "", "Rate", "No", "Later", {}, {}, {});
    popups->ShowRate("Five", "", "Rate", "No", "Later", {}, {}, {});
    // Presses and dismissals alternate, so "Two" and "Four" are dismissed and the rest take their
    // first button.
    const bool dismiss[] = {false, true, false, true, false};
    const char* titles[] = {"One", "Two", "Three", "Four", "Five"};
    for (int k = 0; k < 5; ++k) {
        SCOPED_TRACE(titles[k]);
        EXPECT_EQ(Up(), titles[k]);
        ASSERT_TRUE(dismiss[k] ? Dialogs::Dismiss() : Dialogs::Press(0));
        engine.StepFrames(kGapFrames);
    }
    EXPECT_EQ(Up(), "");
    EXPECT_TRUE(popups->msgQueue.empty());
    EXPECT_FALSE(MobileNativePopupsController::isShowingNow());
    // "Four" is the one rate dialog dismissed here, and it logs the line even without a callback.
    // "Five" is pressed and adds none.
    EXPECT_EQ(log.Count("rate us dialog dismissed!"), 1u);
}

// The caller's callback runs first, with the dialog gone and the hide still to come.
TEST_F(NativePopups, TheCallersCallbackRunsBeforeTheHide) {
    for (const bool dismiss : {false, true}) {
        SCOPED_TRACE(dismiss);
        const double shownAt = Time::time();
        // Both starting values would fail the checks below, so a callback that did not run cannot
        // pass unnoticed.
        double timeShowInCallback = -1.0;
        bool upInCallback = true;
        auto probe = [&] {
            timeShowInCallback = popups->timeShow;
            upInCallback = Dialogs::Top().has_value();
        };
        popups->ShowMessage("Order", "", "Ok", probe, probe);
        // The second in between makes the time of showing differ from the time of closing. The
        // controller stamps timeShow at both moments, and the callback must still see the first
        // stamp.
        engine.StepSeconds(1.0);
        const double closedAt = Time::time();
        ASSERT_TRUE(dismiss ? Dialogs::Dismiss() : Dialogs::Press(0));
        EXPECT_EQ(timeShowInCallback, shownAt);
        EXPECT_FALSE(upInCallback);
        EXPECT_EQ(popups->timeShow, closedAt);
        // The gap has to be over before the second round, or its dialog would show later than the
        // shownAt taken there.
        engine.StepSeconds(1.0);
    }
}

TEST_F(NativePopups, TheStorePageIsTheDetailsAddressOfThisApp) {
    struct Case {
        const char* store;
        const char* identifier;
        const char* link;
    };
    // A slash at the end of the store address is not doubled, and in the identifier "&", "=", "#"
    // and the space become %26, %3D, %23 and %20 while the dot stays.
    const Case cases[] = {
        {"https://store.example", "com.ninefold.sudoku",
         "https://store.example/store/apps/details?id=com.ninefold.sudoku"},
        {"https://store.example/", "com.ninefold.sudoku",
         "https://store.example/store/apps/details?id=com.ninefold.sudoku"},
        // An identifier cannot add query keys or cut the address.
        {"https://store.example", "a.b&c=d#e f",
         "https://store.example/store/apps/details?id=a.b%26c%3Dd%23e%20f"},
    };
    for (const Case& c : cases) {
        engine::Settings::LoadJson(
            {{"app", {{"identifier", c.identifier}}}, {"native_popups", {{"store_url", c.store}}}});
        EXPECT_EQ(MobileNativePopupsController::appLink(), c.link);
    }
    // Loading replaces the earlier settings, so with an empty object both the store and the
    // identifier come from built-in defaults.
    engine::Settings::LoadJson(nlohmann::json::object());
    EXPECT_EQ(MobileNativePopupsController::appLink(),
              "https://play.google.com/store/apps/details?id=com.ninefold.sudoku");
}

TEST_F(NativePopups, ShowWithThePreloaderHidesItThreeSecondsLater) {
    sdk::native_dialogs::NativeDialog dialog("Loaded", "");
    dialog.AddButton("Ok", {});
    popups->_Show(std::move(dialog));
    EXPECT_TRUE(Dialogs::PreloaderShown());
    // These texts are the controller's own and not those of the dialog passed in.
    EXPECT_EQ(Dialogs::PreloaderTitle(), "Title");
    EXPECT_EQ(Dialogs::PreloaderMessage(), "Message");
    EXPECT_EQ(Up(), "Loaded");
    // 2.9 s and then 3.05 s lie on either side of the three seconds. The dialog itself stays up
    // when the preloader goes.
    engine.StepSeconds(2.9);
    EXPECT_TRUE(Dialogs::PreloaderShown());
    engine.StepSeconds(0.15);
    EXPECT_FALSE(Dialogs::PreloaderShown());
    EXPECT_EQ(Up(), "Loaded");

    popups->PreloaderShow();
    EXPECT_TRUE(Dialogs::PreloaderShown());
    popups->PreloaderHide();
    EXPECT_FALSE(Dialogs::PreloaderShown());
}

// A controller destroyed with a dialog up leaves no flag behind that holds its successor back.
TEST_F(NativePopups, ANewControllerIsNotHeldBackByOneDestroyedWhileShowing) {
    Message("Orphan");
    // The popups pointer dangles once the object is gone, so the rest of the test goes through the
    // new controller.
    engine.world().Destroy(popups->gameObject());
    engine.StepFrames(2);  // gone, and a frame on: a new one may be made
    // The dialog outlives its controller and can still be closed, so its answer must not depend on
    // the destroyed object.
    ASSERT_TRUE(Dialogs::Dismiss());
    MobileNativePopupsController* next = MobileNativePopupsController::instance();
    ASSERT_NE(next, nullptr);
    next->ShowMessage("Fresh", "", "Ok", {}, {});
    // No frame is stepped after the dismissal, so neither the old flag nor the old gap may delay
    // this dialog.
    EXPECT_EQ(Up(), "Fresh");
}

}  // namespace
