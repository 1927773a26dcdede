// The player aids through the real binary: the teaching hint by long press and by key, notes
// filled in one go, redo by key and by its control, in each of the three themes.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>

#include <cmath>
#include <fstream>

#include "engine/platform/Prefs.h"
#include "game/board/Board.h"
#include "game/board/BoardText.h"
#include "game/board/DataRecords.h"
#include "game/board/Explain.h"
#include "game/board/GameManager.h"
#include "game/board/Palette.h"
#include "game/screens/ThemePainter.h"
#include "tests/app/RunBinary.h"
#include "tests/support/StartupCheck.h"
#include "tests/support/TempDir.h"

namespace {

// Reference canvas units of the portrait column (the screenshots are 1080 × 1920): the
// board's left and top edge, its side, and the centres of the hint and notes controls.
constexpr float kBoardLeft = 40, kBoardTop = 300, kBoardSide = 1000;
constexpr const char* kHoldHint = "press 940 1435\nwait 0.8\nrelease\nwait 0.3\n";
constexpr const char* kHoldNotes = "press 740 1435\nwait 0.8\nrelease\nwait 0.3\n";

// The top-left corner of a cell on the screenshot, and its side.
struct CellBox {
    float x, y, side;
};
CellBox BoxOfCell(int cell) {
    const float box = (kBoardSide - 20.0f) / 3.0f;
    const float side = (box - 4.0f) / 3.0f;
    const int r = cell / 9, c = cell % 9;
    return {kBoardLeft + (c / 3) * (box + 10.0f) + (c % 3) * (side + 2.0f),
            kBoardTop + (r / 3) * (box + 10.0f) + (r % 3) * (side + 2.0f), side};
}

struct Picture {
    SDL_Surface* surface = nullptr;
    explicit Picture(const std::filesystem::path& file) {
        if (SDL_Surface* loaded = IMG_Load(file.c_str())) {
            surface = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
            SDL_FreeSurface(loaded);
        }
    }
    ~Picture() { SDL_FreeSurface(surface); }
    // Within a few steps of 255 per channel: the renderer blends edges, not centres.
    bool Shows(float x, float y, engine::Color colour) const {
        const auto* p = static_cast<const std::uint8_t*>(surface->pixels) +
                        static_cast<int>(y) * surface->pitch + static_cast<int>(x) * 4;
        const float want[] = {colour.r, colour.g, colour.b};
        for (int k = 0; k < 3; ++k) {
            if (std::abs(p[k] - want[k] * 255.0f) > 6.0f) return false;
        }
        return true;
    }
};

class Aids : public ::testing::Test {
  protected:
    testing_support::TempDir dir;
    std::string data = (dir / "data").string();
    game::DataGame level = testing_support::ReadLevel("Medium/Level_0.json");

    void Prepare(int theme) {
        std::filesystem::remove_all(data);
        std::filesystem::create_directories(data);
        ASSERT_TRUE(engine::Prefs::Open(std::filesystem::path(data) / "prefs.sqlite").ok());
        game::GameManager::SetTutorialDone(true);
        game::GameManager::SetFirstMistakeDone(true);
        engine::Prefs::SetInt(game::kSelectedThemeKey, theme);
        engine::Prefs::Close();
    }
    Outcome Play(const std::string& script) {
        const auto path = dir / "script.txt";
        std::ofstream(path) << testing_support::kWaitStartupCheck << "tap ButtonMedium\nwait 1\n"
                            << script;
        return RunNinefold({"--headless", "--data-dir", data, "--script", path.string()});
    }
    template <class Read>
    auto Stored(Read read) {
        return testing_support::WithStoredPrefs(data, read);
    }
    // What the teaching hint says about the fresh level.
    game::Explanation FirstExplanation() const {
        game::Board board;
        board.Apply(level);
        return game::Explain(board);
    }
};

}  // namespace

TEST_F(Aids, TheTeachingHintShowsRingsAndPlacesItsDigitInEveryTheme) {
    const game::Explanation e = FirstExplanation();
    ASSERT_EQ(e.kind, game::Explanation::Kind::Step);
    ASSERT_FALSE(e.proof.empty());
    for (int theme = 0; theme < game::kThemeCount; ++theme) {
        SCOPED_TRACE(theme);
        Prepare(theme);
        const auto shot = dir / ("explain-" + std::to_string(theme) + ".png");
        std::string script = kHoldHint;
        script += "expect-visible ExplainPanel\nexpect-text LabelExplainTitle " + e.title + "\n";
        script += "expect-text LabelExplainText " + e.sentence + "\n";
        script += "shot " + shot.string() + "\n";
        script += "key escape\nwait 0.3\nexpect-hidden ExplainPanel\n";
        script += "expect-text " + testing_support::CellName(e.cell) + " " +
                  std::to_string(e.digit) + "\nexpect-pref Hints 2\n";
        // The key gives the next explanation; its button places that digit too.
        script += "key h\nwait 0.3\nexpect-visible ExplainPanel\ntap ButtonExplainPlace\n";
        script +=
            "wait 0.3\nexpect-hidden ExplainPanel\nexpect-pref Hints 1\nexpect-pref HintsUsed 2\n";
        Outcome run = Play(script);
        ASSERT_EQ(run.exitCode, 0) << run.output;

        const game::Theme& colours = game::BuiltInThemes()[theme];
        Picture picture(shot);
        ASSERT_NE(picture.surface, nullptr);
        for (int cell : e.proof) {
            const CellBox b = BoxOfCell(cell);
            EXPECT_TRUE(picture.Shows(b.x + 3, b.y + b.side / 2,
                                      game::ColourOf(colours, game::ThemeRole::Accent)))
                << "the ring on cell " << cell;
        }
        const CellBox target = BoxOfCell(e.cell);
        EXPECT_TRUE(picture.Shows(target.x + 3, target.y + 3, colours.boxSelectedColor))
            << "the cell it fills is selected, not ringed";
        EXPECT_TRUE(picture.Shows(100, 1750, game::ColourOf(colours, game::ThemeRole::Card)))
            << "the card over the pad";
    }
}

TEST_F(Aids, NotesFillInOneStepAndRedoComesBackByKeyAndControl) {
    Prepare(0);
    std::vector<int> open;
    for (int i = 0; i < 81; ++i) {
        if (level.blocks[i].canEdit) open.push_back(i);
    }
    const std::string a = testing_support::CellName(open[0]);
    const int digit = level.blocks[open[0]].andNum;
    game::DataGame entered = level;
    entered.blocks[open[0]].num = digit;
    // The stored board after each undo and redo: the board is saved after every one.
    const std::string before = "expect-pref savedGame " + game::BoardText(level) + "\n";
    const std::string after = "expect-pref savedGame " + game::BoardText(entered) + "\n" +
                              "expect-text " + a + " " + std::to_string(digit) + "\n";
    std::string script = "tap " + a + "\ntap " + std::to_string(digit) + "\n" + after;
    script += "key ctrl+z\n" + before + "key ctrl+y\n" + after;
    script += "key ctrl+z\n" + before + "key ctrl+shift+z\n" + after;
    script += "key ctrl+z\n" + before + "tap ButtonRedo\n" + after;
    // Filled by the long press as one step: the key finds nothing more to fill, and one undo
    // takes every note away again.
    game::Board board;
    board.Apply(entered);
    ASSERT_TRUE(board.FillNotes());
    const std::string filled =
        "expect-pref savedGame " + game::BoardText(board.ToDataGame()) + "\n";
    script += std::string(kHoldNotes) + filled + "shot " + (dir / "notes.png").string() + "\n";
    script += "key f\n" + filled + "key ctrl+z\n" + after + "key ctrl+y\n" + filled;
    Outcome run = Play(script);
    ASSERT_EQ(run.exitCode, 0) << run.output;
}
