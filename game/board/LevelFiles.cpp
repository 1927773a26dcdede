/*
 * Works out how many levels a folder holds from its resource names. CountLevels passes each listed
 * name through LevelNumber, tracks the highest number and how many names matched, and returns the
 * highest + 1 because numbering starts at 0. A failed listing and a folder without matches both
 * log and give 1.
 */
#include "game/board/LevelFiles.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <string>
#include <vector>

#include "engine/platform/Log.h"
#include "engine/platform/Resources.h"

namespace game {

std::optional<int> LevelNumber(std::string_view name) {
    constexpr std::string_view kPrefix = "Level_";
    if (!name.starts_with(kPrefix)) return std::nullopt;
    const std::string_view digits = name.substr(kPrefix.size());
    // "Level_0" passes this test, "Level_07" and a bare "Level_" do not.
    if (digits.empty() || (digits.size() > 1 && digits.front() == '0')) return std::nullopt;
    int value = 0;
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    // from_chars stops at the first character it can't use, so "Level_12b" is caught by the end
    // check, "Level_-3" by the sign check and a number too big for int by ec.
    if (ec != std::errc() || end != digits.data() + digits.size() || value < 0) return std::nullopt;
    // The count is the highest number + 1, which must still be an int.
    if (value == INT_MAX) return std::nullopt;
    return value;
}

int CountLevels(std::string_view folder) {
    const std::string where = "levels of " + std::string(folder);
    engine::Result<std::vector<std::string>> names = engine::Resources::List(folder);
    if (!names) {
        engine::LogError(where + ": " + names.error() + "; counting 1");
        return 1;
    }
    int highest = -1;
    long long present = 0;
    for (const std::string& name : *names) {
        if (std::optional<int> n = LevelNumber(name)) {
            highest = std::max(highest, *n);
            ++present;
        }
    }
    if (highest < 0) {
        engine::LogError(where + ": no Level_N documents; counting 1");
        return 1;
    }
    const long long count = static_cast<long long>(highest) + 1;
    // With Level_0, Level_1 and Level_4 the highest is 4, count is 5 and present is 3, so 2
    // numbers are reported.
    if (present < count) {
        engine::LogError(where + ": " + std::to_string(count - present) + " of the numbers 0 to " +
                         std::to_string(highest) + " have no document; they are skipped");
    }
    return static_cast<int>(count);
}

}  // namespace game
