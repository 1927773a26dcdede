// The store's review service as the app meets it: the information for one launch, the card
// with its stars and two buttons tapped like a player would, the back key and a tap beside the
// card, one card at a time, and a launch with no card host.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/core/Engine.h"
#include "engine/input/Input.h"
#include "engine/platform/Log.h"
#include "engine/ui/Button.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Label.h"
#include "engine/ui/Screen.h"
#include "engine/ui/UiBuild.h"
#include "sdk/inapp_review/ReviewCard.h"
#include "sdk/inapp_review/ReviewManager.h"
#include "sdk/inapp_review/TestController.h"

namespace {

using engine::GameObject;
using engine::Input;
using engine::PointerEvent;
using sdk::inapp_review::ReviewErrorCode;
using sdk::inapp_review::ReviewManager;
using Controller = sdk::inapp_review::TestController;
namespace names = sdk::inapp_review::names;

// A 1080 × 1920 screen at scale 1: canvas units are pixels, y flipped.
class InAppReview : public ::testing::Test {
  protected:
    // Declared before world, because members are initialised in declaration order and world binds
    // to the World this engine owns.
    engine::Engine engine;
    engine::World& world = engine.world();
    ReviewManager manager;

    void SetUp() override {
        engine::log::SetQuiet(true);
        Controller::Reset();
        // A request is therefore still open straight after the call and answered within the 0.25 s
        // that Info() steps.
        Controller::SetLatency(0.2);
        engine::Screen::SetCurrent({1080, 1920, 160.0f, {}});
        engine::EventSystem::Reset();
        // Tap() only queues pointer events; this pump runs the event system over the world as the
        // engine steps its frames.
        engine.SetInputPump([this] { engine::EventSystem::Process(world); });
        sdk::inapp_review::CreateReviewCardHost(
            engine::ui::CreateCanvas(world, "ReviewCanvas", 90));
        engine.StepFrames(1);
    }
    void TearDown() override {
        world.Clear();
        Input::Reset();
        Controller::Reset();
        engine::log::SetQuiet(false);
    }

    // A request answered: its information.
    sdk::inapp_review::ReviewInfo Info() {
        auto request = manager.RequestReviewFlow();
        EXPECT_FALSE(request->isDone()) << "the service takes its time";
        engine.StepSeconds(0.25);
        EXPECT_TRUE(request->isSuccessful());
        // The expectations above don't stop the test, so a request without a result yields an
        // empty ReviewInfo here instead of reading an empty optional.
        return request->result().value_or(sdk::inapp_review::ReviewInfo{});
    }
    // False both for an object that does not exist and for one that is inactive itself or through
    // a parent.
    bool Shown(const std::string& name) {
        const GameObject* o = world.Find(name);
        return o != nullptr && o->activeInHierarchy();
    }
    // The object must exist and carry a RectTransform, so the tests assert that the card is shown
    // before they tap.
    engine::Vec2 CentreOf(const std::string& name) {
        const engine::Rect r =
            world.Find(name)->GetComponent<engine::RectTransform>()->screenRect();
        return {r.x + r.width / 2, r.y + r.height / 2};
    }
    // Down and up go into separate frames, so the press is handled before its release and the tap
    // is complete on return.
    void Tap(engine::Vec2 at) {
        Input::QueuePointer({PointerEvent::Type::Down, at, 0});
        engine.StepFrames(1);
        Input::QueuePointer({PointerEvent::Type::Up, at, 0});
        engine.StepFrames(1);
    }
    void Tap(const std::string& name) { Tap(CentreOf(name)); }
    std::string Text(const std::string& name) {
        return world.Find(name)->GetComponentInChildren<engine::Label>()->text();
    }
};

TEST_F(InAppReview, SubmitWaitsForAStarAndTheLaunchEndsWhenTheCardCloses) {
    auto launch = manager.LaunchReviewFlow(Info());
    engine.StepSeconds(0.3);  // faded in
    ASSERT_TRUE(Shown(names::kCard));
    EXPECT_FALSE(launch->isDone());
    EXPECT_EQ(Text(names::kSubmit), "Submit");
    EXPECT_EQ(Text(names::kNotNow), "Not now");
    EXPECT_EQ(Text(names::kStarsCaption), "Tap a star to rate");

    Tap(names::kSubmit);
    EXPECT_TRUE(Shown(names::kCard)) << "nothing to submit yet";
    Tap(std::string(names::kStarPrefix) + "5");
    // The later star replaces the earlier one: 5 and then 3 leaves a rating of 3, with the caption
    // that goes with it.
    Tap(std::string(names::kStarPrefix) + "3");
    EXPECT_EQ(Text(names::kStarsCaption), "It's OK");
    EXPECT_EQ(sdk::inapp_review::ReviewCardHost::instance()->rating(), 3);
    Tap(names::kSubmit);
    // No further time is stepped, so the card must be gone within the two frames of the tap,
    // unlike its fade in.
    EXPECT_FALSE(Shown(names::kCard));
    EXPECT_TRUE(launch->isSuccessful());
    EXPECT_EQ(Controller::LastRating(), 3);
}

TEST_F(InAppReview, NotNowTheBackKeyAndATapBesideTheCardCloseItUnratedAsASuccess) {
    for (int way = 0; way < 3; ++way) {
        SCOPED_TRACE(way);
        // Information opens one review, so each round asks for its own.
        auto launch = manager.LaunchReviewFlow(Info());
        engine.StepSeconds(0.3);
        ASSERT_TRUE(Shown(names::kCard));
        if (way == 0) Tap(names::kNotNow);
        if (way == 1) {
            Input::QueueKey(engine::KeyCode::Escape, true);
            engine.StepFrames(1);
            // Releasing the key in its own frame leaves it up before the next round.
            Input::QueueKey(engine::KeyCode::Escape, false);
            engine.StepFrames(1);
        }
        // Centred across the 1080 pixels but 60 pixels from an end of the 1920, which is outside
        // the card.
        if (way == 2) Tap(engine::Vec2{540.0f, 60.0f});
        EXPECT_FALSE(Shown(names::kCard));
        EXPECT_TRUE(launch->isSuccessful()) << "the app never learns what the player chose";
    }
    EXPECT_EQ(Controller::LastRating(), 0);
}

TEST_F(InAppReview, InformationOpensOneReviewAndOneCardShowsAtATime) {
    const auto info = Info();
    auto first = manager.LaunchReviewFlow(info);
    auto again = manager.LaunchReviewFlow(info);
    // The first launch used the information up, so the same object is refused even though its card
    // is still open.
    EXPECT_EQ(again->error(), ReviewErrorCode::InvalidInfo);
    auto second = manager.LaunchReviewFlow(Info());
    EXPECT_TRUE(second->isSuccessful()) << "a second launch while one is up shows nothing";
    EXPECT_EQ(world.Find("ReviewCanvas")->childCount(), 1u) << "one card";
    EXPECT_FALSE(first->isDone());

    Controller::FailNextRequest(ReviewErrorCode::RequestFailed);
    // Called directly because Info() expects success; the scripted error arrives after the usual
    // latency and brings no result.
    auto failed = manager.RequestReviewFlow();
    engine.StepSeconds(0.25);
    EXPECT_EQ(failed->error(), ReviewErrorCode::RequestFailed);
    EXPECT_FALSE(failed->result().has_value());
}

TEST_F(InAppReview, WithoutACardHostTheLaunchFails) {
    // Removes the canvas with the host that SetUp made. The request in Info() still succeeds
    // without it; the launch fails at once.
    world.Clear();
    engine.StepFrames(1);
    auto launch = manager.LaunchReviewFlow(Info());
    EXPECT_TRUE(launch->isDone());
    EXPECT_EQ(launch->error(), ReviewErrorCode::LaunchFailed);
}

}  // namespace
