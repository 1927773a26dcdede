// The Graph picture body, decoded as the login controller decodes it. A body that is not a
// picture is an error value, never a crash; a picture is within the size limit, its pixel
// buffer holds exactly its size, and saved as the avatar file it decodes back to the same
// pixels.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/platform/Log.h"
#include "engine/render/RgbaImage.h"
#include "fuzz/Support.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    engine::log::SetQuiet(true);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    engine::Result<engine::RgbaImage> picture = engine::DecodeImage(fuzz::Bytes(data, size));
    if (!picture) {
        FUZZ_CHECK(!picture.error().empty(), "a refused picture gave no reason");
        return 0;
    }
    const engine::RgbaImage& image = *picture;
    FUZZ_CHECK(image.width >= 1 && image.height >= 1 && image.width <= engine::kMaxDecodedSide &&
                   image.height <= engine::kMaxDecodedSide,
               "a decoded picture is outside the size limit");
    FUZZ_CHECK(image.pixels.size() == static_cast<std::size_t>(image.width) * image.height * 4,
               "the pixel buffer does not hold the picture's size");

    const auto file = fuzz::ScratchDir() / "avatar.pic";
    FUZZ_CHECK(engine::SavePng(image, file).ok(), "a decoded picture cannot be saved");
    engine::Result<engine::RgbaImage> again = engine::DecodeImage(fuzz::Slurp(file));
    FUZZ_CHECK(again.ok(), "the saved avatar does not decode");
    FUZZ_CHECK(again->width == image.width && again->height == image.height &&
                   again->pixels == image.pixels,
               "the saved avatar decodes to other pixels");
    return 0;
}
