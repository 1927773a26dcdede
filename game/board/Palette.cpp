#include "game/board/Palette.h"

#include <string>

#include "engine/platform/Log.h"
#include "engine/platform/Prefs.h"

namespace game {

using engine::Color;

namespace {

// Digits on every cell background they can appear on keep a contrast ratio of at least 4.5,
// and the five cell backgrounds (plain, peer, identical digit, selected, wrong) stay at least
// 8 CIEDE2000 units apart (the theme test checks both). Clues are the darkest (lightest on
// dark), entries take the theme's accent so they stand apart from clues at a glance; the
// selection is the strongest tint, identical digits take a second hue, peers the faintest.
constexpr Theme kLight{
    .darkColor = Color::Hex(0x344861),
    .lightColor = Color::Hex(0xF5F7FB),
    .defultNumColor = Color::Hex(0x1F2937),
    .rightNumColor = Color::Hex(0x163A9E),
    .wroungNumColor = Color::Hex(0x9C1C16),
    .hintNumColor = Color::Hex(0x3F4A5A),
    .boxNormalColor = Color::Hex(0xFFFFFF),
    .boxSelectedColor = Color::Hex(0xA3C6F7),
    .boxHighlight = Color::Hex(0xDDE6F2),
    .boxWithWorngNum = Color::Hex(0xF8CDD0),
    .boxIdentical = Color::Hex(0xCCCDF3),
};

constexpr Theme kDark{
    .darkColor = Color::Hex(0xE5E7EB),
    .lightColor = Color::Hex(0x10151F),
    .defultNumColor = Color::Hex(0xF3F4F6),
    .rightNumColor = Color::Hex(0xA9CBFF),
    .wroungNumColor = Color::Hex(0xFFADA5),
    .hintNumColor = Color::Hex(0xBAC4D4),
    .boxNormalColor = Color::Hex(0x1A202E),
    .boxSelectedColor = Color::Hex(0x234E8A),
    .boxHighlight = Color::Hex(0x2A3550),
    .boxWithWorngNum = Color::Hex(0x5E2434),
    .boxIdentical = Color::Hex(0x3F3A72),
};

constexpr Theme kSepia{
    .darkColor = Color::Hex(0x5B4636),
    .lightColor = Color::Hex(0xF4ECD8),
    .defultNumColor = Color::Hex(0x3B2F24),
    .rightNumColor = Color::Hex(0x175A54),
    .wroungNumColor = Color::Hex(0x9A1F18),
    .hintNumColor = Color::Hex(0x54463A),
    .boxNormalColor = Color::Hex(0xFBF5E6),
    .boxSelectedColor = Color::Hex(0xB0D6CD),
    .boxHighlight = Color::Hex(0xE9DABA),
    .boxWithWorngNum = Color::Hex(0xF4C9BC),
    .boxIdentical = Color::Hex(0xE7CC84),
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
