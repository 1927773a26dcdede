#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace devserver {

using Pairs = std::vector<std::pair<std::string, std::string>>;

// %XX sequences decoded (a malformed one stays as written); with `plusIsSpace`, '+' is a space,
// as in a form-encoded query.
std::string PercentDecode(std::string_view text, bool plusIsSpace);

// The name=value pairs of a raw query, decoded, in the order sent. A piece without '=' is a
// name with an empty value; empty pieces ("a=1&&b=2") are skipped.
Pairs DecodeQuery(std::string_view rawQuery);

// The value of the first pair named `name`, or "".
std::string Find(const Pairs& pairs, std::string_view name);

}  // namespace devserver
