#pragma once

#include <cstddef>
#include <functional>
#include <utility>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Event.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/ui/Color.h"
#include "engine/ui/Graphic.h"
#include "game/board/Theme.h"

namespace game {

// What a graphic shows of the theme. Every screen, panel, tutorial, dialog and toast names
// one of these; ColourOf is the only place that turns them into colours.
enum class ThemeRole {
    Background,  // the screen behind everything
    Ink,         // icons and titles on the background
    Muted,       // secondary text: captions, counters, notes on cards
    Card,        // cards, panels and pad keys
    CardText,    // text on a card
    Accent,      // filled buttons, badges, pointers
    AccentText,  // text and icons on an accent fill
    Soft,        // quiet buttons and icon backgrounds on a card
    Lines,       // the board's frame and box lines
    BoxLines,    // the thin lines between cells; outlines and switch tracks
    Scrim,       // the dark veil behind a modal card
    Cell,        // the board's own colours, for drawings of the board
    CellSelected,
    CellPeer,
    Clue,
    Entry,
    Wrong,
    Note,
    DotOff,  // a step dot that is not the current step
    ToastBackground,
    ToastText,
};

engine::Color ColourOf(const Theme& theme, ThemeRole role);

// Paints the graphics registered with it in the theme in force, and again at every theme
// change, so nothing keeps the colours of the theme it was made in. Lives on the scene's
// theme manager object; the graphics it holds may come and go (a destroyed one is dropped).
class ThemePainter : public engine::Behaviour {
  public:
    // The painter of the scene once it is awake; nullptr when there is none.
    static ThemePainter* Current() { return current_; }

    // Paints `graphic` in `role` now and at every change from now on.
    void Add(engine::Graphic& graphic, ThemeRole role);
    // Calls `paint` with the theme now and at every change while `owner` exists, for what is
    // more than one graphic in one role (colours a behaviour keeps, a redraw).
    void Follow(engine::GameObject& owner, std::function<void(const Theme&)> paint);
    // Paints everything registered in `theme`.
    void Apply(const Theme& theme);

    // Registered graphics and followers that still exist.
    std::size_t size() const;

  protected:
    void Awake() override;
    void Start() override;
    void OnDestroy() override;

  private:
    void Prune();

    std::vector<std::pair<engine::Ref<engine::Graphic>, ThemeRole>> graphics_;
    std::vector<std::pair<engine::Ref<engine::GameObject>, std::function<void(const Theme&)>>>
        followers_;
    std::size_t pruneAt_ = 64;
    engine::Event<const Theme&>::Token token_ = 0;
    bool subscribed_ = false;
    static inline ThemePainter* current_ = nullptr;
};

// With `painter`: registers `graphic` in `role`. Without one: paints it once in the theme in
// force, for screens built outside a themed scene.
void PaintWith(ThemePainter* painter, engine::Graphic& graphic, ThemeRole role);
// The same for a follower: `paint` runs now, and at every change when there is a painter.
void FollowWith(ThemePainter* painter, engine::GameObject& owner,
                std::function<void(const Theme&)> paint);

}  // namespace game
