#pragma once

#include <array>
#include <utility>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Toggle.h"
#include "game/board/Palette.h"
#include "game/board/Theme.h"

namespace game {

// Owns the colour themes, remembers the player's choice under "SelectedTheme", paints the
// registered screen elements and gives the board the colours in force. The scene fills the
// lists before the first frame; Start wires the toggles.
class ThemeManager : public engine::Behaviour {
  public:
    static constexpr const char* KEY_SELECTED_THEME = kSelectedThemeKey;
    static constexpr int kThemeCount = game::kThemeCount;

    // The manager of the scene, set when it is created; nullptr when there is none.
    static ThemeManager* intance;

    // Painted with the current theme's lightColor / darkColor; missing elements are skipped.
    std::vector<engine::Ref<engine::Graphic>> lightColorElements;
    std::vector<engine::Ref<engine::Graphic>> DarkColorElements;
    // One per theme, in theme order; each shows its theme's lightColor, with its mark (the
    // toggle's graphic, shown while it is on) in the theme's darkColor.
    std::vector<engine::Ref<engine::Toggle>> themeToggles;
    std::array<Theme, kThemeCount> themes = BuiltInThemes();

    // Raised by UpdateTheme with the theme now in force, for screens that recolour
    // themselves. The board does not listen: it takes the colours at its next redraw.
    engine::Event<const Theme&> onThemeChanged;

    // themes[SelectedToggle()].
    const Theme& CurrentTheme() const;
    // Index of the first toggle that is on; 0 when none is (or it has no theme).
    int SelectedToggle() const;
    // Colours the swatches, makes each toggle store its index when switched on, switches on
    // the stored choice and paints. Runs once; Start calls it.
    void SetUpToggle();
    // Paints the light elements, then the dark ones, and raises onThemeChanged.
    void UpdateTheme();

    // Light (cool white and blue), Dark (slate and soft blue) and Sepia (warm paper and teal).
    static const std::array<Theme, kThemeCount>& BuiltInThemes();
    // The stored choice; a value outside 0..2 is logged and read as 0.
    static int StoredTheme();
    // The current theme of intance, or without a manager the stored choice among the built-in
    // themes: for code that can run before or without the settings screen.
    static const Theme& Current();

  protected:
    void Awake() override;
    void Start() override;
    void OnDestroy() override;

  private:
    std::vector<std::pair<engine::Ref<engine::Toggle>, engine::Event<bool>::Token>> listeners_;
    bool setUp_ = false;
};

}  // namespace game
