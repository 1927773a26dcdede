/*
 * Writes a board as JSON by appending to one string reserved up front, cell by cell in board
 * order, with small helpers for numbers and booleans.
 */
#include "game/board/BoardText.h"

namespace game {
namespace {

void AppendInt(std::string& out, int value) {
    // Cells hold small numbers; anything else is written the long way.
    if (value >= 0 && value <= 9) {
        out.push_back(static_cast<char>('0' + value));
    } else {
        out += std::to_string(value);
    }
}

void AppendBool(std::string& out, bool value) {
    out += value ? "true" : "false";
}

}  // namespace

std::string BoardText(const DataGame& game) {
    std::string out;
    // 81 cells of about 100 characters each.
    out.reserve(16 + game.blocks.size() * 110);
    out += "{\"blocks\":[";
    for (std::size_t i = 0; i < game.blocks.size(); ++i) {
        const DataBlock& block = game.blocks[i];
        if (i != 0) out.push_back(',');
        // Key names must match the fields of DataBlock, and all four must be present: the strict
        // reader treats a missing key as damage. A field added to the record has to be written
        // here as well.
        out += "{\"num\":";
        AppendInt(out, block.num);
        out += ",\"canEdit\":";
        AppendBool(out, block.canEdit);
        out += ",\"andNum\":";
        AppendInt(out, block.andNum);
        out += ",\"hintNum\":[";
        for (std::size_t k = 0; k < block.hintNum.size(); ++k) {
            if (k != 0) out.push_back(',');
            AppendBool(out, block.hintNum[k]);
        }
        out += "]}";
    }
    out += "]}";
    return out;
}

}  // namespace game
