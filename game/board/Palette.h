#pragma once

#include <array>
#include <functional>

#include "game/board/Theme.h"

// The colours the board draws with. Which theme is in force is the screens' choice (their
// theme manager registers itself as the source); without one, the player's stored choice among
// the built-in themes.
namespace game {

inline constexpr int kThemeCount = 3;
inline constexpr const char* kSelectedThemeKey = "SelectedTheme";

// Light (cool white and blue), Dark (slate and soft blue) and Sepia (warm paper and teal).
const std::array<Theme, kThemeCount>& BuiltInThemes();
// The stored choice; a value outside 0..2 is logged and read as 0.
int StoredThemeIndex();

// Answers the theme in force, or nullptr to fall back on the stored built-in one.
using PaletteSource = std::function<const Theme*()>;
void SetPaletteSource(PaletteSource source);
const Theme& CurrentPalette();

}  // namespace game
