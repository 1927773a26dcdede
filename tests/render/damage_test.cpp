/*
 * Checks how the area to repaint is found between two frames. Command rects are snapped to whole
 * pixels, two draw lists are compared to get the rects that differ, and those are merged into a
 * short list. The helpers run these steps in that order, so the diff tests see the merged result.
 */
#include <gtest/gtest.h>

#include "engine/render/Damage.h"

namespace engine {
namespace {

DrawCommand Box(float x, float y, float w, float h, Color color = colors::kBlack) {
    DrawCommand c;
    c.shape.rect = {x, y, w, h};
    c.shape.color = color;
    return c;
}

// One rect per command in the same order, so entry i belongs to command i.
std::vector<PixelRect> BoundsOf(const std::vector<DrawCommand>& commands) {
    std::vector<PixelRect> out;
    for (const DrawCommand& c : commands) out.push_back(SnapRect(c.shape.rect));
    return out;
}

std::vector<PixelRect> Diff(const std::vector<DrawCommand>& a, const std::vector<DrawCommand>& b) {
    return MergeDamage(DiffDrawLists(a, BoundsOf(a), b, BoundsOf(b)), 8);
}

TEST(Damage, SnapRoundsEdgesSoNeighboursShareThem) {
    // Edges are rounded, not sizes: left 0.4 becomes 0 and right 10.6 becomes 11, which makes the
    // width 11 although 10.2 alone would round to 10.
    EXPECT_EQ(SnapRect({0.4f, 0.6f, 10.2f, 10.0f}), (PixelRect{0, 1, 11, 10}));
    // Two cells of a 1080 / 9 grid at 120.0 and a 1000 / 3 grid at 333.33.
    const PixelRect a = SnapRect({0.0f, 0.0f, 333.333f, 10.0f});
    const PixelRect b = SnapRect({333.333f, 0.0f, 333.333f, 10.0f});
    EXPECT_EQ(a.right(), b.x);
    EXPECT_TRUE(SnapRect({5, 5, -3, 4}).empty());
    // NaN and values far beyond the int range must still give a rect with no negative size.
    EXPECT_TRUE(SnapRect({std::nanf(""), 0, 10, 10}).w >= 0);
    EXPECT_FALSE(SnapRect({1e30f, 0, 1e30f, 10}).area() < 0);
}

TEST(Damage, IntersectAndUnion) {
    const PixelRect a{0, 0, 10, 10}, b{5, 5, 10, 10}, far{50, 50, 1, 1};
    EXPECT_EQ(Intersect(a, b), (PixelRect{5, 5, 5, 5}));
    EXPECT_TRUE(Intersect(a, far).empty());
    EXPECT_FALSE(Intersects(a, PixelRect{10, 0, 5, 5}));  // touching is not overlapping
    EXPECT_EQ(BoundingUnion(a, far), (PixelRect{0, 0, 51, 51}));
    // An empty rect adds nothing. Counting its origin would stretch the result to 0, 0, 51, 51.
    EXPECT_EQ(BoundingUnion(PixelRect{}, far), far);
}

TEST(Damage, MergeJoinsOverlapsKeepsDistantRectsAndCollapsesMany) {
    // The empty rect at the end is dropped and does not appear in the result.
    auto merged = MergeDamage({{0, 0, 10, 10}, {5, 5, 10, 10}, {100, 100, 5, 5}, {}}, 8);
    ASSERT_EQ(merged.size(), 2u);
    EXPECT_EQ(merged[0], (PixelRect{0, 0, 15, 15}));
    EXPECT_EQ(merged[1], (PixelRect{100, 100, 5, 5}));

    // A rect that grows may reach one it already passed; a chain merges whole, in order.
    merged = MergeDamage({{0, 0, 10, 10}, {100, 0, 10, 10}, {10, 0, 90, 10}, {0, 50, 5, 5}}, 8);
    EXPECT_EQ(merged, (std::vector<PixelRect>{{0, 0, 110, 10}, {0, 50, 5, 5}}));
    std::vector<PixelRect> chain;
    // 7919 and 300 share no factor, so the slots 0 to 299 are each hit once, in scrambled order: i
    // = 1 lands on slot 119, at x = 476. The limit of 400 is above the 300 rects, so the single
    // result comes from joining neighbours and not from the limit.
    for (int i = 0; i < 300; ++i) chain.push_back({(i * 7919) % 300 * 4, 0, 4, 4});
    EXPECT_EQ(MergeDamage(chain, 400), (std::vector<PixelRect>{{0, 0, 1200, 4}}));

    std::vector<PixelRect> scattered;
    // These 20 rects lie apart but exceed the limit of 8, so they collapse into one. The last
    // starts at 380, 190, which puts the far corner at 385, 195.
    for (int i = 0; i < 20; ++i) scattered.push_back({i * 20, i * 10, 5, 5});
    merged = MergeDamage(scattered, 8);
    ASSERT_EQ(merged.size(), 1u);
    EXPECT_EQ(merged[0], (PixelRect{0, 0, 385, 195}));
}

TEST(Damage, DiffFindsWhatChangedAppearedVanishedOrMoved) {
    // The first box lies under all the others and does not change, so it must stay out of the
    // results below.
    const std::vector<DrawCommand> base = {Box(0, 0, 100, 100), Box(10, 10, 5, 5),
                                           Box(50, 50, 5, 5), Box(90, 90, 5, 5)};
    EXPECT_TRUE(Diff(base, base).empty());

    auto recoloured = base;
    recoloured[2].shape.color = colors::kWhite;
    EXPECT_EQ(Diff(base, recoloured), (std::vector<PixelRect>{{50, 50, 5, 5}}));

    auto moved = base;
    moved[1].shape.rect = {30, 10, 5, 5};
    // A move damages both the old place, to uncover what was behind, and the new one.
    EXPECT_EQ(Diff(base, moved), (std::vector<PixelRect>{{10, 10, 5, 5}, {30, 10, 5, 5}}));

    auto appended = base;
    appended.push_back(Box(70, 0, 3, 3));
    EXPECT_EQ(Diff(base, appended), (std::vector<PixelRect>{{70, 0, 3, 3}}));

    auto removed = base;
    // The later commands move up one index, yet only the removed box may be reported. Comparing
    // index by index would mark them all.
    removed.erase(removed.begin() + 1);
    EXPECT_EQ(Diff(base, removed), (std::vector<PixelRect>{{10, 10, 5, 5}}));

    // Two overlapping commands swapping places change the stacking, though neither changed.
    const std::vector<DrawCommand> pair = {Box(0, 0, 10, 10, colors::kWhite), Box(5, 5, 10, 10)};
    const std::vector<DrawCommand> swapped = {pair[1], pair[0]};
    EXPECT_EQ(Diff(pair, swapped), (std::vector<PixelRect>{{0, 0, 15, 15}}));

    // With no earlier list everything is new, and the small boxes are absorbed by the large one.
    EXPECT_EQ(Diff({}, base), (std::vector<PixelRect>{{0, 0, 100, 100}}));
}

}  // namespace
}  // namespace engine
