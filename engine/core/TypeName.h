#pragma once

#include <string_view>

namespace engine {

// The unqualified name of a class, known at compile time: TypeName<kit::HelperMono>() is
// "HelperMono". Used where objects are named after the class they hold.
template <class T>
constexpr std::string_view TypeName() {
    std::string_view pretty = __PRETTY_FUNCTION__;  // "... [with T = ns::Name; ...]"
    const auto begin = pretty.find("T = ") + 4;
    const auto end = pretty.find_first_of(";]", begin);
    std::string_view full = pretty.substr(begin, end - begin);
    const auto colon = full.rfind("::");
    return colon == std::string_view::npos ? full : full.substr(colon + 2);
}

}  // namespace engine
