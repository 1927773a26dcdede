#pragma once

#include <string>
#include <string_view>

#include "engine/ui/Picture.h"

namespace services {

// The player logged in through the social network.
struct FacebookUser {
    std::string id;             // the network's user id
    engine::PicturePtr avatar;  // null when no picture decoded: a placeholder stands for it
    std::string name;           // from the SDK's profile; may be empty
};

// The profile picture's address: `base` + "/" + id + "/picture?width=N&height=N". The id is
// percent-encoded as one path segment, so no id can reach another path or add a query; an
// empty id gives an empty address.
std::string GraphPictureUrl(std::string_view base, std::string_view userId, int size);

// The placeholder's letter: the name's first character, a Latin one capitalised; "?" for an
// empty name.
std::string AvatarInitial(std::string_view name);

}  // namespace services
