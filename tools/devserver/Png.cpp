/*
 * Writes PNG files by hand, with zlib for compression and checksums, and draws simple avatars to
 * put in them. AvatarPng hashes the id to a background colour, tests each pixel against two
 * circles and passes the pixels to EncodePng. EncodePng adds a filter byte to each row, compresses
 * the result and wraps it in chunks through PutChunk. An empty string means there is no picture.
 */
#include "tools/devserver/Png.h"

#include <zlib.h>

#include <algorithm>
#include <array>

namespace devserver {
namespace {

// Highest byte first, as PNG requires: 256 is written as 00 00 01 00.
void PutWord(std::string& out, std::uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>((value >> shift) & 0xff);
}

// One chunk: length, type, data and the CRC-32 of type and data.
void PutChunk(std::string& out, const char type[4], const std::string& data) {
    // The length counts the data alone, without the four type bytes, so an empty IEND chunk has
    // length 0.
    PutWord(out, static_cast<std::uint32_t>(data.size()));
    const std::string body = std::string(type, 4) + data;
    out += body;
    PutWord(out, static_cast<std::uint32_t>(crc32(0L, reinterpret_cast<const Bytef*>(body.data()),
                                                  static_cast<uInt>(body.size()))));
}

struct Rgb {
    std::uint8_t r, g, b;
};

// The hash is taken modulo this table's size, so adding, removing or moving entries changes the
// colours users already have.
constexpr std::array<Rgb, 8> kBackgrounds = {{{0x3b, 0x6e, 0xa8},
                                              {0x2e, 0x8b, 0x57},
                                              {0xb0, 0x5a, 0x2f},
                                              {0x7a, 0x4d, 0xa6},
                                              {0xa8, 0x3b, 0x5c},
                                              {0x2f, 0x7f, 0x8f},
                                              {0x8a, 0x7a, 0x2a},
                                              {0x55, 0x5f, 0x6e}}};

std::uint32_t Fnv1a(std::string_view text) {
    std::uint32_t hash = 2166136261u;
    // The unsigned multiplication wraps modulo 2^32, which the hash depends on. Bytes are read as
    // unsigned char so the result is the same whether plain char is signed or not.
    for (unsigned char c : text) hash = (hash ^ c) * 16777619u;
    return hash;
}

}  // namespace

std::string EncodePng(int width, int height, const std::vector<std::uint8_t>& rgb) {
    if (width <= 0 || height <= 0 ||
        rgb.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3) {
        return {};
    }
    // Each row starts with its filter type; 0 (none) is enough for pictures this small.
    std::string raw;
    // One extra byte per row for the filter type.
    raw.reserve(rgb.size() + static_cast<std::size_t>(height));
    const std::size_t stride = static_cast<std::size_t>(width) * 3;
    for (int y = 0; y < height; ++y) {
        raw += '\0';
        raw.append(reinterpret_cast<const char*>(rgb.data()) + y * stride, stride);
    }
    // packedSize goes in as the buffer's capacity and comes back from compress2 as the bytes used,
    // hence the resize afterwards.
    uLongf packedSize = compressBound(static_cast<uLong>(raw.size()));
    std::string packed(packedSize, '\0');
    if (compress2(reinterpret_cast<Bytef*>(packed.data()), &packedSize,
                  reinterpret_cast<const Bytef*>(raw.data()), static_cast<uLong>(raw.size()),
                  Z_BEST_COMPRESSION) != Z_OK) {
        return {};
    }
    packed.resize(packedSize);

    std::string header;
    PutWord(header, static_cast<std::uint32_t>(width));
    PutWord(header, static_cast<std::uint32_t>(height));
    header += '\x08';                // bits per channel
    header += '\x02';                // colour type: RGB
    header += std::string(3, '\0');  // deflate, adaptive filtering, no interlace

    // The signature is written with its explicit length of 8 bytes.
    std::string png("\x89PNG\r\n\x1a\n", 8);
    PutChunk(png, "IHDR", header);
    PutChunk(png, "IDAT", packed);
    PutChunk(png, "IEND", {});
    return png;
}

std::string AvatarPng(std::string_view id, int width, int height) {
    const Rgb back = kBackgrounds[Fnv1a(id) % kBackgrounds.size()];
    // One part background to three parts 0xf4, a pale tint of the same colour: a red of 0x3b gives
    // (59 + 732) / 4 = 197.
    const Rgb figure{static_cast<std::uint8_t>((back.r + 3 * 0xf4) / 4),
                     static_cast<std::uint8_t>((back.g + 3 * 0xf4) / 4),
                     static_cast<std::uint8_t>((back.b + 3 * 0xf4) / 4)};
    const double size = std::min(width, height);
    const double cx = width / 2.0;
    // At 100 × 100 the head has its centre at y = 40 and radius 19, ending at 59. The body's
    // centre is at 102, below the edge, with radius 40, so only its top from 62 down shows as
    // shoulders.
    const double headY = height * 0.40, headR = size * 0.19;
    const double bodyY = height * 1.02, bodyR = size * 0.40;
    std::vector<std::uint8_t> rgb;
    rgb.reserve(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // The 0.5 measures from the pixel's centre, which keeps the figure symmetrical about
            // cx.
            const double px = x + 0.5 - cx;
            const double hy = y + 0.5 - headY, by = y + 0.5 - bodyY;
            const bool inside =
                px * px + hy * hy <= headR * headR || px * px + by * by <= bodyR * bodyR;
            const Rgb& c = inside ? figure : back;
            rgb.insert(rgb.end(), {c.r, c.g, c.b});
        }
    }
    return EncodePng(width, height, rgb);
}

}  // namespace devserver
