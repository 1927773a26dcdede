#pragma once

#include <optional>
#include <string_view>

namespace game {

// The level number of a resource name "Level_N", N in plain decimal without leading zeros
// (the form the load path builds); nothing for any other name.
std::optional<int> LevelNumber(std::string_view name);

// The level count of a difficulty whose documents lie in the resource folder `folder`
// ("Easy"): the highest N of its Level_N documents + 1, at least 1. Found from the file names
// alone. Numbers missing below the highest are logged; loading passes over them to the next
// level, so one missing document hides nothing after it.
int CountLevels(std::string_view folder);

}  // namespace game
