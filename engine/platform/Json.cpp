/*
 * Turns JSON parse failures and shape mismatches into readable text that says where the fault
 * lies. Locate walks down from the root, comparing a document with a sample of the expected shape,
 * while a FieldError grows outward as Within puts steps in front of its path. Both write places as
 * JSON Pointers, with keys passed through Escape.
 */
#include "engine/platform/Json.h"

#include <utility>

namespace engine::json {

// The base is initialized before the members, so the message copies path and reason before they
// are moved from.
FieldError::FieldError(std::string path, std::string reason)
    : std::runtime_error("at " + (path.empty() ? std::string("the top level") : path) + ": " +
                         reason),
      path_(std::move(path)),
      reason_(std::move(reason)) {}

namespace detail {
namespace {

// JSON Pointer escaping of one key.
std::string Escape(const std::string& key) {
    std::string out;
    for (char c : key) {
        // One pass keeps the tildes it adds from being escaped again: "a/b~c" becomes "a~1b~0c".
        if (c == '~') {
            out += "~0";
        } else if (c == '/') {
            out += "~1";
        } else {
            out += c;
        }
    }
    return out;
}

bool SameKind(const nlohmann::json& expected, const nlohmann::json& actual) {
    if (expected.is_null()) return true;  // an empty optional says nothing about the kind
    // Signed, unsigned and floating numbers are distinct types in the library, so 3 against 2.5
    // would otherwise mismatch.
    if (expected.is_number() && actual.is_number()) return true;
    return expected.type() == actual.type();
}

std::string Locate(const nlohmann::json& expected, const nlohmann::json& actual,
                   const std::string& path) {
    if (!SameKind(expected, actual)) {
        return "at " + (path.empty() ? std::string("the top level") : path) + ": expected " +
               expected.type_name() + ", found " + actual.type_name();
    }
    if (expected.is_object()) {
        for (const auto& [key, value] : expected.items()) {
            auto found = actual.find(key);
            // An absent key is no mismatch, and keys found only in actual are not looked at.
            if (found == actual.end()) continue;
            std::string where = Locate(value, *found, path + "/" + Escape(key));
            if (!where.empty()) return where;
        }
    } else if (expected.is_array() && !expected.empty()) {
        // The first expected element is the sample for each actual one: [1] against [2,"x"]
        // reports "/1".
        for (size_t i = 0; i < actual.size(); ++i) {
            std::string where = Locate(expected[0], actual[i], path + "/" + std::to_string(i));
            if (!where.empty()) return where;
        }
    }
    return {};
}

}  // namespace

FieldError KindError(const char* expected, const char* found) {
    return FieldError("", std::string("expected ") + expected + ", found " + found);
}

void ExpectObject(const nlohmann::json& j) {
    if (!j.is_object()) throw KindError("object", j.type_name());
}

std::string Describe(const std::exception& e) {
    std::string_view text = e.what();
    if (text.starts_with("[json.exception.")) {
        size_t end = text.find("] ");
        if (end != std::string_view::npos) text.remove_prefix(end + 2);
    }
    return std::string(text);
}

std::string LocateMismatch(const nlohmann::json& expected, const nlohmann::json& actual) {
    return Locate(expected, actual, "");
}

std::string Dump(const nlohmann::json& j) {
    // Invalid UTF-8 becomes the replacement character; the default handler would throw.
    return j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::string Dump(const nlohmann::ordered_json& j) {
    return j.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

}  // namespace detail

FieldError FieldError::Within(std::string_view step) const {
    // path_ is already escaped, so only the new step is: "/x" within "list" gives "/list/x".
    return FieldError("/" + detail::Escape(std::string(step)) + path_, reason_);
}

Result<nlohmann::json> Parse(std::string_view text) {
    try {
        return nlohmann::json::parse(text.begin(), text.end());
    } catch (const std::exception& e) {
        return Error{"JSON " + detail::Describe(e)};
    }
}

}  // namespace engine::json
