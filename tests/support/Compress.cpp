/*
 * Compresses a whole string in memory with zlib, for tests that need compressed data.
 */
#include "tests/support/Compress.h"

#include <zlib.h>

namespace testing_support {

std::string Compress(const std::string& data, int windowBits) {
    z_stream z{};
    if (deflateInit2(&z, Z_BEST_COMPRESSION, Z_DEFLATED, windowBits, 8, Z_DEFAULT_STRATEGY) !=
        Z_OK) {
        return {};
    }
    // deflateBound gives the largest size the result can have, so one deflate call with Z_FINISH
    // is enough and no output loop is needed.
    std::string out(deflateBound(&z, data.size()), '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    z.avail_in = static_cast<uInt>(data.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    const int rc = deflate(&z, Z_FINISH);
    out.resize(z.total_out);
    deflateEnd(&z);
    return rc == Z_STREAM_END ? out : std::string();
}

}  // namespace testing_support
