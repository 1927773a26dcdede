#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace devserver {

// A content coding the server can send.
enum class Coding { Identity, Gzip, Deflate };

// The coding for a reply to a request with this Accept-Encoding header: gzip when the client
// takes it, else deflate, else none. Names are matched without regard to case, "x-gzip" is
// gzip, a q of 0 refuses a coding and "*" stands for every coding not named.
Coding ChooseCoding(std::string_view acceptEncoding);

// "gzip", "deflate" or "" (identity): the Content-Encoding value.
const char* CodingName(Coding coding);

// `data` encoded: gzip (RFC 1952) or deflate as HTTP means it, the zlib format (RFC 1950).
// Identity returns the data as it is; nullopt when zlib fails.
std::optional<std::string> Encode(std::string_view data, Coding coding);

}  // namespace devserver
