#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace devserver {

// A PNG file of 8-bit RGB pixels, `rgb` holding width × height × 3 bytes row by row; empty
// when the sizes do not match or zlib fails.
std::string EncodePng(int width, int height, const std::vector<std::uint8_t>& rgb);

// A profile picture for user `id`: a head and shoulders on a colour picked by the id, so one
// user always gets the same picture and two users most likely different ones.
std::string AvatarPng(std::string_view id, int width, int height);

}  // namespace devserver
