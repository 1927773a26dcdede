#pragma once

#include "engine/ui/Color.h"

namespace engine {

// How a surface of the platform's own looks — a system dialog, a sheet, a review card. Such
// surfaces know nothing of the app above them, so whoever hosts them sets this record (and
// sets it again when its own colours change); the default is a plain light system look.
struct SurfaceLook {
    Color scrim{0.0f, 0.0f, 0.0f, 0.5f};  // the veil over the app
    Color card = Color::Hex(0xFFFFFF);     // the surface itself
    Color title = Color::Hex(0x1C1B1F);
    Color message = Color::Hex(0x49454F);
    Color accent = Color::Hex(0x3D5AFE);      // the first button, spinner, stars, marks
    Color accentText = Color::Hex(0xFFFFFF);  // text on the accent
    Color tonal = Color::Hex(0xE8EBFA);       // the other buttons
    Color tonalText = Color::Hex(0x2A3EB1);   // text on them
    float cornerRadius = 56.0f;               // the surface's corners, canvas units

    friend bool operator==(const SurfaceLook&, const SurfaceLook&) = default;
};

// What a graphic of such a surface is, and so which colour of the look it takes.
enum class SurfacePart { Scrim, Card, Title, Message, Accent, AccentText, Tonal, TonalText };

inline const Color& SurfaceColour(const SurfaceLook& look, SurfacePart part) {
    switch (part) {
        case SurfacePart::Scrim:
            return look.scrim;
        case SurfacePart::Card:
            return look.card;
        case SurfacePart::Title:
            return look.title;
        case SurfacePart::Message:
            return look.message;
        case SurfacePart::Accent:
            return look.accent;
        case SurfacePart::AccentText:
            return look.accentText;
        case SurfacePart::Tonal:
            return look.tonal;
        case SurfacePart::TonalText:
            return look.tonalText;
    }
    return look.card;
}

}  // namespace engine
