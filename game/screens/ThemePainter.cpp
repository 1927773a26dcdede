/*
 * Turns theme roles into colours and keeps registered items in step with the theme. Add and Follow
 * paint at once and remember the item through a Ref; Apply walks both lists again with the theme
 * it is given. Start subscribes Apply to the manager's change event and OnDestroy withdraws it.
 * PaintWith and FollowWith go through a painter when they get one, and otherwise paint a single
 * time.
 */
#include "game/screens/ThemePainter.h"

#include <algorithm>

#include "engine/platform/Log.h"
#include "game/board/Palette.h"
#include "game/screens/ThemeManager.h"

namespace game {

using engine::Color;

Color ColourOf(const Theme& t, ThemeRole role) {
    switch (role) {
        case ThemeRole::Background:
            return t.lightColor;
        case ThemeRole::Ink:
        case ThemeRole::Lines:
            return t.darkColor;
        case ThemeRole::Muted:
        case ThemeRole::Note:
            return t.hintNumColor;
        case ThemeRole::Card:
        case ThemeRole::Cell:
        case ThemeRole::AccentText:
            return t.boxNormalColor;
        case ThemeRole::CardText:
        case ThemeRole::Clue:
            return t.defultNumColor;
        case ThemeRole::Accent:
        case ThemeRole::Entry:
            return t.rightNumColor;
        case ThemeRole::Soft:
            // Mixed from the theme's own card and ink colours, so the shade follows the theme: a
            // channel at 1.0 in the card and 0.0 in the ink gives 0.92 here and 0.72 for BoxLines.
            return engine::Lerp(t.boxNormalColor, t.darkColor, 0.08f);
        case ThemeRole::BoxLines:
            return engine::Lerp(t.boxNormalColor, t.darkColor, 0.28f);
        case ThemeRole::Scrim:
            // The veil is black in every theme; nothing is read from t.
            return {0.0f, 0.0f, 0.0f, 0.45f};
        case ThemeRole::CellSelected:
            return t.boxSelectedColor;
        case ThemeRole::CellPeer:
            return t.boxHighlight;
        case ThemeRole::Wrong:
            return t.wroungNumColor;
        case ThemeRole::DotOff:
            return t.hintNumColor.WithAlpha(0.35f);
        // The inverse of the screen: it reads over anything the game shows.
        case ThemeRole::ToastBackground:
            return t.darkColor.WithAlpha(0.92f);
        case ThemeRole::ToastText:
            return t.lightColor;
    }
    // Each named role returns above, so this is reached just by a value cast from outside the
    // enum.
    return t.darkColor;
}

void ThemePainter::Awake() {
    if (current_ != nullptr && current_ != this) {
        engine::LogError("ThemePainter: a second painter on '" + name() + "'; the first one stays");
        return;
    }
    current_ = this;
}

// The manager wires its toggles in its own Start: whichever of the two starts first, the
// painter ends up in the stored theme (its own paint, or the manager's change event).
void ThemePainter::Start() {
    if (ThemeManager* manager = ThemeManager::intance) {
        token_ = manager->onThemeChanged.Add([self = engine::MakeRef(this)](const Theme& theme) {
            if (ThemePainter* painter = self.get()) painter->Apply(theme);
        });
        // Records that token_ came from a real subscription; its initial 0 could not show that.
        subscribed_ = true;
    }
    Apply(CurrentPalette());
}

void ThemePainter::OnDestroy() {
    if (subscribed_) {
        // Looked up again and not kept from Start, because the manager may have been destroyed
        // first, and its event with it.
        if (ThemeManager* manager = ThemeManager::intance) manager->onThemeChanged.Remove(token_);
        subscribed_ = false;
    }
    if (current_ == this) current_ = nullptr;
}

void ThemePainter::Add(engine::Graphic& graphic, ThemeRole role) {
    graphic.SetColor(ColourOf(CurrentPalette(), role));
    graphics_.emplace_back(engine::MakeRef(&graphic), role);
    // Dialogs come and go; drop what they left behind now and then.
    if (graphics_.size() >= pruneAt_) {
        Prune();
        // The next limit depends on what survived: 50 live graphics out of 64 move it to 100,
        // while 10 leave it at 64. Doubling keeps a large live list from being scanned at each
        // Add.
        pruneAt_ = std::max<std::size_t>(64, graphics_.size() * 2);
    }
}

void ThemePainter::Follow(engine::GameObject& owner, std::function<void(const Theme&)> paint) {
    if (!paint) return;
    // Called before the move below empties it. The test above is needed because calling an empty
    // std::function throws.
    paint(CurrentPalette());
    followers_.emplace_back(owner.ref(), std::move(paint));
}

void ThemePainter::Apply(const Theme& theme) {
    Prune();
    for (const auto& [ref, role] : graphics_) {
        if (engine::Graphic* g = ref.get()) g->SetColor(ColourOf(theme, role));
    }
    // A follower may register more; walk a copy of the list as it is now.
    const auto followers = followers_;
    for (const auto& [owner, paint] : followers) {
        // Tested again although Prune has run, since an earlier follower may have destroyed this
        // owner. Followers registered during the walk are not in the copy, but Follow has already
        // painted them.
        if (owner) paint(theme);
    }
}

std::size_t ThemePainter::size() const {
    std::size_t live = 0;
    // Dead entries can stay in the lists between prunes, so the live ones are counted instead of
    // adding the two sizes.
    for (const auto& item : graphics_) live += item.first ? 1 : 0;
    for (const auto& item : followers_) live += item.first ? 1 : 0;
    return live;
}

void ThemePainter::Prune() {
    std::erase_if(graphics_, [](const auto& item) { return !item.first; });
    std::erase_if(followers_, [](const auto& item) { return !item.first; });
}

void PaintWith(ThemePainter* painter, engine::Graphic& graphic, ThemeRole role) {
    if (painter != nullptr) {
        painter->Add(graphic, role);
    } else {
        graphic.SetColor(ColourOf(CurrentPalette(), role));
    }
}

void FollowWith(ThemePainter* painter, engine::GameObject& owner,
                std::function<void(const Theme&)> paint) {
    if (painter != nullptr) {
        painter->Follow(owner, std::move(paint));
    } else if (paint) {
        // With no painter to remember it, owner goes unused and paint runs this once.
        paint(CurrentPalette());
    }
}

}  // namespace game
