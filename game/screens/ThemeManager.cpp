#include "game/screens/ThemeManager.h"

#include <string>

#include "engine/platform/Log.h"
#include "engine/platform/Prefs.h"

namespace game {

using engine::Color;

ThemeManager* ThemeManager::intance = nullptr;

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

const std::array<Theme, ThemeManager::kThemeCount>& ThemeManager::BuiltInThemes() {
    static constexpr std::array<Theme, kThemeCount> kThemes{kLight, kDark, kSepia};
    return kThemes;
}

int ThemeManager::StoredTheme() {
    const int stored = engine::Prefs::GetInt(KEY_SELECTED_THEME, 0);
    if (stored < 0 || stored >= kThemeCount) {
        engine::LogError("ThemeManager: stored SelectedTheme " + std::to_string(stored) +
                         " is not a theme; using theme 0");
        return 0;
    }
    return stored;
}

const Theme& ThemeManager::Current() {
    if (intance != nullptr) return intance->CurrentTheme();
    return BuiltInThemes()[StoredTheme()];
}

void ThemeManager::Awake() {
    intance = this;
}

void ThemeManager::Start() {
    SetUpToggle();
}

void ThemeManager::OnDestroy() {
    for (auto& [toggle, token] : listeners_) {
        if (engine::Toggle* t = toggle.get()) t->onValueChanged.Remove(token);
    }
    listeners_.clear();
    if (intance == this) intance = nullptr;
}

int ThemeManager::SelectedToggle() const {
    for (std::size_t k = 0; k < themeToggles.size() && k < themes.size(); ++k) {
        if (const engine::Toggle* toggle = themeToggles[k].get(); toggle && toggle->isOn()) {
            return static_cast<int>(k);
        }
    }
    return 0;
}

const Theme& ThemeManager::CurrentTheme() const {
    return themes[SelectedToggle()];
}

void ThemeManager::SetUpToggle() {
    if (setUp_) return;  // a second wiring would store and repaint twice per tap
    setUp_ = true;
    for (int k = 0; k < kThemeCount && k < static_cast<int>(themeToggles.size()); ++k) {
        engine::Toggle* toggle = themeToggles[k].get();
        if (toggle == nullptr) continue;
        if (engine::Graphic* swatch = toggle->targetGraphic())
            swatch->SetColor(themes[k].lightColor);
        auto token = toggle->onValueChanged.Add([self = engine::MakeRef(this), k](bool on) {
            if (!on || !self) return;
            // Toggles outside a toggle group would leave the old theme on and winning.
            for (std::size_t other = 0; other < self->themeToggles.size(); ++other) {
                engine::Toggle* t = self->themeToggles[other].get();
                if (t && static_cast<int>(other) != k) t->SetIsOn(false);
            }
            engine::Prefs::SetInt(KEY_SELECTED_THEME, k);
            self->UpdateTheme();
        });
        listeners_.emplace_back(themeToggles[k], token);
    }
    const int stored = StoredTheme();
    if (stored < static_cast<int>(themeToggles.size())) {
        if (engine::Toggle* toggle = themeToggles[stored].get()) toggle->SetIsOn(true);
    }
    UpdateTheme();
}

void ThemeManager::UpdateTheme() {
    const Theme& theme = CurrentTheme();
    for (const auto& element : lightColorElements) {
        if (engine::Graphic* g = element.get()) g->SetColor(theme.lightColor);
    }
    for (const auto& element : DarkColorElements) {
        if (engine::Graphic* g = element.get()) g->SetColor(theme.darkColor);
    }
    onThemeChanged.Raise(theme);
}

}  // namespace game
