// The puzzle text players share: what reads as a puzzle, why the rest does not, and the
// solver's limit on texts from outside.
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "game/board/PuzzleText.h"
#include "game/board/Solver.h"

namespace {

using game::PuzzleProblem;
using game::ReadPuzzleText;

// A published puzzle and its solution.
constexpr const char* kPuzzle =
    "53..7....6..195....98....6.8...6...34..8.3..17...2...6.6....28....419..5....8..79";
constexpr const char* kSolution =
    "534678912672195348198342567859761423426853791713924856961537284287419635345286179";

std::string Dots(int count) {
    return std::string(static_cast<std::size_t>(count), '.');
}

// `text` with `cell` set to `c`.
std::string With(std::string text, int cell, char c) {
    text[static_cast<std::size_t>(cell)] = c;
    return text;
}

TEST(PuzzleText, ReadsAPuzzleWithItsOneSolutionInEachUsualForm) {
    std::string zeros = kPuzzle;
    for (char& c : zeros) c = c == '.' ? '0' : c;
    std::string lines;  // nine lines of nine, indented, as a puzzle is often pasted
    for (int row = 0; row < 9; ++row) lines += "  " + std::string(kPuzzle + row * 9, 9) + "\r\n";

    for (const std::string& text : {std::string(kPuzzle), zeros, lines}) {
        const game::PuzzleReading reading = ReadPuzzleText(text);
        ASSERT_TRUE(reading.ok()) << text << ": " << reading.message;
        EXPECT_EQ(reading.message, "");
        EXPECT_EQ(game::PuzzleText(reading.clues), kPuzzle) << "written back with dots";
        EXPECT_EQ(game::PuzzleText(reading.solution), kSolution);
    }
}

// Each reason a text is refused, with the sentence the player sees.
TEST(PuzzleText, SaysWhyATextIsNotAPuzzle) {
    // 6 7 over 7 6 in rows 1 and 4, columns 4 and 5: emptied, they fill either way round.
    std::string deadRectangle = kSolution;
    for (int cell : {3, 4, 30, 31}) deadRectangle[static_cast<std::size_t>(cell)] = '.';

    // The top row's last cell can only be 9, which its column already holds lower down.
    const std::string noRoom = With("12345678" + Dots(73), 9 * 4 + 8, '9');
    // Unsolvable, and in millions of guesses for a plain search: the solver gives up.
    const std::string tooDeep =
        ".....5.8....6.1.43..........1.5........1.6...3.......553.....61........4.........";

    struct Case {
        const char* name;
        std::string text;
        PuzzleProblem problem;
        const char* message;
    };
    const Case cases[] = {
        {"nothing", "", PuzzleProblem::CellCount, "Not a puzzle: 0 cells, not 81"},
        {"a cell short", Dots(80), PuzzleProblem::CellCount, "Not a puzzle: 80 cells, not 81"},
        {"a cell over", std::string(kPuzzle) + "1", PuzzleProblem::CellCount,
         "Not a puzzle: 82 cells, not 81"},
        {"a letter", With(kPuzzle, 40, 'x'), PuzzleProblem::BadCharacter,
         "Not a puzzle: 'x' is not 1-9, . or 0"},
        {"a separator", std::string(kPuzzle, 40) + "|" + (kPuzzle + 40),
         PuzzleProblem::BadCharacter, "Not a puzzle: '|' is not 1-9, . or 0"},
        {"a character beyond ASCII", "\xC2\xB7" + std::string(kPuzzle), PuzzleProblem::BadCharacter,
         "Not a puzzle: only 1-9, . and 0 are cells"},
        {"a letter in a short text", "abc", PuzzleProblem::BadCharacter,
         "Not a puzzle: 'a' is not 1-9, . or 0"},
        {"twice in a row", "7.7" + Dots(78), PuzzleProblem::RepeatedDigit,
         "Not a puzzle: two 7s in row 1"},
        {"twice in the last row", Dots(79) + "44", PuzzleProblem::RepeatedDigit,
         "Not a puzzle: two 4s in row 9"},
        {"twice in a column", With(With(Dots(81), 4, '2'), 76, '2'), PuzzleProblem::RepeatedDigit,
         "Not a puzzle: two 2s in column 5"},
        {"twice in a box", With(With(Dots(81), 54, '9'), 64, '9'), PuzzleProblem::RepeatedDigit,
         "Not a puzzle: two 9s in box 7"},
        {"a row named before a column", With(With(With(Dots(81), 0, '3'), 9, '3'), 17, '3'),
         PuzzleProblem::RepeatedDigit, "Not a puzzle: two 3s in row 2"},
        {"a clue of the puzzle repeated", With(kPuzzle, 2, '5'), PuzzleProblem::RepeatedDigit,
         "Not a puzzle: two 5s in row 1"},
        {"no way to finish", noRoom, PuzzleProblem::NoSolution, "This puzzle has no solution"},
        {"two ways to finish", deadRectangle, PuzzleProblem::SeveralSolutions,
         "This puzzle has more than one solution"},
        {"an empty board", Dots(81), PuzzleProblem::SeveralSolutions,
         "This puzzle has more than one solution"},
        {"too deep to refute", tooDeep, PuzzleProblem::TooHardToCheck,
         "This puzzle is too hard to check"},
    };
    for (const Case& c : cases) {
        const game::PuzzleReading reading = ReadPuzzleText(c.text);
        EXPECT_EQ(reading.problem, c.problem) << c.name;
        EXPECT_EQ(reading.message, c.message) << c.name;
        EXPECT_FALSE(reading.ok()) << c.name;
    }
}

TEST(PuzzleText, TheSolverGivesUpOnlyOnGridsTooDeepForItsGuesses) {
    auto grid = [](const char* text) {
        game::Grid g{};
        for (int i = 0; i < 81; ++i)
            g[i] = static_cast<std::int8_t>(text[i] == '.' ? 0 : text[i] - '0');
        return g;
    };
    // Few clues and almost no forced digits: it needs real search, and still settles fast.
    const game::Grid hard =
        grid("8..........36......7..9.2...5...7.......457.....1...3...1....68..85...1..9....4..");
    const game::Grid tooDeep =
        grid(".....5.8....6.1.43..........1.5........1.6...3.......553.....61........4.........");
    EXPECT_EQ(game::CountSolutionsWithin(hard, 2, 1000), 1);
    EXPECT_EQ(game::CountSolutionsWithin(tooDeep, 2, 1000), std::nullopt);
    EXPECT_EQ(game::CountSolutionsWithin(tooDeep, 2, 0), std::nullopt) << "no guess allowed";
    // Forcing alone settles a grid with open cells that each have one digit left.
    EXPECT_EQ(
        game::CountSolutionsWithin(grid(With(With(kSolution, 40, '.'), 0, '.').c_str()), 2, 0), 1);
}

TEST(PuzzleText, ABoardStartsAfreshWithItsCluesAndSolutionsOnly) {
    const game::PuzzleReading reading = ReadPuzzleText(kPuzzle);
    ASSERT_TRUE(reading.ok());
    game::DataGame played = game::PuzzleDocument(reading.clues, reading.solution);
    ASSERT_EQ(played.blocks.size(), 81u);
    EXPECT_FALSE(played.blocks[0].canEdit);
    EXPECT_EQ(played.blocks[0].num, 5);
    EXPECT_TRUE(played.blocks[2].canEdit);
    EXPECT_EQ(played.blocks[2].num, 0);
    EXPECT_EQ(played.blocks[2].andNum, 4);
    played.blocks[2].num = 4;
    played.blocks[3].num = 9;  // a wrong entry
    played.blocks[5].hintNum[2] = true;
    played.blocks[0].hintNum[0] = true;  // a note a damaged store left on a clue

    const game::DataGame fresh = game::FreshBoard(played);
    EXPECT_EQ(game::CluesOf(fresh), reading.clues);
    for (int i = 0; i < 81; ++i) {
        EXPECT_EQ(fresh.blocks[i].andNum, reading.solution[i]) << i;
        EXPECT_EQ(fresh.blocks[i].canEdit, reading.clues[i] == 0) << i;
        EXPECT_EQ(fresh.blocks[i].num, reading.clues[i]) << i;
        EXPECT_EQ(fresh.blocks[i].hintNum, (std::array<bool, 9>{})) << i;
    }
}

}  // namespace
