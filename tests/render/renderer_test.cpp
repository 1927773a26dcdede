/*
 * Draws small command lists into an offscreen renderer and checks what reached the target: single
 * pixels, the number of pixels Draw reports as painted, and the damage rectangles it keeps for the
 * last frame. The fixture clears to white, so ink can be found as whatever is not white. The
 * repaint tests depend on order: a first Draw paints the whole target, a pixel is then marked
 * directly on the surface, and a later Draw either wipes the mark, which proves a repaint there,
 * or leaves it. The last tests feed in failing sizes, absurd numbers and more distinct shapes and
 * labels than the caches may hold.
 */
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>

#include <cmath>
#include <memory>

#include "engine/platform/Log.h"
#include "engine/render/Renderer.h"
#include "tests/support/TempDir.h"

namespace engine {
namespace {

// Pure primaries differ from one another and from white by the full range in at least two
// channels, so none of the tolerances used below can confuse them.
constexpr Color kRed{1, 0, 0, 1};
constexpr Color kBlue{0, 0, 1, 1};
constexpr Color kGreen{0, 1, 0, 1};

// Icon and rotation stay at their defaults; a test that needs them sets them on the returned
// command.
ShapeCommand Shape(Rect rect, Color color, ShapeKind kind = ShapeKind::Rectangle,
                   float radius = 0.0f) {
    ShapeCommand s;
    s.rect = rect;
    s.color = color;
    s.shape = kind;
    s.cornerRadius = radius;
    return s;
}

TextCommand Text(Rect rect, std::string text, float size, Color color,
                 TextAnchor anchor = TextAnchor::MiddleCenter) {
    TextCommand t;
    t.rect = rect;
    t.text = std::move(text);
    t.fontSize = size;
    t.color = color;
    t.alignment = anchor;
    return t;
}

// Compares red, green and blue but not alpha. The default tolerance lets a channel be off by one
// 8-bit step (1/255) but not by two (2/255), which absorbs rounding and nothing more. A NaN
// channel compares as not near.
bool Near(Color a, Color b, float tolerance = 1.5f / 255.0f) {
    return std::fabs(a.r - b.r) <= tolerance && std::fabs(a.g - b.g) <= tolerance &&
           std::fabs(a.b - b.b) <= tolerance;
}

class RendererTest : public ::testing::Test {
  protected:
    void SetUp() override {
        auto created = Renderer::CreateHeadless(200, 200);
        // A fatal failure in SetUp keeps gtest from running the test body, so the tests can use
        // the renderer without checking it for null.
        ASSERT_TRUE(created.ok()) << created.error();
        renderer = std::move(created).value();
        renderer->SetClearColor(colors::kWhite);
    }
    Color At(int x, int y) { return renderer->ReadPixel(x, y); }
    // Paints a pixel behind the renderer's back, to see whether a frame repaints it.
    void Mark(int x, int y, Color c) {
        SDL_Surface* s = renderer->surface();
        SDL_Rect r{x, y, 1, 1};
        // The colour goes through the surface's own format, because the channel order in memory is
        // the surface's choice. The surface is written without telling the renderer, so its record
        // of the last frame stays as it was.
        SDL_FillRect(s, &r,
                     SDL_MapRGB(s->format, static_cast<Uint8>(c.r * 255),
                                static_cast<Uint8>(c.g * 255), static_cast<Uint8>(c.b * 255)));
    }
    // The bounding box of pixels that differ from white, or an empty rect.
    PixelRect Ink(const PixelRect& area) {
        // Starts empty and grows by one pixel at a time, which relies on BoundingUnion ignoring an
        // empty rect; otherwise each box would stretch to the origin. Pixels within 0.1 of white
        // do not count, so the faintest edge blending is left out.
        PixelRect ink;
        for (int y = area.y; y < area.bottom(); ++y)
            for (int x = area.x; x < area.right(); ++x)
                if (!Near(At(x, y), colors::kWhite, 0.1f)) ink = BoundingUnion(ink, {x, y, 1, 1});
        return ink;
    }
    std::unique_ptr<Renderer> renderer;
};

TEST_F(RendererTest, ShapesLandWhereTheirRectsAre) {
    DrawList list;
    list.AddShape(Shape({10, 10, 40, 20}, kRed));
    list.AddShape(Shape({60, 10, 80, 60}, kBlue, ShapeKind::RoundedRectangle, 20));
    // Centre (40, 130), radius 30. The corners of its box, such as (11, 101), lie outside the
    // circle and must stay white.
    list.AddShape(Shape({10, 100, 60, 60}, kGreen, ShapeKind::Circle));
    list.AddShape(Shape({100, 100, 60, 60}, kRed.WithAlpha(0.0f)));  // invisible
    // The first frame paints all 40,000 pixels, including those no shape touches, because the
    // clear colour has to reach them.
    EXPECT_EQ(renderer->Draw(list), 200 * 200);

    struct Probe {
        int x, y;
        Color expected;
    };
    // Probes sit on both sides of each edge. The red box starts at 10 and is 40 wide, so it covers
    // x 10 to 49: (49, 29) is its last pixel and (50, 10) is already outside. For the rounded box
    // the corner circle is centred on (80, 30) with radius 20; (61, 11) is about 26 away and stays
    // white.
    const Probe probes[] = {
        {10, 10, kRed},
        {49, 29, kRed},
        {50, 10, colors::kWhite},
        {9, 10, colors::kWhite},
        {100, 40, kBlue},
        {61, 11, colors::kWhite},  // corner
        {139, 69, colors::kWhite},
        {80, 11, kBlue},
        {61, 40, kBlue},  // straight edges
        {40, 130, kGreen},
        {11, 101, colors::kWhite},
        {69, 159, colors::kWhite},
        {40, 101, kGreen},
        {130, 130, colors::kWhite},
    };
    for (const Probe& p : probes) {
        EXPECT_TRUE(Near(At(p.x, p.y), p.expected)) << p.x << "," << p.y;
    }
    // The rounded corner blends: along its top row there are pixels between the two colours.
    bool blended = false;
    // Scans the 20 pixels of the corner's top row. White and blue both have full blue, so a partly
    // covered pixel keeps blue near 1 while its red falls somewhere between 1 and 0. A hard,
    // unblended corner would have no such pixel.
    for (int i = 0; i < 20; ++i) {
        const Color c = At(60 + i, 10);
        blended |= c.b > 0.9f && c.r > 0.1f && c.r < 0.9f;
    }
    EXPECT_TRUE(blended);
}

TEST_F(RendererTest, AlphaBlendsStraightOverWhiteAndOverColour) {
    DrawList list;
    list.AddShape(Shape({0, 0, 50, 50}, colors::kBlack.WithAlpha(0.5f)));
    list.AddShape(Shape({60, 0, 50, 50}, kRed));
    // Painted over the red box, so list order matters: a quarter of blue and three quarters of the
    // red below give (0.75, 0, 0.25).
    list.AddShape(Shape({60, 0, 50, 50}, kBlue.WithAlpha(0.25f)));
    list.AddShape(Shape({120, 0, 50, 50}, kRed.WithAlpha(0.5f), ShapeKind::RoundedRectangle, 10));
    renderer->Draw(list);
    // Half black over white gives 0.5, which no 8-bit value holds exactly, hence the slightly
    // wider tolerance of two steps.
    EXPECT_TRUE(Near(At(25, 25), {0.5f, 0.5f, 0.5f, 1}, 2.0f / 255)) << At(25, 25).r;
    EXPECT_TRUE(Near(At(85, 25), {0.75f, 0.0f, 0.25f, 1}, 2.0f / 255));
    EXPECT_TRUE(Near(At(145, 25), {1.0f, 0.5f, 0.5f, 1}, 2.0f / 255));
}

TEST_F(RendererTest, ClipRectsLimitEveryKindOfCommand) {
    DrawList list;
    list.AddShape(Shape({0, 0, 100, 100}, kRed), {0, 0, 50, 200});
    // This clip reaches past the right edge of the target, to x 300, which must do no harm. It
    // ends at y 50, through the circle's centre, so (150, 49) is blue and (150, 50) white.
    list.AddShape(Shape({100, 0, 100, 100}, kBlue, ShapeKind::Circle), {100, 0, 200, 50});
    // The text box spans the whole width and the clip only its left half. Ink left of x 100 with
    // none to the right of it therefore shows the clip at work, not the box.
    list.AddText(Text({0, 120, 200, 60}, "WWWWWWWWW", 40, kBlue), {0, 0, 100, 200});
    list.AddShape(Shape({0, 190, 10, 10}, kGreen), {500, 500, 10, 10});  // clipped away entirely
    renderer->Draw(list);
    EXPECT_TRUE(Near(At(49, 50), kRed));
    EXPECT_TRUE(Near(At(50, 50), colors::kWhite));
    EXPECT_TRUE(Near(At(150, 49), kBlue));
    EXPECT_TRUE(Near(At(150, 50), colors::kWhite));
    EXPECT_FALSE(Ink({0, 120, 100, 60}).empty());
    EXPECT_TRUE(Ink({100, 120, 100, 60}).empty());
    EXPECT_TRUE(Near(At(5, 195), colors::kWhite));
}

TEST_F(RendererTest, IconsAndRotatedShapesDrawInTheirColour) {
    DrawList list;
    ShapeCommand gear = Shape({0, 0, 100, 100}, kBlue);
    // The command keeps its rectangle kind, yet the icon is drawn in its place: a plain rectangle
    // would have filled (2, 2) and the hole in the middle.
    gear.icon = IconKind::Gear;
    list.AddShape(gear);
    ShapeCommand diamond = Shape({120, 20, 60, 60}, kRed);
    // Turns about the centre (150, 50). Half the diagonal of a 60 pixel square is about 42.4, so
    // the tip reaches y 7.6, above the unrotated box that starts at 20. The damage and clipping of
    // a rotated shape must allow for that.
    diamond.rotationDegrees = 45;
    list.AddShape(diamond);
    renderer->Draw(list);
    EXPECT_TRUE(Near(At(50, 50), colors::kWhite));  // the axle hole
    EXPECT_TRUE(Near(At(50, 25), kBlue));           // the ring
    EXPECT_TRUE(Near(At(2, 2), colors::kWhite));
    EXPECT_TRUE(Near(At(150, 50), kRed));
    EXPECT_TRUE(Near(At(123, 23), colors::kWhite));  // the square's corner turned away
    EXPECT_TRUE(Near(At(150, 12), kRed, 0.2f));      // and its tip pointing up, past the box
}

TEST_F(RendererTest, TextInksOnlyInsideItsBoxAndFollowsAlignment) {
    const Rect box{20, 40, 160, 80};
    struct Case {
        TextAnchor anchor;
        bool left, top;  // which half of the box the ink is in
    };
    // The two flags of the centred case are never read, since that case takes the branch that
    // measures distance from the middle.
    const Case cases[] = {{TextAnchor::UpperLeft, true, true},
                          {TextAnchor::LowerRight, false, false},
                          {TextAnchor::MiddleCenter, true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.anchor));
        DrawList list;
        list.AddText(Text(box, "Ag 7", 28, kRed, c.anchor));
        // One renderer serves all cases, so the text of the previous case must have been wiped; if
        // it lingered, the ink box would span both positions.
        renderer->Draw(list);
        const PixelRect ink = Ink({0, 0, 200, 200});
        ASSERT_FALSE(ink.empty());
        EXPECT_GE(ink.x, 20);
        EXPECT_GE(ink.y, 40);
        EXPECT_LE(ink.right(), 180);
        EXPECT_LE(ink.bottom(), 120);
        int red = 0;
        // Counts pixels of nearly full red, to tell properly inked glyphs from a faint smear that
        // would also give an ink box.
        for (int y = ink.y; y < ink.bottom(); ++y)
            for (int x = ink.x; x < ink.right(); ++x) red += Near(At(x, y), kRed, 0.05f);
        EXPECT_GT(red, 20);
        if (c.anchor == TextAnchor::MiddleCenter) {
            // Centred on both axes to within a couple of pixels.
            EXPECT_NEAR(ink.x + ink.w / 2.0, 100.0, 2.0);
            // The vertical allowance is wider because the glyphs need not sit in the middle of
            // their line's height.
            EXPECT_NEAR(ink.y + ink.h / 2.0, 80.0, 4.0);
        } else {
            EXPECT_EQ(ink.right() <= 100, c.left);
            EXPECT_EQ(ink.bottom() <= 80, c.top);
        }
    }
}

TEST_F(RendererTest, IdenticalFrameDrawsNothingAndAChangeRepaintsOnlyItsRegion) {
    DrawList list;
    list.AddShape(Shape({0, 0, 200, 200}, kGreen));
    // Four cells of 40 pixels with gaps of 5, at x 10, 55, 100 and 145. After the background at
    // index 0, each cell adds a box and then its label, so indices 1 and 2 belong to the first
    // cell.
    for (int i = 0; i < 4; ++i) {
        list.AddShape(Shape({10.0f + i * 45, 10, 40, 40}, kBlue, ShapeKind::RoundedRectangle, 8));
        list.AddText(Text({10.0f + i * 45, 10, 40, 40}, std::to_string(i), 24, colors::kWhite));
    }
    EXPECT_EQ(renderer->Draw(list), 200 * 200);

    // One mark lies on the bare background, the other inside the first cell. Both survive the next
    // Draw, since an equal list paints nothing.
    Mark(150, 150, kRed);
    Mark(12, 12, kRed);
    EXPECT_EQ(renderer->Draw(list), 0);
    EXPECT_EQ(renderer->lastFrameDrawnPixels(), 0);
    EXPECT_TRUE(renderer->lastFrameDamage().empty());
    EXPECT_TRUE(Near(At(150, 150), kRed));

    // One cell recoloured and its label changed: only that cell's box is repainted.
    DrawList changed;
    // Rebuilds the list command by command with the clips carried over, so that everything but
    // indices 1 and 2 compares equal to the last frame.
    for (std::size_t i = 0; i < list.size(); ++i) {
        DrawCommand c = list.commands()[i];
        if (i == 1) c.shape.color = kRed;
        if (i == 2) c.text.text = "9";
        if (c.kind == DrawCommand::Kind::Shape) {
            changed.AddShape(c.shape, c.clip);
        } else {
            changed.AddText(c.text, c.clip);
        }
    }
    // The box and its label share the same rect, so their damage has to merge into one region of
    // 1,600 pixels instead of being counted twice.
    EXPECT_EQ(renderer->Draw(changed), 40 * 40);
    ASSERT_EQ(renderer->lastFrameDamage().size(), 1u);
    EXPECT_EQ(renderer->lastFrameDamage()[0], (PixelRect{10, 10, 40, 40}));
    EXPECT_TRUE(Near(At(30, 48), kRed));
    // This pixel lies on the edge of the rounded corner: its centre is about 7.8 from (18, 18) and
    // the radius is 8. A repaint mixes the new red with the green below, so pure red here could
    // only be the old mark.
    EXPECT_FALSE(Near(At(12, 12), kRed));   // inside the damage: repainted from the list
    EXPECT_TRUE(Near(At(150, 150), kRed));  // outside: untouched
    EXPECT_TRUE(Near(At(57, 30), kBlue));

    // A command that vanishes leaves the pixels of what was under it.
    DrawList fewer;
    // Only the background remains. The cells end at y 50, so the mark at (150, 150) lies outside
    // the damage and must survive.
    fewer.AddShape(list.commands()[0].shape);
    renderer->Draw(fewer);
    EXPECT_TRUE(Near(At(30, 30), kGreen));
    EXPECT_TRUE(Near(At(150, 150), kRed));

    // A new clear colour or Invalidate repaints everything.
    renderer->Invalidate();
    // The same list would otherwise paint nothing. After Invalidate even the mark on the
    // background is gone.
    EXPECT_EQ(renderer->Draw(fewer), 200 * 200);
    EXPECT_TRUE(Near(At(150, 150), kGreen));
}

// A list rewritten in place is not compared: only the rewritten commands' old and new boxes
// are repainted, empty slots draw nothing, and the pixels equal those of a full redraw.
TEST_F(RendererTest, AListRewrittenInPlaceRepaintsOnlyTheRewrittenCommands) {
    std::vector<DrawCommand> commands;
    DrawList build;
    build.AddShape(Shape({0, 0, 200, 200}, kGreen));
    build.AddShape(Shape({10, 10, 40, 40}, kBlue, ShapeKind::RoundedRectangle, 8));
    build.AddText(Text({10, 10, 40, 40}, "1", 24, colors::kWhite));
    build.AddShape(Shape({120, 120, 40, 40}, kBlue));
    commands = build.commands();
    // The slot keeps index 4 occupied, so the graphic can appear later by a Replace without moving
    // the others.
    commands.push_back({DrawCommand::Kind::None, {}, {}, {}});  // a hidden graphic's slot
    DrawList list;
    list.Assign(commands);
    renderer->Draw(list);
    Mark(190, 10, kRed);  // outside every change: must stay

    // The edit starts after the first Draw. From here the list records which indices Replace
    // touches and does not count as rebuilt, and those indices are what the next Draw goes by.
    list.BeginEdit();
    DrawCommand label = list.commands()[2];
    label.text.text = "7";
    list.Replace(2, label);
    DrawCommand moved = list.commands()[3];
    // Moves the square up by 60. Old rows 120 to 159 and new rows 60 to 99 do not overlap, so both
    // places need repainting: (140, 130) goes back to green and (140, 80) turns blue.
    moved.shape.rect = {120, 60, 40, 40};
    list.Replace(3, moved);
    DrawCommand shown{DrawCommand::Kind::Shape, Shape({60, 150, 20, 20}, kRed), {}, {}};
    list.Replace(4, shown);
    ASSERT_FALSE(list.rebuilt());
    ASSERT_EQ(list.changedIndices().size(), 3u);

    renderer->Draw(list);
    std::int64_t covered = 0;
    for (const PixelRect& r : renderer->lastFrameDamage()) covered += r.area();
    // The limit is 5,200: the label's box, the square's old and new boxes at 1,600 each, and 400
    // for the slot that was filled. Areas are summed, so overlapping damage rects would count
    // twice against it.
    EXPECT_LE(covered, 3 * 40 * 40 + 20 * 20) << "more than the changed boxes were repainted";
    EXPECT_TRUE(Near(At(190, 10), kRed)) << "repainted though nothing changed there";
    EXPECT_TRUE(Near(At(140, 130), kGreen)) << "where the square was";
    EXPECT_TRUE(Near(At(140, 80), kBlue)) << "where it went";
    EXPECT_TRUE(Near(At(70, 160), kRed)) << "the slot that was empty";

    // A second renderer with no earlier frame gives the reference picture.
    auto fresh = Renderer::CreateHeadless(200, 200);
    ASSERT_TRUE(fresh.ok());
    (*fresh)->SetClearColor(colors::kWhite);
    DrawList copy = list;  // a new list: drawn in full
    (*fresh)->Draw(copy);
    for (int y = 0; y < 200; ++y) {
        for (int x = 0; x < 200; ++x) {
            // The mark is still red here and green in the reference, on purpose.
            if (x == 190 && y == 10) continue;
            // Stops at the first mismatch; an EXPECT could report up to 40,000 failures.
            ASSERT_EQ(At(x, y), (*fresh)->ReadPixel(x, y)) << x << "," << y;
        }
    }

    // Drawn again with no new version: nothing to do.
    EXPECT_EQ(renderer->Draw(list), 0);
}

TEST_F(RendererTest, ScreenshotWritesAPngOfTheWholeTarget) {
    testing_support::TempDir dir;
    DrawList list;
    // Blue covers only the left half, so the file must also hold the clear colour on the right.
    list.AddShape(Shape({0, 0, 100, 200}, kBlue));
    renderer->Draw(list);
    ASSERT_TRUE(renderer->Screenshot(dir / "shot.png").ok());
    SDL_Surface* loaded = IMG_Load((dir / "shot.png").string().c_str());
    ASSERT_NE(loaded, nullptr) << IMG_GetError();
    EXPECT_EQ(loaded->w, 200);
    EXPECT_EQ(loaded->h, 200);
    // The loader may pick another pixel layout. RGBA32 fixes the byte order as red, green, blue,
    // alpha on any machine, which the index arithmetic below needs.
    SDL_Surface* rgb = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    ASSERT_NE(rgb, nullptr);
    const auto* px = static_cast<const Uint8*>(rgb->pixels);
    EXPECT_EQ(px[0], 0);    // r at (0, 0)
    EXPECT_EQ(px[2], 255);  // b
    // Pixel 150 of the first row, at 4 bytes a pixel.
    const Uint8* right = px + 150 * 4;
    EXPECT_EQ(right[0], 255);
    EXPECT_EQ(right[1], 255);
    SDL_FreeSurface(rgb);
    SDL_FreeSurface(loaded);

    // The failure below is expected, so its log message is kept off the test output.
    log::SetQuiet(true);
    const Status bad = renderer->Screenshot(dir / "missing" / "folder" / "shot.png");
    log::SetQuiet(false);
    EXPECT_FALSE(bad.ok());
    EXPECT_NE(bad.error().find("screenshot"), std::string::npos);
}

TEST_F(RendererTest, ResizeGivesANewTargetAndRepaintsAll) {
    DrawList list;
    // Wider than the first target. The part cut off at x 200 must appear once the target has
    // grown, up to x 299.
    list.AddShape(Shape({0, 0, 300, 50}, kBlue));
    renderer->Draw(list);
    ASSERT_TRUE(renderer->Resize(320, 100).ok());
    EXPECT_EQ(renderer->width(), 320);
    EXPECT_EQ(renderer->Draw(list), 320 * 100);
    EXPECT_TRUE(Near(At(299, 49), kBlue));
    // Beyond the shape, the clear colour set before the resize still applies.
    EXPECT_TRUE(Near(At(310, 20), colors::kWhite));
    // Columns run from 0 to 319. Reading outside the target gives the clear constant instead of
    // touching memory past the row.
    EXPECT_EQ(renderer->ReadPixel(320, 0), colors::kClear);
    EXPECT_EQ(renderer->ReadPixel(-1, 0), colors::kClear);

    EXPECT_FALSE(renderer->Resize(0, 100).ok());
    EXPECT_FALSE(renderer->Resize(100000, 100).ok());
    EXPECT_EQ(renderer->width(), 320);  // a failed resize keeps the old target
    EXPECT_FALSE(Renderer::CreateHeadless(-5, 10).ok());
}

TEST_F(RendererTest, AbsurdCommandsNeitherCrashNorSpoilTheRest) {
    // Collects messages even while the log is quiet, so the last check can look for one.
    log::Capture capture;
    log::SetQuiet(true);
    const float nan = std::nanf("");
    DrawList list;
    list.AddShape(Shape({nan, 0, 50, 50}, kRed));
    // Large enough to cover the target, with a NaN in its colour as well. Whatever becomes of it,
    // later commands must still draw.
    list.AddShape(Shape({0, 0, 1e9f, 1e9f}, {nan, 0, 0, 1}, ShapeKind::RoundedRectangle, 1e9f));
    ShapeCommand hugeIcon = Shape({-5000, -5000, 12000, 12000}, kRed);
    hugeIcon.icon = IconKind::Bulb;
    hugeIcon.rotationDegrees = 10;
    list.AddShape(hugeIcon);
    list.AddText(Text({0, 0, nan, 50}, "x", 20, kRed));
    list.AddText(Text({0, 0, 50, 50}, "x", nan, kRed));
    // The length is given explicitly: two bytes that never occur in UTF-8, plain text, a lead byte
    // with no continuation, and the literal's closing zero.
    list.AddText(Text({0, 0, 50, 50}, std::string("\xff\xfe bad utf8 \xc3", 14), 20, kRed));
    // Last in the list, so it lies on top of anything the commands before it may have painted.
    list.AddShape(Shape({150, 150, 20, 20}, kBlue));
    renderer->Draw(list);
    log::SetQuiet(false);
    EXPECT_TRUE(Near(At(160, 160), kBlue));
    EXPECT_TRUE(capture.Contains("too large"));
}

TEST(RendererCaches, LabelAndMaskCachesStayBounded) {
    RendererOptions options;
    options.labelCacheSize = 8;
    options.maskCacheSize = 4;
    auto created = Renderer::CreateHeadless(300, 300, options);
    ASSERT_TRUE(created.ok());
    Renderer& renderer = **created;
    // Each frame uses a new circle width, 20 to 49, and a new label, so 30 different entries of
    // each kind pass through caches limited to 4 and 8.
    for (int frame = 0; frame < 30; ++frame) {
        DrawList list;
        ShapeCommand s = Shape({10, 10, 20.0f + frame, 20}, kRed, ShapeKind::Circle);
        list.AddShape(s);
        list.AddText(Text({0, 100, 300, 100}, "label " + std::to_string(frame), 20, kBlue));
        renderer.Draw(list);
        EXPECT_LE(renderer.text().cachedLabels(), 8u);
        EXPECT_LE(renderer.cachedMasks(), 4u);
    }
    // Still drawing correctly after evictions.
    EXPECT_TRUE(Near(renderer.ReadPixel(35, 20), kRed));
}

}  // namespace
}  // namespace engine
