/*
 * Decodes URL query strings into key and value pairs. DecodeQuery splits the raw text first and
 * has PercentDecode treat each half afterwards, so an escaped "%26" or "%3D" ends up inside a
 * value instead of splitting it. Order and duplicates are kept, and Find returns the first match.
 */
#include "tools/devserver/Query.h"

namespace devserver {
namespace {

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

std::string PercentDecode(std::string_view text, bool plusIsSpace) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        // An escape needs two hex digits after it; otherwise the "%" is copied as it stands, so
        // "100%" and "%zz" come out unchanged.
        if (c == '%' && i + 2 < text.size()) {
            const int high = HexValue(text[i + 1]);
            const int low = HexValue(text[i + 2]);
            if (high >= 0 && low >= 0) {
                out += static_cast<char>(high * 16 + low);
                i += 2;
                continue;
            }
        }
        out += plusIsSpace && c == '+' ? ' ' : c;
    }
    return out;
}

Pairs DecodeQuery(std::string_view rawQuery) {
    Pairs pairs;
    while (!rawQuery.empty()) {
        const std::size_t amp = rawQuery.find('&');
        const std::string_view piece = rawQuery.substr(0, amp);
        rawQuery = amp == std::string_view::npos ? std::string_view{} : rawQuery.substr(amp + 1);
        if (piece.empty()) continue;
        // Only the first "=" splits: "a=b=c" gives "a" and "b=c". Without one, the whole piece is
        // a key with an empty value.
        const std::size_t eq = piece.find('=');
        pairs.emplace_back(PercentDecode(piece.substr(0, eq), true),
                           eq == std::string_view::npos
                               ? std::string()
                               : PercentDecode(piece.substr(eq + 1), true));
    }
    return pairs;
}

// A missing name and an empty value both give an empty string.
std::string Find(const Pairs& pairs, std::string_view name) {
    for (const auto& [key, value] : pairs) {
        if (key == name) return value;
    }
    return {};
}

}  // namespace devserver
