#pragma once

#include "engine/ui/Color.h"

namespace sdk::native_dialogs {

// How the platform's dialogs look. They know nothing of the game, so whoever hosts them sets
// this record (and sets it again when its own colours change); the default is a plain light
// system look.
struct NativeDialogLook {
    engine::Color scrim{0.0f, 0.0f, 0.0f, 0.5f};  // the veil over the app
    engine::Color card = engine::Color::Hex(0xFFFFFF);
    engine::Color title = engine::Color::Hex(0x1C1B1F);
    engine::Color message = engine::Color::Hex(0x49454F);
    engine::Color accent = engine::Color::Hex(0x3D5AFE);      // the first button, spinner, stars
    engine::Color accentText = engine::Color::Hex(0xFFFFFF);  // text on the accent
    engine::Color tonal = engine::Color::Hex(0xE8EBFA);       // the other buttons
    engine::Color tonalText = engine::Color::Hex(0x2A3EB1);   // text on them
    float cornerRadius = 56.0f;                               // the card's corners, canvas units

    friend bool operator==(const NativeDialogLook&, const NativeDialogLook&) = default;
};

}  // namespace sdk::native_dialogs
