/*
 * Keeps the choice of theme in the toggles themselves: SelectedToggle finds the one that is on,
 * and CurrentTheme uses its index into themes. Start wires the toggles, switches on the stored
 * choice and paints. From then on, switching a toggle on runs a listener that clears the others,
 * stores the index and calls UpdateTheme, which paints the listed elements before it tells the
 * subscribers.
 */
#include "game/screens/ThemeManager.h"

#include <string>

#include "engine/platform/Log.h"
#include "engine/platform/Prefs.h"

namespace game {

using engine::Color;

ThemeManager* ThemeManager::intance = nullptr;

const std::array<Theme, ThemeManager::kThemeCount>& ThemeManager::BuiltInThemes() {
    return game::BuiltInThemes();
}

int ThemeManager::StoredTheme() {
    return StoredThemeIndex();
}

const Theme& ThemeManager::Current() {
    return CurrentPalette();
}

void ThemeManager::Awake() {
    // The palette source below reads intance at each call instead of capturing this, so once
    // OnDestroy has cleared it the source returns nullptr and not a dangling pointer.
    intance = this;
    // The board draws with the theme this manager has in force.
    SetPaletteSource(
        []() -> const Theme* { return intance != nullptr ? &intance->CurrentTheme() : nullptr; });
}

void ThemeManager::Start() {
    SetUpToggle();
}

void ThemeManager::OnDestroy() {
    for (auto& [toggle, token] : listeners_) {
        // Toggles can outlive the manager, so its listeners are taken off those that still exist.
        if (engine::Toggle* t = toggle.get()) t->onValueChanged.Remove(token);
    }
    listeners_.clear();
    if (intance == this) intance = nullptr;
}

int ThemeManager::SelectedToggle() const {
    // Bounded by both lists, so the result is a valid index into themes even when the scene has
    // more toggles than themes.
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
        // The mark of the chosen theme, in that theme's ink on its own swatch.
        if (engine::Graphic* mark = toggle->graphic()) mark->SetColor(themes[k].darkColor);
        auto token = toggle->onValueChanged.Add([self = engine::MakeRef(this), k](bool on) {
            // Switching a toggle off ends here, so clearing the others below neither stores nor
            // repaints.
            if (!on || !self) return;
            // Toggles outside a toggle group would leave the old theme on and winning.
            for (std::size_t other = 0; other < self->themeToggles.size(); ++other) {
                // Must finish before UpdateTheme: with 0 still on after 2 is tapped,
                // SelectedToggle would answer 0.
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
    // Painted here in any case, since the stored choice may have no toggle to switch on.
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
