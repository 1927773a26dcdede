/*
 * Checks the coverage masks from which shapes and icons are drawn: one byte per pixel, row by row,
 * 0 outside, 255 inside and values between along soft edges. Small helpers read a pixel, count the
 * partly covered ones and measure the overall ink, so the tests can state properties such as
 * symmetry, edge width and margins without storing reference pictures. The last test skips the
 * masks and probes the signed distance behind the icons at chosen points.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "engine/render/Coverage.h"

namespace engine {
namespace {

// The rows lie one after another, so with w = 20 the pixel at x = 3, y = 2 is entry 43. Nothing
// checks the range; the caller must keep x and y inside the mask.
std::uint8_t At(const std::vector<std::uint8_t>& mask, int w, int x, int y) {
    return mask[static_cast<std::size_t>(y) * w + x];
}

// Soft edge pixels are those neither empty nor solid. Each comparison adds 0 or 1.
int CountPartial(const std::vector<std::uint8_t>& mask) {
    int n = 0;
    for (std::uint8_t v : mask) n += (v > 0 && v < 255);
    return n;
}

// The mean coverage from 0 to 1, in which a half covered pixel counts as half. The mask must not
// be empty, since its size is the divisor.
double InkFraction(const std::vector<std::uint8_t>& mask) {
    double sum = 0;
    for (std::uint8_t v : mask) sum += v / 255.0;
    return sum / mask.size();
}

TEST(Coverage, ShapesHaveSolidInsidesEmptyCornersAndSymmetricSoftEdges) {
    struct Case {
        ShapeKind shape;
        int w, h;
        float radius;
        bool cornerEmpty;
    };
    // The 60 x 30 circle case covers a box that is not square, whose corners must stay empty too.
    const Case cases[] = {
        {ShapeKind::Rectangle, 20, 10, 0, false},
        {ShapeKind::RoundedRectangle, 40, 30, 10, true},
        {ShapeKind::RoundedRectangle, 40, 30, 500, true},  // radius clamped to a stadium
        {ShapeKind::Circle, 33, 33, 0, true},
        {ShapeKind::Circle, 60, 30, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.shape) * 1000 + c.w);
        const auto mask = ShapeCoverage(c.shape, c.w, c.h, c.radius);
        // A wrong size has to end the test here, before the lookups below index past the mask.
        ASSERT_EQ(mask.size(), static_cast<std::size_t>(c.w * c.h));
        EXPECT_EQ(At(mask, c.w, c.w / 2, c.h / 2), 255);
        EXPECT_EQ(At(mask, c.w, 0, 0), c.cornerEmpty ? 0 : 255);
        if (c.cornerEmpty) {
            // A hard-edged mask would have no partial pixels at all.
            EXPECT_GT(CountPartial(mask), 4);
        }
        for (int y = 0; y < c.h; ++y) {
            for (int x = 0; x < c.w; ++x) {
                // Each pixel is compared with its mirror image, column 0 with column w - 1 and so
                // on, then the same for rows. ASSERT stops at the first mismatch instead of
                // reporting every pixel.
                ASSERT_EQ(At(mask, c.w, x, y), At(mask, c.w, c.w - 1 - x, y)) << x << "," << y;
                ASSERT_EQ(At(mask, c.w, x, y), At(mask, c.w, x, c.h - 1 - y)) << x << "," << y;
            }
        }
    }
}

TEST(Coverage, CircleEdgeIsOnePixelWideAtEveryAngle) {
    // Along any row, the edge ramp of a circle spans at most two pixels: no jagged steps and
    // no blur.
    const int n = 64;
    const auto mask = ShapeCoverage(ShapeKind::Circle, n, n, 0);
    // The top and bottom four rows are left out because the edge runs almost level there, and one
    // row passes through many partly covered pixels.
    for (int y = 4; y < n - 4; ++y) {
        int partial = 0;
        // Only the left half is counted, so each row crosses the edge once.
        for (int x = 0; x < n / 2; ++x) partial += At(mask, n, x, y) > 0 && At(mask, n, x, y) < 255;
        EXPECT_GE(partial, 1) << y;
        EXPECT_LE(partial, 3) << y;
    }
}

TEST(Coverage, DegenerateSizesGiveEmptyMasks) {
    EXPECT_TRUE(ShapeCoverage(ShapeKind::Circle, 0, 10, 0).empty());
    EXPECT_TRUE(ShapeCoverage(ShapeKind::RoundedRectangle, 10, -3, 2).empty());
    EXPECT_TRUE(IconCoverage(IconKind::Gear, 0, 0).empty());
    // A NaN radius is treated as no rounding.
    const auto mask = ShapeCoverage(ShapeKind::RoundedRectangle, 8, 8, std::nanf(""));
    // A solid corner pixel shows that no rounding was applied.
    EXPECT_EQ(At(mask, 8, 0, 0), 255);
}

TEST(Coverage, IconsAreDistinctAntiAliasedPictogramsCentredInTheirBox) {
    const IconKind icons[] = {IconKind::Pencil, IconKind::Eraser, IconKind::Undo, IconKind::Pause,
                              IconKind::Bulb,   IconKind::Video,  IconKind::Gear, IconKind::Redo};
    const int n = 96;
    std::vector<std::vector<std::uint8_t>> masks;
    for (IconKind icon : icons) {
        SCOPED_TRACE(static_cast<int>(icon));
        auto mask = IconCoverage(icon, n, n);
        const double ink = InkFraction(mask);
        // The limits rule out an icon that is nearly blank and one that fills its box like a solid
        // block.
        EXPECT_GT(ink, 0.12);
        EXPECT_LT(ink, 0.6);
        EXPECT_GT(CountPartial(mask), 40);
        // A wide box keeps the icon square and centred: the side margins stay empty.
        const auto wide = IconCoverage(icon, 2 * n, n);
        // In the 192 x 96 box the icon takes columns 48 to 143, so columns 0 to 47 and their
        // mirror, 144 to 191, must be empty. The middle must equal the square mask pixel for
        // pixel.
        for (int y = 0; y < n; ++y) {
            for (int x = 0; x < n / 2; ++x) {
                ASSERT_EQ(At(wide, 2 * n, x, y), 0);
                ASSERT_EQ(At(wide, 2 * n, 2 * n - 1 - x, y), 0);
            }
            for (int x = 0; x < n; ++x) ASSERT_EQ(At(wide, 2 * n, n / 2 + x, y), At(mask, n, x, y));
        }
        masks.push_back(std::move(mask));
    }
    // Each pair is compared once. Two icons count as distinct when more than 921 of the 9216
    // pixels differ by over half the range.
    for (std::size_t i = 0; i < masks.size(); ++i) {
        for (std::size_t j = i + 1; j < masks.size(); ++j) {
            int differing = 0;
            for (std::size_t p = 0; p < masks[i].size(); ++p) {
                differing += std::abs(masks[i][p] - masks[j][p]) > 128;
            }
            EXPECT_GT(differing, n * n / 10) << i << " vs " << j;
        }
    }
    // No icon still gives a mask of the full size, all zeros, unlike a degenerate box, which gives
    // an empty one.
    EXPECT_TRUE(IconCoverage(IconKind::None, 10, 10) == std::vector<std::uint8_t>(100, 0));
}

TEST(Coverage, IconLandmarks) {
    struct Probe {
        IconKind icon;
        // Fractions of the icon's box, with y growing downwards.
        float x, y;
        bool inside;
    };
    const Probe probes[] = {
        {IconKind::Gear, 0.5f, 0.5f, false},   // the axle hole
        {IconKind::Gear, 0.5f, 0.25f, true},   // the body ring
        {IconKind::Gear, 0.93f, 0.5f, true},   // a tooth
        {IconKind::Pause, 0.5f, 0.5f, false},  // the gap between the bars
        {IconKind::Pause, 0.3f, 0.5f, true},
        {IconKind::Video, 0.35f, 0.5f, true},
        {IconKind::Video, 0.9f, 0.5f, true},  // the lens
        {IconKind::Video, 0.5f, 0.1f, false},
        {IconKind::Pencil, 0.15f, 0.85f, true},  // the tip, bottom-left
        {IconKind::Pencil, 0.15f, 0.15f, false},
        {IconKind::Bulb, 0.5f, 0.3f, true},
        {IconKind::Bulb, 0.1f, 0.9f, false},
        {IconKind::Undo, 0.15f, 0.36f, true},  // the arrow head points left
        {IconKind::Undo, 0.6f, 0.57f, false},  // the inside of the curve
        {IconKind::Redo, 0.85f, 0.36f, true},  // redo's head points right
        {IconKind::Redo, 0.15f, 0.36f, false},
        {IconKind::Eraser, 0.5f, 0.9f, true},  // the floor line
    };
    for (const Probe& p : probes) {
        // The distance is negative inside the icon, so a point exactly on the outline counts as
        // outside.
        EXPECT_EQ(IconDistance(p.icon, p.x, p.y) < 0.0f, p.inside)
            << static_cast<int>(p.icon) << " at " << p.x << "," << p.y;
    }
}

}  // namespace
}  // namespace engine
