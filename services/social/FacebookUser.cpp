/*
 * Two pure string helpers, one building the picture address and one picking the placeholder's
 * letter.
 */
#include "services/social/FacebookUser.h"

#include "engine/platform/Http.h"

namespace services {

std::string GraphPictureUrl(std::string_view base, std::string_view userId, int size) {
    if (userId.empty()) return {};
    if (base.ends_with('/')) base.remove_suffix(1);
    // The query encoding leaves dots alone, but in a path "." and ".." are steps, not names.
    std::string segment;
    // A user id of ".." becomes "%2E%2E" and stays a name.
    for (const char c : engine::PercentEncode(userId)) {
        if (c == '.') {
            segment += "%2E";
        } else {
            segment += c;
        }
    }
    const std::string side = std::to_string(size);
    return std::string(base) + "/" + segment + "/picture?width=" + side + "&height=" + side;
}

std::string AvatarInitial(std::string_view name) {
    if (name.empty()) return "?";
    const auto lead = static_cast<unsigned char>(name[0]);
    // The first UTF-8 byte tells the character's length: 0xC3 starts two bytes, 0xE2 three, so no
    // character is cut in half. Only plain a to z is capitalised below.
    const std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    std::string initial(name.substr(0, length));
    if (length == 1 && initial[0] >= 'a' && initial[0] <= 'z') initial[0] -= 'a' - 'A';
    return initial;
}

}  // namespace services
