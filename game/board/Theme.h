#pragma once

#include "engine/ui/Color.h"

namespace game {

// The colours of one theme. The board reads its cell colours from the current theme at
// every redraw; the theme manager paints the screen elements registered with it.
struct Theme {
    engine::Color darkColor;         // foreground elements (icons, titles); start of a cell flash
    engine::Color lightColor;        // screen background elements; the theme's toggle swatch
    engine::Color defultNumColor;    // digit of a clue
    engine::Color rightNumColor;     // digit of a player's entry
    engine::Color wroungNumColor;    // digit of a wrong entry
    engine::Color hintNumColor;      // note digits
    engine::Color boxNormalColor;    // plain cell, pause cover, end of a cell flash
    engine::Color boxSelectedColor;  // the selected cell
    engine::Color boxHighlight;      // peers of the selection and cells with its digit
    engine::Color boxWithWorngNum;   // a wrong entry holding the selected digit
    // Cells holding the selected cell's digit: set apart from the peers' boxHighlight, so the
    // player sees where a digit already stands without mistaking it for the selection's lines.
    engine::Color boxIdentical;

    friend constexpr bool operator==(const Theme&, const Theme&) = default;
};

}  // namespace game
