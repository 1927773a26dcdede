#pragma once

#include <string>

namespace testing_support {

// `data` deflated at the best level: windowBits 31 writes a gzip stream, 15 a zlib stream
// (HTTP's "deflate"), -15 a raw deflate stream. Empty when zlib refuses.
std::string Compress(const std::string& data, int windowBits);

inline std::string Gzip(const std::string& data) {
    return Compress(data, 31);
}

}  // namespace testing_support
