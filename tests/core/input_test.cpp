/*
 * Feeds key and pointer events into Input's static queues and steps an engine to see what each
 * frame makes of them. Queued events become visible when StepFrames runs; the next step clears
 * down, up and pointer events, while a held key persists until its release is processed.
 */
#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/input/Input.h"

using engine::Input;
using engine::KeyCode;

TEST(Input, KeyTransitionsLastOneFrameAndHeldStaysUntilRelease) {
    engine::Engine engine;
    Input::QueueKey(KeyCode::Escape, true);
    EXPECT_FALSE(Input::GetKeyDown(KeyCode::Escape)) << "queued keys wait for the next frame";
    engine.StepFrames(1);
    EXPECT_TRUE(Input::GetKeyDown(KeyCode::Escape));
    // Escape also serves as the back button, so the same transition shows up in backPressed.
    EXPECT_TRUE(Input::backPressed());
    EXPECT_TRUE(Input::GetKey(KeyCode::Escape));
    engine.StepFrames(1);
    EXPECT_FALSE(Input::GetKeyDown(KeyCode::Escape));
    EXPECT_TRUE(Input::GetKey(KeyCode::Escape));
    Input::QueueKey(KeyCode::Escape, false);
    engine.StepFrames(1);
    EXPECT_TRUE(Input::GetKeyUp(KeyCode::Escape));
    EXPECT_FALSE(Input::GetKey(KeyCode::Escape));

    // A tap of a key between two frames still reads as pressed and released in one frame.
    Input::QueueKey(KeyCode::Digit5, true);
    Input::QueueKey(KeyCode::Digit5, false);
    engine.StepFrames(1);
    EXPECT_TRUE(Input::GetKeyDown(KeyCode::Digit5));
    EXPECT_TRUE(Input::GetKeyUp(KeyCode::Digit5));
    // The release came last, so the key is not held although both transitions read true.
    EXPECT_FALSE(Input::GetKey(KeyCode::Digit5));
}

TEST(Input, PointerEventsBelongToOneFrame) {
    engine::Engine engine;
    Input::QueuePointer({engine::PointerEvent::Type::Down, {10, 20}, 0});
    Input::QueuePointer({engine::PointerEvent::Type::Up, {12, 22}, 0});
    engine.StepFrames(1);
    ASSERT_EQ(Input::pointerEvents().size(), 2u);
    // Two events in one frame are both kept, but the position is that of the later one.
    EXPECT_EQ(Input::pointerPosition(), (engine::Vec2{12, 22}));
    engine.StepFrames(1);
    EXPECT_TRUE(Input::pointerEvents().empty());
}

TEST(Input, KeyNames) {
    EXPECT_EQ(Input::KeyFromName("escape"), KeyCode::Escape);
    EXPECT_EQ(Input::KeyFromName("7"), KeyCode::Digit7);
    EXPECT_EQ(Input::KeyFromName("n"), KeyCode::N);
    // A name that matches no key gives None.
    EXPECT_EQ(Input::KeyFromName("warp"), KeyCode::None);
}
