#include "game/board/Palette.h"

#include <string>

#include "engine/platform/Log.h"
#include "engine/platform/Prefs.h"

namespace game {

using engine::Color;

namespace {

// Digits on every cell background they can appear on keep a contrast ratio of at least 4.5
// (the theme test checks it); clues are the darkest (lightest on dark), entries take the
// theme's accent so they stand apart from clues at a glance.
constexpr Theme kLight{
    .darkColor = Color::Hex(0x344861),
    .lightColor = Color::Hex(0xF5F7FB),
    .defultNumColor = Color::Hex(0x1F2937),
    .rightNumColor = Color::Hex(0x1A44B8),
    .wroungNumColor = Color::Hex(0xB3261E),
    .hintNumColor = Color::Hex(0x4B5563),
    .boxNormalColor = Color::Hex(0xFFFFFF),
    .boxSelectedColor = Color::Hex(0xC9DFF7),
    .boxHighlight = Color::Hex(0xE6EDF5),
    .boxWithWorngNum = Color::Hex(0xF9D9DC),
};

constexpr Theme kDark{
    .darkColor = Color::Hex(0xE5E7EB),
    .lightColor = Color::Hex(0x121826),
    .defultNumColor = Color::Hex(0xF3F4F6),
    .rightNumColor = Color::Hex(0x9CC2FF),
    .wroungNumColor = Color::Hex(0xFF9B91),
    .hintNumColor = Color::Hex(0xAEB9CA),
    .boxNormalColor = Color::Hex(0x1E2533),
    .boxSelectedColor = Color::Hex(0x2F4264),
    .boxHighlight = Color::Hex(0x283245),
    .boxWithWorngNum = Color::Hex(0x56283A),
};

constexpr Theme kSepia{
    .darkColor = Color::Hex(0x5B4636),
    .lightColor = Color::Hex(0xF4ECD8),
    .defultNumColor = Color::Hex(0x3B2F24),
    .rightNumColor = Color::Hex(0x175A54),
    .wroungNumColor = Color::Hex(0xA1221B),
    .hintNumColor = Color::Hex(0x5E4E3E),
    .boxNormalColor = Color::Hex(0xFBF5E6),
    .boxSelectedColor = Color::Hex(0xE8D9B5),
    .boxHighlight = Color::Hex(0xF1E7D0),
    .boxWithWorngNum = Color::Hex(0xF4D2C4),
};

}  // namespace

const std::array<Theme, kThemeCount>& BuiltInThemes() {
    static constexpr std::array<Theme, kThemeCount> kThemes{kLight, kDark, kSepia};
    return kThemes;
}

int StoredThemeIndex() {
    const int stored = engine::Prefs::GetInt(kSelectedThemeKey, 0);
    if (stored < 0 || stored >= kThemeCount) {
        engine::LogError("ThemeManager: stored SelectedTheme " + std::to_string(stored) +
                         " is not a theme; using theme 0");
        return 0;
    }
    return stored;
}

namespace {
PaletteSource& Source() {
    static PaletteSource source;
    return source;
}
}  // namespace

void SetPaletteSource(PaletteSource source) {
    Source() = std::move(source);
}

const Theme& CurrentPalette() {
    if (const PaletteSource& source = Source()) {
        if (const Theme* theme = source()) return *theme;
    }
    return BuiltInThemes()[StoredThemeIndex()];
}

}  // namespace game
