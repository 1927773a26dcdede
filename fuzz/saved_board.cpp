// The saved board as the preference store holds it, read as the start-up does: a board that
// can be continued goes on the cells and is saved again after the next move, and reads back
// equal; one that cannot is kept byte for byte under the damaged key, and the stored text is
// never changed by the read.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/platform/Log.h"
#include "engine/platform/Prefs.h"
#include "fuzz/BoardCheck.h"
#include "fuzz/Support.h"
#include "game/board/BoardText.h"
#include "game/board/GameManager.h"

namespace {

using engine::Prefs;
using game::GameManager;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    engine::log::SetQuiet(true);
    if (!Prefs::Open(fuzz::ScratchDir() / "prefs.sqlite")) {
        fuzz::Fail(__FILE__, __LINE__, "no preference store");
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(fuzz::Bytes(data, size));
    Prefs::SetString(GameManager::KEY_SAVED_GAME, text);
    Prefs::SetString(GameManager::KEY_DAMAGED_SAVE, "(none)");

    engine::Result<game::DataGame> saved = GameManager::ReadContinuableGame(true);
    FUZZ_CHECK(Prefs::GetString(GameManager::KEY_SAVED_GAME) == text,
               "reading the saved board changed the stored text");
    if (!saved) {
        FUZZ_CHECK(Prefs::GetString(GameManager::KEY_DAMAGED_SAVE) == text,
                   "a board that cannot be continued was not kept byte for byte");
        return 0;
    }
    FUZZ_CHECK(Prefs::GetString(GameManager::KEY_DAMAGED_SAVE) == "(none)",
               "a board that can be continued was kept as damaged");
    FUZZ_CHECK(fuzz::Playable(*saved), "an unplayable board can be continued");

    // Continued: on the cells, then saved again by the next move.
    game::Board board;
    board.Apply(*saved);
    FUZZ_CHECK(fuzz::BoardShows(board, *saved), "the cells do not show the saved board");
    GameManager::SetSavedGame(board.ToDataGame());
    const std::string again = Prefs::GetString(GameManager::KEY_SAVED_GAME);
    engine::Result<game::DataGame> reread = GameManager::ReadContinuableGame(false);
    FUZZ_CHECK(reread.ok(), "the board saved again cannot be continued");
    FUZZ_CHECK(fuzz::SameGame(*reread, *saved), "the board saved again reads back different");
    FUZZ_CHECK(game::BoardText(*reread) == again, "the saved text is not a fixed point");
    return 0;
}
