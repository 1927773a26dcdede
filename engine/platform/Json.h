#pragma once

#include <exception>
#include <string>
#include <string_view>
#include <type_traits>

#include <nlohmann/json.hpp>

#include "engine/platform/Log.h"
#include "engine/platform/Result.h"

// Declares a record's JSON form: nlohmann's NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT
// (missing keys keep the record's defaults) plus a writer for nlohmann::ordered_json, so
// ToText keeps the fields in declaration order; nlohmann::json itself sorts its keys. Use it
// in the record's namespace; records nested in a record need it too.
#define ENGINE_JSON_RECORD(Type, ...)                                                           \
    NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(Type, __VA_ARGS__)                          \
    inline void to_json(nlohmann::ordered_json& nlohmann_json_j, const Type& nlohmann_json_t) { \
        NLOHMANN_JSON_EXPAND(NLOHMANN_JSON_PASTE(NLOHMANN_JSON_TO, __VA_ARGS__))                \
    }

// JSON helpers whose failures are values: no exception leaves them.
namespace engine::json {

namespace detail {

// nlohmann's message without its "[json.exception.…]" tag.
std::string Describe(const std::exception& e);
// Where `actual` first disagrees in kind with `expected` (a record's default written out),
// e.g. "at /cursor/row: expected number, found string"; empty when nothing is found. Inside
// arrays it can only look when the default holds an element.
std::string LocateMismatch(const nlohmann::json& expected, const nlohmann::json& actual);
// Compact text; invalid UTF-8 in strings is replaced with U+FFFD rather than thrown on.
std::string Dump(const nlohmann::json& j);
std::string Dump(const nlohmann::ordered_json& j);

template <class T>
concept OrderedWritable = requires(nlohmann::ordered_json& j, const T& t) {
    nlohmann::ordered_json::json_serializer<T, void>::to_json(j, t);
};

template <class T>
concept DefaultWritable = std::is_default_constructible_v<T> && requires(nlohmann::json& j) {
    nlohmann::json::json_serializer<T, void>::to_json(j, T{});
};

}  // namespace detail

Result<nlohmann::json> Parse(std::string_view text);

// Converts with get<T>(); a value of the wrong kind gives an error naming where it is.
template <class T>
Result<T> FromJson(const nlohmann::json& j) {
    try {
        return j.template get<T>();
    } catch (const nlohmann::json::exception& e) {
        std::string where;
        if constexpr (detail::DefaultWritable<T>) {
            try {
                where = detail::LocateMismatch(nlohmann::json(T{}), j);
            } catch (const std::exception&) {
                // The location is a courtesy; the error below stands without it.
            }
        }
        return Error{"JSON does not fit" + (where.empty() ? std::string() : " " + where) + ": " +
                     detail::Describe(e)};
    } catch (const std::exception& e) {
        return Error{"JSON conversion failed: " + detail::Describe(e)};
    }
}

template <class T>
Result<T> FromText(std::string_view text) {
    Result<nlohmann::json> parsed = Parse(text);
    if (!parsed) return Error{parsed.error()};
    return FromJson<T>(*parsed);
}

// Compact text of a record (declaration order with ENGINE_JSON_RECORD). On the rare failure
// (a to_json that throws) it logs and returns an empty string, which never parses as data.
template <class T>
std::string ToText(const T& record) {
    try {
        if constexpr (detail::OrderedWritable<T>) {
            return detail::Dump(nlohmann::ordered_json(record));
        } else {
            return detail::Dump(nlohmann::json(record));
        }
    } catch (const std::exception& e) {
        LogError("json: cannot write a record: " + detail::Describe(e));
        return {};
    }
}

}  // namespace engine::json
