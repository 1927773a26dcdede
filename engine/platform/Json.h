#pragma once

#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <limits>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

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

// Like ENGINE_JSON_RECORD, but read strictly: every field must be present and read with
// StrictGet (no rounding, no range overflow, no other kinds, arrays of their exact length);
// anything else is a FieldError naming where. For stored documents that must be whole.
#define ENGINE_JSON_STRICT_RECORD(Type, ...)                                                    \
    inline void to_json(nlohmann::json& nlohmann_json_j, const Type& nlohmann_json_t) {         \
        NLOHMANN_JSON_EXPAND(NLOHMANN_JSON_PASTE(NLOHMANN_JSON_TO, __VA_ARGS__))                \
    }                                                                                           \
    inline void to_json(nlohmann::ordered_json& nlohmann_json_j, const Type& nlohmann_json_t) { \
        NLOHMANN_JSON_EXPAND(NLOHMANN_JSON_PASTE(NLOHMANN_JSON_TO, __VA_ARGS__))                \
    }                                                                                           \
    inline void from_json(const nlohmann::json& nlohmann_json_j, Type& nlohmann_json_t) {       \
        ::engine::json::detail::ExpectObject(nlohmann_json_j);                                  \
        NLOHMANN_JSON_EXPAND(NLOHMANN_JSON_PASTE(ENGINE_JSON_STRICT_FROM, __VA_ARGS__))         \
    }
#define ENGINE_JSON_STRICT_FROM(field) \
    ::engine::json::detail::ReadField(nlohmann_json_j, #field, nlohmann_json_t.field);

// JSON helpers whose failures are values: no exception leaves them.
namespace engine::json {

// A value that does not fit the type it is read into, and where it sits (a JSON Pointer,
// empty for the value itself). Thrown by StrictGet and strict records; FromJson turns it
// into an error value.
class FieldError : public std::runtime_error {
  public:
    FieldError(std::string path, std::string reason);
    const std::string& path() const { return path_; }
    const std::string& reason() const { return reason_; }
    // The same fault seen from the value that holds this one under `step` (a key or index).
    FieldError Within(std::string_view step) const;

  private:
    std::string path_;
    std::string reason_;
};

namespace detail {

// "expected <kind>, found <kind of j>", in the words LocateMismatch uses.
FieldError KindError(const char* expected, const char* found);
void ExpectObject(const nlohmann::json& j);

template <class T>
struct IsStdArray : std::false_type {};
template <class E, std::size_t N>
struct IsStdArray<std::array<E, N>> : std::true_type {};
template <class T>
struct IsVector : std::false_type {};
template <class E, class A>
struct IsVector<std::vector<E, A>> : std::true_type {};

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

// get<T>() that refuses to guess: a bool takes only true or false, a whole-number T only a
// whole number in its range (nlohmann would cast 1.5 to 1, 2^32 to 0 and true to 1, and
// 1e300 is undefined), a floating T only a number it can hold, a string only a string, a
// std::array only an array of exactly its length, a vector only an array; elements are read
// the same way. Other types (records) read through their own from_json. Throws FieldError.
template <class T, class Json>
T StrictGet(const Json& j) {
    if constexpr (std::is_same_v<T, bool>) {
        if (!j.is_boolean()) throw detail::KindError("boolean", j.type_name());
        return j.template get<bool>();
    } else if constexpr (std::is_integral_v<T>) {
        if (!j.is_number()) throw detail::KindError("number", j.type_name());
        if (!j.is_number_integer()) {
            throw FieldError("", "expected a whole number, found " + detail::Dump(j));
        }
        const bool fits = j.is_number_unsigned()
                              ? j.template get<std::uint64_t>() <=
                                    static_cast<std::uint64_t>(std::numeric_limits<T>::max())
                              : std::in_range<T>(j.template get<std::int64_t>());
        if (!fits) throw FieldError("", "a whole number out of range: " + detail::Dump(j));
        return j.template get<T>();
    } else if constexpr (std::is_floating_point_v<T>) {
        if (!j.is_number()) throw detail::KindError("number", j.type_name());
        const double value = j.template get<double>();
        if (!(std::fabs(value) <= static_cast<double>(std::numeric_limits<T>::max()))) {
            throw FieldError("", "a number out of range: " + detail::Dump(j));
        }
        return static_cast<T>(value);
    } else if constexpr (std::is_same_v<T, std::string>) {
        if (!j.is_string()) throw detail::KindError("string", j.type_name());
        return j.template get<std::string>();
    } else if constexpr (detail::IsStdArray<T>::value || detail::IsVector<T>::value) {
        using Element = typename T::value_type;
        if (!j.is_array()) throw detail::KindError("array", j.type_name());
        T out{};
        if constexpr (detail::IsStdArray<T>::value) {
            if (j.size() != out.size()) {
                throw FieldError("", "expected an array of " + std::to_string(out.size()) +
                                         " entries, found " + std::to_string(j.size()));
            }
        }
        for (std::size_t i = 0; i < j.size(); ++i) {
            try {
                if constexpr (detail::IsStdArray<T>::value) {
                    out[i] = StrictGet<Element>(j[i]);
                } else {
                    out.push_back(StrictGet<Element>(j[i]));
                }
            } catch (const FieldError& e) {
                throw e.Within(std::to_string(i));
            } catch (const nlohmann::json::exception& e) {
                throw FieldError("/" + std::to_string(i), detail::Describe(e));
            }
        }
        return out;
    } else {
        return j.template get<T>();
    }
}

namespace detail {
// One field of a strict record: present, and read with StrictGet.
template <class T>
void ReadField(const nlohmann::json& j, const char* key, T& field) {
    auto it = j.find(key);
    if (it == j.end()) throw FieldError("/" + std::string(key), "missing");
    try {
        field = StrictGet<T>(*it);
    } catch (const FieldError& e) {
        throw e.Within(key);
    } catch (const nlohmann::json::exception& e) {
        throw FieldError("", Describe(e)).Within(key);
    }
}
}  // namespace detail

// Converts with StrictGet<T>(); a value of the wrong kind gives an error naming where it is.
// Records declared with ENGINE_JSON_RECORD keep their lenient reading inside.
template <class T>
Result<T> FromJson(const nlohmann::json& j) {
    try {
        return StrictGet<T>(j);
    } catch (const FieldError& e) {
        return Error{std::string("JSON does not fit ") + e.what()};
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
