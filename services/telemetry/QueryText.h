#pragma once

#include <string>
#include <string_view>

namespace services {

// A query value percent-encoded: only letters, digits and "-._~" pass as they are, so a value
// can neither add keys nor cut the address short.
std::string QueryEscaped(std::string_view text);

// `url` without a user name or password before its host: the services send no credentials.
// Sets `removed` when there was one.
std::string WithoutUserInfo(std::string_view url, bool* removed = nullptr);

}  // namespace services
