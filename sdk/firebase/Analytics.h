#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace sdk::firebase {

// One parameter of an event: a name with a text, integer or floating-point value.
struct Parameter {
    std::string name;
    std::variant<std::string, std::int64_t, double> value;

    Parameter(std::string name, std::string text) : name(std::move(name)), value(std::move(text)) {}
    Parameter(std::string name, const char* text)
        : name(std::move(name)), value(std::string(text)) {}
    Parameter(std::string name, std::int64_t number) : name(std::move(name)), value(number) {}
    Parameter(std::string name, int number) : name(std::move(name)), value(std::int64_t{number}) {}
    Parameter(std::string name, double number) : name(std::move(name)), value(number) {}
};

// Events as the analytics service receives them: each one is appended as a JSON line
// {"name", "parameters" (in their order), "time" (UTC, ISO-8601)} to analytics.jsonl in the
// data folder. Safe from any thread; one small append per event.
class Analytics {
  public:
    static void LogEvent(std::string_view name, const std::vector<Parameter>& parameters = {});
    // While off, events are dropped. On at start.
    static void SetAnalyticsCollectionEnabled(bool enabled);
    static bool IsAnalyticsCollectionEnabled();

    // The line LogEvent appends for an event logged at `utcTicks` (without the newline).
    static std::string EventLine(std::string_view name, const std::vector<Parameter>& parameters,
                                 std::int64_t utcTicks);
};

}  // namespace sdk::firebase
