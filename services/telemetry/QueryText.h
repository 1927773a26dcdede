#pragma once

#include <string>
#include <string_view>

namespace services {

// `url` without a user name or password before its host: the services send no credentials.
// Sets `removed` when there was one.
std::string WithoutUserInfo(std::string_view url, bool* removed = nullptr);

}  // namespace services
