#pragma once

#include "engine/ui/Color.h"

namespace sdk::facebook {

// How the login sheet looks. The SDK knows nothing of the game, so its host sets this record
// (again at each change of its own colours); the default is a plain light look.
struct LoginSheetLook {
    engine::Color scrim{0.0f, 0.0f, 0.0f, 0.5f};
    engine::Color sheet = engine::Color::Hex(0xFFFFFF);
    engine::Color title = engine::Color::Hex(0x1C1B1F);
    engine::Color message = engine::Color::Hex(0x49454F);
    engine::Color accent = engine::Color::Hex(0x3D5AFE);  // the mark and the Continue button
    engine::Color accentText = engine::Color::Hex(0xFFFFFF);
    engine::Color tonal = engine::Color::Hex(0xE8EBFA);  // the Cancel button and the account row
    engine::Color tonalText = engine::Color::Hex(0x2A3EB1);
    float cornerRadius = 56.0f;  // the sheet's top corners, canvas units

    friend bool operator==(const LoginSheetLook&, const LoginSheetLook&) = default;
};

}  // namespace sdk::facebook
