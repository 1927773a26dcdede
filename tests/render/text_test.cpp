/*
 * Checks measuring, line breaking and glyph pixels with the fonts named in the settings. Results
 * are mostly compared with one another, such as one text against a longer one, so few checks
 * depend on the exact font. The calls take text, size, bold and a wrap width, where 0 means no
 * wrapping. The last tests go through a whole renderer, to cover missing fonts and to hold the
 * measured width against the pixels drawn.
 */
#include <gtest/gtest.h>

#include "engine/platform/Log.h"
#include "engine/render/Renderer.h"
#include "engine/render/TextRenderer.h"

namespace engine {
namespace {

class TextTest : public ::testing::Test {
  protected:
    TextRenderer text{TextRenderer::FontPathsFromSettings()};
};

TEST_F(TextTest, WidthGrowsWithTextSizeAndWeight) {
    const float one = text.Measure("8", 32, false, 0).x;
    const float two = text.Measure("88", 32, false, 0).x;
    const float three = text.Measure("888", 32, false, 0).x;
    EXPECT_GT(one, 10);
    EXPECT_GT(two, one);
    EXPECT_GT(three, two);
    // Width scales with size only approximately, since glyph advances may be rounded at each size;
    // 4 pixels are allowed for that.
    EXPECT_NEAR(text.Measure("888", 64, false, 0).x, 2 * three, 4);
    EXPECT_GT(text.Measure("Continue", 32, true, 0).x, text.Measure("Continue", 32, false, 0).x);
    const Vec2 line = text.Measure("Ag", 40, false, 0);
    EXPECT_GE(line.y, 40);  // at least the em height
    EXPECT_LT(line.y, 60);
    EXPECT_EQ(text.Measure("", 40, false, 0).x, 0);
}

TEST_F(TextTest, WrappingNarrowsAndLineBreaksStack) {
    const std::string sentence = "The quick brown fox jumps over the lazy dog";
    const Vec2 wide = text.Measure(sentence, 30, false, 0);
    const Vec2 wrapped = text.Measure(sentence, 30, false, 250);
    const Vec2 single = text.Measure("fox", 30, false, 0);
    EXPECT_LT(wrapped.x, wide.x);
    EXPECT_LE(wrapped.x, 250);
    EXPECT_GE(wrapped.y, 3 * single.y);
    // Each line is measured again by itself without wrapping, so the breaker and the measurer must
    // agree on what fits.
    for (const std::string& line : text.BreakLines(sentence, 30, false, 250)) {
        EXPECT_LE(text.Measure(line, 30, false, 0).x, 250) << line;
        EXPECT_FALSE(line.empty());
    }
    // A wider box than the text changes nothing.
    EXPECT_EQ(text.Measure(sentence, 30, false, wide.x + 10), wide);

    const Vec2 twoLines = text.Measure("one\ntwo", 30, false, 0);
    // Two lines need not be exactly twice one line's height, because line spacing and the height
    // of a single line can differ.
    EXPECT_GT(twoLines.y, 1.8f * single.y);
    // The empty line between the two breaks is kept, so blank lines take up space.
    EXPECT_EQ(text.BreakLines("a\n\nb", 30, false, 0), (std::vector<std::string>{"a", "", "b"}));

    // A word longer than the box is cut rather than overflowing or looping forever.
    const auto pieces = text.BreakLines("Incomprehensibilities", 30, false, 60);
    EXPECT_GT(pieces.size(), 3u);
    std::string joined;
    // Joining the pieces must give the word back: nothing is lost at a cut and no hyphen is added.
    for (const auto& p : pieces) joined += p;
    EXPECT_EQ(joined, "Incomprehensibilities");
    // No glyph fits a width of 1, yet each step has to take at least one character. The seven
    // characters end up on at least seven lines.
    EXPECT_GT(text.BreakLines("Ünïcödé", 30, false, 1).size(), 6u);
}

// Each file is opened once and resized per text; a text at a size comes out exactly as from a
// face opened at that size (the crisp, hinted glyphs), whatever sizes were used before.
TEST_F(TextTest, OneFacePerWeightServesEverySizeExactly) {
    // Goes up, down and back to 24, so a size left over from an earlier call would show up in the
    // comparison below.
    const int sizes[] = {24, 96, 48, 24};
    for (int size : sizes) {
        for (bool bold : {false, true}) text.BreakLines("Level 12 of 800", size, bold, 90);
    }
    // One face for regular and one for bold, after eight calls at three sizes.
    EXPECT_EQ(text.openFaces(), 2u);
    for (int size : {24, 48, 96}) {
        for (bool bold : {false, true}) {
            SCOPED_TRACE(std::to_string(size) + (bold ? " bold" : ""));
            // Has rendered at no other size, so its glyphs serve as the reference.
            TextRenderer fresh{TextRenderer::FontPathsFromSettings()};
            const TextRenderer::Label a = text.GetLabel("Ag 8", size, bold, 0, 1);
            // Copies the pixels, one byte each with no padding between rows, so the comparison
            // does not depend on how long the label's pointer stays valid.
            const std::vector<std::uint8_t> seen(a.alpha, a.alpha + a.width * a.height);
            const TextRenderer::Label b = fresh.GetLabel("Ag 8", size, bold, 0, 1);
            ASSERT_EQ(a.width, b.width);
            ASSERT_EQ(a.height, b.height);
            EXPECT_EQ(seen, std::vector<std::uint8_t>(b.alpha, b.alpha + b.width * b.height));
        }
    }
}

TEST(TextFonts, MissingFontIsLoggedAndTextStillMeasuresAndDraws) {
    log::Capture capture;
    log::SetQuiet(true);
    RendererOptions options;
    options.fonts = {"/nonexistent/Regular.ttf", "/nonexistent/Bold.ttf"};
    auto renderer = Renderer::CreateHeadless(100, 100, options);
    // Missing fonts do not make creation fail.
    ASSERT_TRUE(renderer.ok());
    const Vec2 size = (*renderer)->textMeasurer().Measure("hello", 20, true, 0);
    EXPECT_GT(size.x, 0);
    EXPECT_GT(size.y, 0);
    DrawList list;
    TextCommand label;
    label.rect = {0, 0, 100, 100};
    label.text = "hello";
    list.AddText(label);
    (*renderer)->Draw(list);
    log::SetQuiet(false);
    EXPECT_TRUE(capture.Contains("cannot open font"));
    // Measuring and drawing both need a font, but the failure is reported once and not on each
    // use.
    EXPECT_EQ(capture.Count("cannot open font"), 1u);
}

TEST(TextFonts, MeasuredWidthMatchesTheDrawnLabel) {
    auto created = Renderer::CreateHeadless(400, 100);
    ASSERT_TRUE(created.ok());
    Renderer& renderer = **created;
    renderer.SetClearColor(colors::kWhite);
    DrawList list;
    TextCommand label;
    label.rect = {0, 0, 400, 100};
    label.text = "Level 12";
    label.fontSize = 40;
    label.color = colors::kBlack;
    // Left alignment starts the text at x 0, so the last dark column can be compared directly with
    // the measured width.
    label.alignment = TextAnchor::MiddleLeft;
    list.AddText(label);
    renderer.Draw(list);
    // Both start outside the range they will hold. If nothing is drawn they keep these values and
    // the checks below fail.
    int right = -1, left = 400;
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 400; ++x)
            if (renderer.ReadPixel(x, y).r < 0.5f) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
    const float measured = renderer.textMeasurer().Measure("Level 12", 40, false, 0).x;
    EXPECT_LE(left, 5);
    // The last dark column is an index, so one is added to make it a width. The slack covers the
    // blank space a glyph may have at its sides.
    EXPECT_NEAR(right + 1, measured, 5);
}

}  // namespace
}  // namespace engine
