/*
 * Checks how canvas groups combine along a chain of ancestors: alphas multiply, while the
 * interactable and raycast flags hold only where no group on the way clears them. One tree is
 * built and read through the Effective functions in a table. Its groups are then changed in place,
 * so the last checks build on the values set before them.
 */
#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/ui/CanvasGroup.h"

using engine::CanvasGroup;
using engine::GameObject;

// panel (alpha .5) > dialog (alpha .5, not interactable) > body > badge (.8, own chain)
//                                                        > hint (not blocking)
TEST(CanvasGroupTest, AlphaMultipliesDownAndFlagsAndUp) {
    engine::Engine engine;
    engine::World& world = engine.world();
    GameObject& panel = world.Create("panel");
    GameObject& dialog = world.Create("dialog", &panel);
    GameObject& body = world.Create("body", &dialog);
    GameObject& badge = world.Create("badge", &body);
    GameObject& hint = world.Create("hint", &body);
    GameObject& loose = world.Create("loose");

    auto& panelGroup = panel.AddComponent<CanvasGroup>();
    panelGroup.SetAlpha(0.5f);
    auto& dialogGroup = dialog.AddComponent<CanvasGroup>();
    dialogGroup.SetAlpha(0.5f);
    dialogGroup.SetInteractable(false);
    auto& badgeGroup = badge.AddComponent<CanvasGroup>();
    badgeGroup.SetAlpha(0.8f);
    // Cuts the chain at badge: its alpha stays 0.8 instead of 0.8 * 0.5 * 0.5 = 0.2, and the
    // interactable flag cleared on dialog does not reach it.
    badgeGroup.SetIgnoreParentGroups(true);
    hint.AddComponent<CanvasGroup>().SetBlocksRaycasts(false);

    struct Case {
        const GameObject* object;
        float alpha;
        bool interactable, blocks;
    };
    const Case cases[] = {
        {&loose, 1.0f, true, true},  {&panel, 0.5f, true, true}, {&dialog, 0.25f, false, true},
        {&body, 0.25f, false, true}, {&badge, 0.8f, true, true}, {&hint, 0.25f, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.object->name());
        EXPECT_FLOAT_EQ(engine::EffectiveAlpha(*c.object), c.alpha);
        EXPECT_EQ(engine::EffectiveInteractable(*c.object), c.interactable);
        EXPECT_EQ(engine::EffectiveBlocksRaycasts(*c.object), c.blocks);
    }

    // A disabled group counts as absent; alpha stays within 0..1.
    dialogGroup.SetEnabled(false);
    // Without dialog's factor, body gets panel's 0.5 alone.
    EXPECT_FLOAT_EQ(engine::EffectiveAlpha(body), 0.5f);
    EXPECT_TRUE(engine::EffectiveInteractable(body));
    panelGroup.SetAlpha(3.0f);
    EXPECT_FLOAT_EQ(panelGroup.alpha(), 1.0f);
    panelGroup.SetAlpha(-1.0f);
    // Panel's clamped 0 zeroes the product for hint, but not for badge, which ignores its parents.
    EXPECT_FLOAT_EQ(engine::EffectiveAlpha(hint), 0.0f);
    EXPECT_FLOAT_EQ(engine::EffectiveAlpha(badge), 0.8f);
}
