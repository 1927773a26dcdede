#include "services/telemetry/QueryText.h"

#include <cstdio>

namespace services {

std::string QueryEscaped(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (unsigned char c : text) {
        const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                           (c >= '0' && c <= '9') || c == '-' || c == '.' || c == '_' || c == '~';
        if (plain) {
            out += static_cast<char>(c);
        } else {
            char escaped[4];
            std::snprintf(escaped, sizeof escaped, "%%%02X", c);
            out += escaped;
        }
    }
    return out;
}

std::string WithoutUserInfo(std::string_view url, bool* removed) {
    if (removed != nullptr) *removed = false;
    const std::size_t scheme = url.find("://");
    if (scheme == std::string_view::npos) return std::string(url);
    const std::size_t authority = scheme + 3;
    const std::size_t end = url.find_first_of("/?#", authority);
    const std::string_view host = url.substr(
        authority, end == std::string_view::npos ? std::string_view::npos : end - authority);
    const std::size_t at = host.rfind('@');
    if (at == std::string_view::npos) return std::string(url);
    if (removed != nullptr) *removed = true;
    std::string out(url.substr(0, authority));
    out += url.substr(authority + at + 1);
    return out;
}

}  // namespace services
