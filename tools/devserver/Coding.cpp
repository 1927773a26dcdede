/*
 * Picks a content coding from an Accept-Encoding header and compresses reply bodies with zlib.
 * ChooseCoding cuts the header at commas, has Weight read each element's q value, and settles on a
 * Coding. That value then selects both the header name from CodingName and the wrapper Encode
 * writes, so the same one must go to both.
 */
#include "tools/devserver/Coding.h"

#include <zlib.h>

#include <cctype>
#include <cstdlib>

namespace devserver {
namespace {

std::string Lower(std::string_view text) {
    std::string out(text);
    // The cast to unsigned char is needed because std::tolower is undefined for negative values,
    // which a plain char above 0x7f can be.
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

std::string_view Trim(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    return text;
}

// The q value of one element ("gzip;q=0.5"); 1 when absent, 0 when unreadable, so a garbled
// weight never turns a coding on.
double Weight(std::string_view params) {
    while (!params.empty()) {
        const std::size_t semicolon = params.find(';');
        std::string_view param = Trim(params.substr(0, semicolon));
        params =
            semicolon == std::string_view::npos ? std::string_view{} : params.substr(semicolon + 1);
        // Parameters other than q are skipped, so the search goes on to the next semicolon.
        if (param.size() < 2 || (param[0] != 'q' && param[0] != 'Q') || param[1] != '=') continue;
        const std::string value(Trim(param.substr(2)));
        char* end = nullptr;
        const double q = std::strtod(value.c_str(), &end);
        // Refuses a value with no number ("q="), one with trailing characters ("0.5x") and one
        // outside 0 to 1.
        if (end == value.c_str() || *end != '\0' || q < 0.0 || q > 1.0) return 0.0;
        return q;
    }
    return 1.0;
}

}  // namespace

Coding ChooseCoding(std::string_view acceptEncoding) {
    // Empty means not named, which differs from a named coding with q = 0: only the former falls
    // back to "*".
    std::optional<double> gzip, deflate, any;
    while (!acceptEncoding.empty()) {
        const std::size_t comma = acceptEncoding.find(',');
        std::string_view element = acceptEncoding.substr(0, comma);
        acceptEncoding =
            comma == std::string_view::npos ? std::string_view{} : acceptEncoding.substr(comma + 1);
        const std::size_t semicolon = element.find(';');
        const std::string name = Lower(Trim(element.substr(0, semicolon)));
        const double q =
            semicolon == std::string_view::npos ? 1.0 : Weight(element.substr(semicolon + 1));
        if (name == "gzip" || name == "x-gzip") {
            gzip = q;
        } else if (name == "deflate") {
            deflate = q;
        } else if (name == "*") {
            any = q;
        }
    }
    // "gzip;q=0, *" refuses gzip, then gives deflate the 1.0 of "*". Weights are only tested
    // against 0, never compared, so "deflate, gzip;q=0.1" still yields gzip.
    if (gzip.value_or(any.value_or(0.0)) > 0.0) return Coding::Gzip;
    if (deflate.value_or(any.value_or(0.0)) > 0.0) return Coding::Deflate;
    return Coding::Identity;
}

const char* CodingName(Coding coding) {
    switch (coding) {
        case Coding::Gzip:
            return "gzip";
        case Coding::Deflate:
            return "deflate";
        case Coding::Identity:
            break;
    }
    return "";
}

std::optional<std::string> Encode(std::string_view data, Coding coding) {
    if (coding == Coding::Identity) return std::string(data);
    z_stream stream{};
    // 15 bits of window: the zlib wrapper; +16 asks zlib for the gzip wrapper instead.
    const int windowBits = coding == Coding::Gzip ? 15 + 16 : 15;
    if (deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, windowBits, 8, Z_DEFAULT_STRATEGY) !=
        Z_OK) {
        return std::nullopt;
    }
    // deflateBound needs the initialised stream. Room for the worst case lets a single deflate
    // call with Z_FINISH complete the output.
    std::string out(deflateBound(&stream, static_cast<uLong>(data.size())), '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    stream.avail_in = static_cast<uInt>(data.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    const int result = deflate(&stream, Z_FINISH);
    // total_out is read before deflateEnd, which in turn runs before the result is checked, so
    // zlib's state is freed on failure too.
    out.resize(stream.total_out);
    deflateEnd(&stream);
    if (result != Z_STREAM_END) return std::nullopt;
    return out;
}

}  // namespace devserver
