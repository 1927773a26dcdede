/*
 * Cuts the user info out of a URL by plain text search, without decoding or validating it.
 */
#include "services/telemetry/QueryText.h"

namespace services {

std::string WithoutUserInfo(std::string_view url, bool* removed) {
    if (removed != nullptr) *removed = false;
    const std::size_t scheme = url.find("://");
    if (scheme == std::string_view::npos) return std::string(url);
    const std::size_t authority = scheme + 3;
    // The search stops where the path, query or fragment begins, so an '@' in those stays.
    const std::size_t end = url.find_first_of("/?#", authority);
    const std::string_view host = url.substr(
        authority, end == std::string_view::npos ? std::string_view::npos : end - authority);
    // The last '@' counts: "u:p@q@host" leaves "host".
    const std::size_t at = host.rfind('@');
    if (at == std::string_view::npos) return std::string(url);
    if (removed != nullptr) *removed = true;
    std::string out(url.substr(0, authority));
    out += url.substr(authority + at + 1);
    return out;
}

}  // namespace services
