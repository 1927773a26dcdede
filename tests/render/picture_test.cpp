// Pictures: decoded from PNG and JPEG bytes with every bad file refused, and drawn stretched
// over a shape, cut to it and tinted.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>

#include <cmath>
#include <memory>
#include <string>

#include "engine/render/Renderer.h"
#include "engine/render/RgbaImage.h"
#include "tests/support/ReadFile.h"
#include "tests/support/TempDir.h"

namespace engine {
namespace {

// Takes four bytes per pixel, row by row from the top. The caller must supply width x height x 4
// of them, 24 for a 3 x 2 picture, as the count is not checked here.
RgbaImage Picture(int width, int height, std::initializer_list<std::uint8_t> rgba) {
    RgbaImage image;
    image.width = width;
    image.height = height;
    image.pixels.assign(rgba);
    return image;
}

using testing_support::ReadFile;

// Goes through a real file because SavePng writes to a path. The name is fixed, so a second call
// with the same folder overwrites the first file.
std::string PngBytes(const RgbaImage& image, const std::filesystem::path& dir) {
    const std::filesystem::path file = dir / "p.png";
    EXPECT_TRUE(SavePng(image, file).ok());
    return ReadFile(file);
}

// Compares red, green and blue only; a difference in alpha goes unnoticed. The default tolerance
// is three steps of an 8-bit channel.
bool Near(Color a, Color b, float tolerance = 3.0f / 255.0f) {
    return std::fabs(a.r - b.r) <= tolerance && std::fabs(a.g - b.g) <= tolerance &&
           std::fabs(a.b - b.b) <= tolerance;
}

TEST(DecodeImage, APngComesBackPixelForPixelAndAJpegAtItsSizeAndColour) {
    testing_support::TempDir dir;
    // Some pixels have colour under zero or very low alpha, such as 0, 0, 255, 0. They would come
    // back changed if the picture were multiplied by its alpha on the way.
    const RgbaImage picture = Picture(3, 2, {255, 0,  0,  255, 0,   255, 0,  128, 0, 0, 255, 0,
                                             10,  20, 30, 255, 200, 100, 50, 255, 1, 2, 3,   4});
    Result<RgbaImage> png = DecodeImage(PngBytes(picture, dir.path()));
    ASSERT_TRUE(png.ok()) << png.error();
    EXPECT_EQ(png->width, 3);
    EXPECT_EQ(png->height, 2);
    EXPECT_EQ(png->pixels, picture.pixels);

    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 24, 16, 32, SDL_PIXELFORMAT_RGBA32);
    ASSERT_NE(surface, nullptr);
    SDL_FillRect(surface, nullptr, SDL_MapRGBA(surface->format, 40, 120, 200, 255));
    const std::filesystem::path jpeg = dir / "p.jpg";
    ASSERT_EQ(IMG_SaveJPG(surface, jpeg.string().c_str(), 90), 0) << IMG_GetError();
    SDL_FreeSurface(surface);
    Result<RgbaImage> decoded = DecodeImage(ReadFile(jpeg));
    ASSERT_TRUE(decoded.ok()) << decoded.error();
    EXPECT_EQ(decoded->width, 24);
    EXPECT_EQ(decoded->height, 16);
    // The pixel at column 12, row 8, in the middle of the picture: (8 * 24 + 12) * 4 is byte 816.
    // JPEG is lossy, so the colour is compared with some slack, while alpha must be exactly 255
    // because the format stores none.
    const std::uint8_t* p = &decoded->pixels[(8 * 24 + 12) * 4];
    EXPECT_NEAR(p[0], 40, 6);
    EXPECT_NEAR(p[1], 120, 6);
    EXPECT_NEAR(p[2], 200, 6);
    EXPECT_EQ(p[3], 255);
}

// A PNG signature and an IHDR chunk claiming the given size, and nothing else.
std::string PngHeader(std::uint32_t width, std::uint32_t height) {
    // The length is given because the text contains zero bytes, at which a plain C string would
    // end.
    std::string bytes("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR", 16);
    for (std::uint32_t v : {width, height})
        for (int shift = 24; shift >= 0; shift -= 8) bytes += static_cast<char>(v >> shift & 0xFF);
    // No picture data follows the header, so a refusal that quotes the size can only have come
    // from reading the header.
    return bytes + std::string("\x08\x06\0\0\0", 5) + std::string(4, '\0');
}

TEST(DecodeImage, WhatIsNotAWholeSensiblePictureIsAnErrorNeverACrash) {
    testing_support::TempDir dir;
    RgbaImage big;
    big.width = 64;
    big.height = 64;
    big.pixels.assign(64 * 64 * 4, 0x5A);
    // A whole, valid file, so that the cases cut from it are wrong only in their length.
    const std::string good = PngBytes(big, dir.path());
    struct Case {
        const char* what;
        std::string bytes;
        // A part of the expected error. It shows at which stage the bytes were refused, not merely
        // that they were.
        const char* reason;
    };
    // The cases run from bytes with no known signature, through damaged headers and senseless
    // sizes, to data that only fails in the decoder. The size must be checked before memory is set
    // aside: 100000 x 100000 pixels at four bytes each would take 40,000,000,000 bytes.
    const Case cases[] = {
        {"empty", "", "not a PNG or JPEG"},
        {"a web page", "<html><body>Not found</body></html>", "not a PNG or JPEG"},
        {"a GIF", "GIF89a\x01\x00\x01\x00", "not a PNG or JPEG"},
        {"the signature alone", good.substr(0, 8), "damaged PNG header"},
        {"cut in half", good.substr(0, good.size() / 2), "cannot decode"},
        {"a huge claimed size", PngHeader(100000, 100000), "100000 x 100000"},
        {"a zero width", PngHeader(0, 10), "0 x 10"},
        {"a JPEG claiming 60000 lines",
         std::string("\xFF\xD8\xFF\xC0\x00\x11\x08\xEA\x60\x00\x10\x03", 12), "60000"},
        {"a JPEG without a frame", std::string("\xFF\xD8\xFF\xE0\x00\x02", 6), "damaged JPEG"},
        // A JPEG's first bytes and frame, then a vector drawing of the same size: only the
        // JPEG decoder may read it, never the image library's other decoders.
        {"a drawing behind a JPEG header",
         std::string("\xFF\xD8\xFF\xC1\xFF\xFF\x08\x01\x01\x01\x01\x03", 12) +
             "<svg xmlns='http://www.w3.org/2000/svg' width='257' height='257'>"
             "<rect width='257' height='257' fill='red'/></svg>",
         "cannot decode"},
    };
    for (const Case& c : cases) {
        Result<RgbaImage> decoded = DecodeImage(c.bytes);
        // The loop reads the error text next, which is there only if decoding failed.
        ASSERT_FALSE(decoded.ok()) << c.what;
        EXPECT_NE(decoded.error().find(c.reason), std::string::npos)
            << c.what << ": " << decoded.error();
    }
}

// Draws one picture at a time with a headless renderer and reads the pixels back. The renderer
// lasts for the whole test, so a second draw is made over the result of the first.
class PictureDrawing : public ::testing::Test {
  protected:
    void SetUp() override {
        auto created = Renderer::CreateHeadless(120, 120);
        // A failed ASSERT in SetUp keeps the test body from running with a null renderer.
        ASSERT_TRUE(created.ok()) << created.error();
        renderer = std::move(created).value();
        // The expected blends below are worked out over white, so they depend on this colour.
        renderer->SetClearColor(colors::kWhite);
    }
    // Builds a new list with a single shape and passes on the renderer's count, which is 0 when
    // nothing had to be repainted.
    std::int64_t Draw(PicturePtr picture, Rect rect, ShapeKind shape = ShapeKind::Rectangle,
                      Color tint = colors::kWhite) {
        DrawList list;
        ShapeCommand command;
        command.rect = rect;
        command.color = tint;
        command.shape = shape;
        command.picture = std::move(picture);
        list.AddShape(command);
        return renderer->Draw(list);
    }
    Color At(int x, int y) { return renderer->ReadPixel(x, y); }
    std::unique_ptr<Renderer> renderer;
};

TEST_F(PictureDrawing, ThePictureFillsItsRectCutToTheShapeAndTinted) {
    // Red and green on top, blue and black below. Stretched over 10 to 110, the four pixels meet
    // at 60, and the points read at 30 and 90 lie well away from that seam, where neighbours could
    // blend.
    const auto quarters = std::make_shared<const RgbaImage>(
        Picture(2, 2, {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 0, 0, 0, 255}));
    Draw(quarters, {10, 10, 100, 100});
    EXPECT_TRUE(Near(At(30, 30), {1, 0, 0, 1}));
    EXPECT_TRUE(Near(At(90, 30), {0, 1, 0, 1}));
    EXPECT_TRUE(Near(At(30, 90), {0, 0, 1, 1}));
    EXPECT_TRUE(Near(At(90, 90), {0, 0, 0, 1}));
    EXPECT_TRUE(Near(At(5, 5), colors::kWhite)) << "nothing outside the rect";

    Draw(quarters, {10, 10, 100, 100}, ShapeKind::Circle);
    // The circle has its centre at 60, 60 and a radius of 50. The point 12, 12 is about 68 away
    // and outside; 30, 30 is about 42 away and inside.
    EXPECT_TRUE(Near(At(12, 12), colors::kWhite)) << "the circle's corner stays clear";
    EXPECT_TRUE(Near(At(30, 30), {1, 0, 0, 1}));

    Draw(quarters, {10, 10, 100, 100}, ShapeKind::Rectangle, Color{1, 1, 1, 0.5f});
    // Red is 0.5 * 1 + 0.5 * 1 = 1, while green and blue are 0.5 * 0 + 0.5 * 1 = 0.5.
    EXPECT_TRUE(Near(At(30, 30), {1, 0.5f, 0.5f, 1})) << "half the tint's alpha: half over white";
}

TEST_F(PictureDrawing, ShrinkingAveragesAndTransparentPixelsLendNoColour) {
    RgbaImage checks;
    checks.width = checks.height = 64;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            // A checkerboard of single pixels. Shrunk from 64 to 8, each drawn pixel covers 8 x 8
            // of them, 32 white and 32 black, so averaging gives 0.5. Picking one or a few source
            // pixels could give black or white instead.
            const std::uint8_t v = (x + y) % 2 == 0 ? 255 : 0;
            checks.pixels.insert(checks.pixels.end(), {v, v, v, 255});
        }
    Draw(std::make_shared<const RgbaImage>(checks), {0, 0, 8, 8});
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            EXPECT_TRUE(Near(At(x, y), {0.5f, 0.5f, 0.5f, 1}, 0.06f)) << x << "," << y;

    // Red beside a fully transparent green: the blend runs from red to the white behind,
    // never through green.
    Draw(std::make_shared<const RgbaImage>(Picture(2, 1, {255, 0, 0, 255, 0, 255, 0, 0})),
         {0, 20, 100, 10});
    for (int x = 0; x < 100; ++x) {
        const Color c = At(x, 25);
        // Red over white lowers green and blue by the same amount, so they stay equal. Green
        // leaking from the transparent pixel would raise g above b.
        EXPECT_NEAR(c.g, c.b, 1.5f / 255.0f) << x;
        // The half step allows for rounding where the blend has reached white and the channels are
        // equal.
        EXPECT_GE(c.r + 0.5f / 255.0f, c.g) << x;
    }
}

TEST_F(PictureDrawing, TheSamePictureDrawsNothingNewAndAnotherOneRepaints) {
    const auto one = std::make_shared<const RgbaImage>(Picture(1, 1, {255, 0, 0, 255}));
    const auto other = std::make_shared<const RgbaImage>(Picture(1, 1, {0, 0, 255, 255}));
    EXPECT_GT(Draw(one, {10, 10, 40, 40}), 0);
    // Nothing differs from the previous frame, so there is nothing to repaint.
    EXPECT_EQ(Draw(one, {10, 10, 40, 40}), 0);
    // Rect, shape and tint are the same as before; only the picture differs, so the comparison
    // between frames has to take it into account.
    EXPECT_GT(Draw(other, {10, 10, 40, 40}), 0);
    EXPECT_TRUE(Near(At(20, 20), {0, 0, 1, 1}));
}

}  // namespace
}  // namespace engine
