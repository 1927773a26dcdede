// The step solver: each technique on a small position worked out by hand, its words, and
// the whole level library (every step sound, grades matching the difficulty folders).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "engine/platform/Json.h"
#include "game/board/Board.h"
#include "game/board/DataRecords.h"
#include "game/board/Explain.h"
#include "game/board/StepSolver.h"
#include "game/board/StepText.h"

namespace {

namespace fs = std::filesystem;
using game::solver::Candidate;
using game::solver::CandidateGrid;
using game::solver::Digits;
using game::solver::FindStep;
using game::solver::Only;
using game::solver::Step;
using game::solver::Technique;

// Sentences count from 1, so At(0, 8) is told as row 1, column 9.
int At(int row, int column) {  // rows and columns counted from 0 here
    return row * 9 + column;
}

// Removes `digit` from the cells `keep` does not list, among `cells`.
void KeepOnlyIn(CandidateGrid& grid, const std::vector<int>& cells, int digit,
                const std::vector<int>& keep) {
    // `keep` is consulted only for members of `cells`, so it may be a whole unit that crosses
    // them. With Box(0) and Row(0), the digit stays in cells 0, 1 and 2 and leaves the other six
    // cells of the box.
    for (int cell : cells) {
        if (std::find(keep.begin(), keep.end(), cell) == keep.end()) grid.Eliminate(cell, digit);
    }
}
std::vector<int> Row(int r) {
    std::vector<int> cells;
    for (int c = 0; c < 9; ++c) cells.push_back(At(r, c));
    return cells;
}
std::vector<int> Column(int c) {
    std::vector<int> cells;
    for (int r = 0; r < 9; ++r) cells.push_back(At(r, c));
    return cells;
}
// Lists the box in reading order. Box 5 starts at row 3, column 6, and k = 7 adds 2 rows and 1
// column, which gives cell 5 * 9 + 7 = 52.
std::vector<int> Box(int b) {
    std::vector<int> cells;
    for (int k = 0; k < 9; ++k) cells.push_back(At((b / 3) * 3 + k / 3, (b % 3) * 3 + k % 3));
    return cells;
}
// Leaves the cell exactly the listed candidates.
void Leave(CandidateGrid& grid, int cell, std::initializer_list<int> digits) {
    // This only takes candidates away, so the cell ends with exactly the list only if every listed
    // digit was still open in it.
    for (int d = 1; d <= 9; ++d) {
        if (std::find(digits.begin(), digits.end(), d) == digits.end()) grid.Eliminate(cell, d);
    }
}
// Every cell of `cells` but `except` loses `digits`: the expected eliminations, in board order.
std::vector<Candidate> Losing(const std::vector<int>& cells, const std::vector<int>& except,
                              std::initializer_list<int> digits) {
    std::vector<Candidate> out;
    for (int cell : cells) {
        if (std::find(except.begin(), except.end(), cell) != except.end()) continue;
        for (int d : digits) out.push_back({cell, d});
    }
    return out;
}
// The order inside a step's lists is not part of what is tested, so both sides are sorted before
// they are compared.
std::vector<int> Sorted(std::vector<int> v) {
    std::sort(v.begin(), v.end());
    return v;
}
std::vector<Candidate> Sorted(std::vector<Candidate> v) {
    std::sort(v.begin(), v.end(), [](Candidate a, Candidate b) {
        return a.cell != b.cell ? a.cell < b.cell : a.digit < b.digit;
    });
    return v;
}

// Every cell empty with all nine candidates. Tests copy it and shape the copy.
const CandidateGrid kOpen = CandidateGrid::FromDigits(Digits{});

}  // namespace

// Each position starts from an empty grid and is shaped by hand so that the technique's
// pattern is there; what it must conclude follows from the pattern alone.
TEST(StepSolver, EachTechniqueOnAPositionWorkedOutByHand) {
    // A placing case names a cell and a digit and has no eliminations; any other has -1 and 0 and
    // lists every elimination expected, so one too many fails as surely as one missing. `proof`
    // holds the cells the conclusion rests on.
    struct Case {
        Technique technique;
        std::function<void(CandidateGrid&)> shape;
        int cell;  // placed, or -1
        int digit;
        std::vector<Candidate> eliminations;
        std::vector<int> proof;
        const char* sentence;
    };
    const Case cases[] = {
        {Technique::NakedSingle,
         [](CandidateGrid& g) {
             // Row 1 then holds 1 to 8, which leaves 9 as the one candidate of its last cell.
             for (int c = 0; c < 8; ++c) g.Place(At(0, c), c + 1);
         },
         At(0, 8),
         9,
         {},
         {0, 1, 2, 3, 4, 5, 6, 7},
         "Its row, column and box hold every other digit, so this cell can only hold 9."},
        {Technique::HiddenSingle,
         [](CandidateGrid& g) {
             // 4s cross-hatch box 1 from its two rows and two of its columns.
             g.Place(At(0, 4), 4);
             g.Place(At(2, 7), 4);
             g.Place(At(4, 0), 4);
             g.Place(At(8, 2), 4);
         },
         At(1, 1),
         4,
         {},
         {At(0, 4), At(2, 7), At(4, 0), At(8, 2)},
         "Only this cell in box 1 can hold 4."},
        {Technique::Pointing,
         [](CandidateGrid& g) { KeepOnlyIn(g, Box(0), 3, Row(0)); },
         -1,
         0,
         Losing(Row(0), Box(0), {3}),
         {At(0, 0), At(0, 1), At(0, 2)},
         "In box 1, 3 can only go in row 1, so no other cell in row 1 can hold 3."},
        {Technique::Claiming,
         [](CandidateGrid& g) { KeepOnlyIn(g, Row(4), 6, Box(3)); },
         -1,
         0,
         Losing(Box(3), Row(4), {6}),
         {At(4, 0), At(4, 1), At(4, 2)},
         "In row 5, 6 can only go in box 4, so no other cell in box 4 can hold 6."},
        {Technique::NakedPair,
         [](CandidateGrid& g) {
             // The two cells share box 1 as well, but a step speaks for one unit and rows are
             // searched before boxes, so only row 1 loses the digits here.
             Leave(g, At(0, 0), {1, 2});
             Leave(g, At(0, 1), {1, 2});
         },
         -1,
         0,
         Losing(Row(0), {At(0, 0), At(0, 1)}, {1, 2}),
         {At(0, 0), At(0, 1)},
         "The two marked cells in row 1 can only hold 1 and 2, so no other cell in row 1 can "
         "hold either."},
        {Technique::HiddenPair,
         [](CandidateGrid& g) {
             // The two cells still hold all nine digits; what gives the pair away is that 7 and 8
             // have no other place in the row. The seven other digits go from both.
             KeepOnlyIn(g, Row(0), 7, {At(0, 3), At(0, 5)});
             KeepOnlyIn(g, Row(0), 8, {At(0, 3), At(0, 5)});
         },
         -1,
         0,
         Losing({At(0, 3), At(0, 5)}, {}, {1, 2, 3, 4, 5, 6, 9}),
         {At(0, 3), At(0, 5)},
         "In row 1, 7 and 8 fit only the two marked cells, so those cells can hold nothing "
         "else."},
        {Technique::NakedTriple,
         [](CandidateGrid& g) {
             // No cell holds all three digits: 1 2, 2 3 and 1 3 form a triple only when their
             // candidates are joined, so a search for equal cells would miss it. The cells lie in
             // three boxes, which leaves the column as their one common unit.
             Leave(g, At(0, 4), {1, 2});
             Leave(g, At(3, 4), {2, 3});
             Leave(g, At(6, 4), {1, 3});
         },
         -1,
         0,
         Losing(Column(4), {At(0, 4), At(3, 4), At(6, 4)}, {1, 2, 3}),
         {At(0, 4), At(3, 4), At(6, 4)},
         "The three marked cells in column 5 can only hold 1, 2 and 3, so no other cell in "
         "column 5 can hold any of them."},
        {Technique::HiddenTriple,
         [](CandidateGrid& g) {
             // Cells on the diagonal of a box share no row or column, so the triple can be seen in
             // box 9 alone.
             for (int d : {4, 5, 6}) KeepOnlyIn(g, Box(8), d, {At(6, 6), At(7, 7), At(8, 8)});
         },
         -1,
         0,
         Losing({At(6, 6), At(7, 7), At(8, 8)}, {}, {1, 2, 3, 7, 8, 9}),
         {At(6, 6), At(7, 7), At(8, 8)},
         "In box 9, 4, 5 and 6 fit only the three marked cells, so those cells can hold "
         "nothing else."},
        {Technique::XWing,
         [](CandidateGrid& g) {
             // If row 2 has its 5 in column 3, row 6 must have it in column 8, and the other way
             // round. Either way both columns are used up, and their 7 other cells each lose the
             // 5, 14 in all.
             KeepOnlyIn(g, Row(1), 5, {At(1, 2), At(1, 7)});
             KeepOnlyIn(g, Row(5), 5, {At(5, 2), At(5, 7)});
         },
         -1,
         0,
         Losing(
             [] {
                 std::vector<int> both = Column(2);
                 for (int cell : Column(7)) both.push_back(cell);
                 return both;
             }(),
             {At(1, 2), At(1, 7), At(5, 2), At(5, 7)}, {5}),
         {At(1, 2), At(1, 7), At(5, 2), At(5, 7)},
         "In rows 2 and 6, 5 can only go in columns 3 and 8, so no other cell in those columns "
         "can hold 5."},
        {Technique::Swordfish,
         [](CandidateGrid& g) {
             // Each row uses just two of the three columns: 2 and 6, 6 and 8, 2 and 8. The search
             // must accept rows with fewer than three places as long as together they cover three
             // columns. Each column then loses the 9 in six rows.
             KeepOnlyIn(g, Row(0), 9, {At(0, 1), At(0, 5)});
             KeepOnlyIn(g, Row(4), 9, {At(4, 5), At(4, 7)});
             KeepOnlyIn(g, Row(8), 9, {At(8, 1), At(8, 7)});
         },
         -1,
         0,
         Losing(
             [] {
                 std::vector<int> three = Column(1);
                 for (int c : {5, 7})
                     for (int cell : Column(c)) three.push_back(cell);
                 return three;
             }(),
             [] {
                 std::vector<int> rows = Row(0);  // the three rows keep their 9s
                 for (int r : {4, 8})
                     for (int cell : Row(r)) rows.push_back(cell);
                 return rows;
             }(),
             {9}),
         {At(0, 1), At(0, 5), At(4, 5), At(4, 7), At(8, 1), At(8, 7)},
         "In rows 1, 5 and 9, 9 can only go in columns 2, 6 and 8, so no other cell in those "
         "columns can hold 9."},
        {Technique::XYWing,
         [](CandidateGrid& g) {
             // If the pivot is 1, the cell along the row must be 3; if it is 2, the cell down the
             // column must be. Besides the pivot, which has no 3, only row 6, column 6 sees both,
             // so there is a single elimination.
             Leave(g, At(0, 0), {1, 2});  // the pivot
             Leave(g, At(0, 5), {1, 3});  // sees it along row 1
             Leave(g, At(5, 0), {2, 3});  // sees it down column 1
         },
         -1,
         0,
         {{At(5, 5), 3}},
         {At(0, 0), At(0, 5), At(5, 0)},
         "The marked cell at row 1, column 1 holds 1 or 2, and either way one of the two marked "
         "cells it sees holds 3, so no cell that sees both of them can hold 3."},
    };
    for (const Case& c : cases) {
        const std::string name(game::solver::TechniqueName(c.technique));
        SCOPED_TRACE(name);
        CandidateGrid grid = kOpen;
        c.shape(grid);
        // A broken grid gives no step, so a slip in a shape is caught here and is not mistaken for
        // a technique that fails.
        ASSERT_FALSE(grid.Broken());
        // Limited to the one technique, because an easier one may fit the same position and would
        // be returned first.
        const std::optional<Step> step = FindStep(grid, Only(c.technique));
        ASSERT_TRUE(step.has_value());
        EXPECT_EQ(step->technique, c.technique);
        EXPECT_EQ(step->cell, c.cell);
        EXPECT_EQ(step->digit, c.digit);
        EXPECT_EQ(Sorted(step->eliminations), Sorted(c.eliminations));
        EXPECT_EQ(Sorted(step->proof), Sorted(c.proof));
        // Sentence takes a run of steps, so a lone step is passed as an array of one.
        const Step one[] = {*step};
        EXPECT_EQ(game::solver::Sentence(one), c.sentence);

        // Applied, the step is done and not found again (a pair of a row may still be one of
        // its box).
        game::solver::ApplyStep(grid, *step);
        for (const Candidate& e : c.eliminations) EXPECT_FALSE(grid.Has(e.cell, e.digit));
        if (c.cell >= 0) {
            EXPECT_EQ(grid.digit(c.cell), c.digit);
        }
        // After the pair of row 1 is applied, the same two cells still form a pair for box 1, with
        // eliminations in rows 2 and 3. So a second find is allowed, but it must conclude
        // something else.
        if (const std::optional<Step> again = FindStep(grid, Only(c.technique))) {
            EXPECT_NE(Sorted(again->eliminations), Sorted(step->eliminations));
            EXPECT_TRUE(again->cell != step->cell || !step->places());
        }
    }
}

TEST(StepSolver, TheEasiestStepComesFirstAndNothingIsFoundWhereNothingFollows) {
    // An X-wing and a naked single on one grid: the single is the step.
    CandidateGrid grid = kOpen;
    KeepOnlyIn(grid, Row(1), 5, {At(1, 2), At(1, 7)});
    KeepOnlyIn(grid, Row(5), 5, {At(5, 2), At(5, 7)});
    // Row 9 now holds 1 to 8, so its last cell can only be 9. The 5 placed here stands in column 5
    // and leaves the X-wing in columns 3 and 8 alone.
    for (int c = 0; c < 8; ++c) grid.Place(At(8, c), c + 1);
    std::optional<Step> step = FindStep(grid);
    ASSERT_TRUE(step.has_value());
    EXPECT_EQ(step->technique, Technique::NakedSingle);
    // The X-wing is still there and was only outranked; without this line the check above could
    // pass on a grid that has none.
    EXPECT_EQ(FindStep(grid, Only(Technique::XWing))->technique, Technique::XWing);

    // Every step at hand, in the same order: a pair of one row and one box is both.
    CandidateGrid pair = kOpen;
    Leave(pair, At(0, 0), {1, 2});
    Leave(pair, At(0, 1), {1, 2});
    const std::vector<Step> all = game::solver::AllSteps(pair, Only(Technique::NakedPair));
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0].units.front(), (game::solver::Unit{game::solver::UnitKind::Row, 0}));
    EXPECT_EQ(all[1].units.front(), (game::solver::Unit{game::solver::UnitKind::Box, 0}));
    // With all techniques allowed, FindStep must agree with the head of the list from AllSteps.
    EXPECT_EQ(all[0].eliminations, FindStep(pair)->eliminations);

    EXPECT_FALSE(FindStep(kOpen).has_value()) << "an empty grid gives no step";

    Digits clash{};
    clash[0] = clash[8] = 5;  // two 5s in row 1
    EXPECT_TRUE(CandidateGrid::FromDigits(clash).Broken());
    // Anything could be concluded from a contradiction, so a broken grid must yield no step at
    // all.
    EXPECT_FALSE(FindStep(CandidateGrid::FromDigits(clash)).has_value());

    CandidateGrid dead = kOpen;
    for (int d = 1; d <= 9; ++d) dead.Eliminate(40, d);  // a cell without a candidate
    EXPECT_TRUE(dead.Broken());
    EXPECT_FALSE(FindStep(dead).has_value());

    CandidateGrid nowhere = kOpen;
    for (int cell : Row(3)) nowhere.Eliminate(cell, 7);  // row 4 has no place for 7
    // Each cell of the row still has eight candidates, so looking at cells alone would miss this;
    // every unit has to be checked for every digit.
    EXPECT_TRUE(nowhere.Broken());

    Digits outOfRange{};
    outOfRange[0] = 12;  // read as no digit
    EXPECT_FALSE(CandidateGrid::FromDigits(outOfRange).Broken());
    EXPECT_EQ(CandidateGrid::FromDigits(outOfRange).digit(0), 0);
}

TEST(StepSolver, ARunOfStepsIsToldAsTheEliminationThatOpenedThePlacement) {
    CandidateGrid grid = kOpen;
    KeepOnlyIn(grid, Box(0), 3, Row(0));
    const Step pointing = *FindStep(grid, Only(Technique::Pointing));
    // Filled in by hand, not found on the grid: Sentence words the steps it is given and has no
    // grid to compare them with.
    Step single;
    single.technique = Technique::HiddenSingle;
    single.cell = At(0, 8);
    single.digit = 3;
    single.units = {{game::solver::UnitKind::Column, 8}};
    // Order matters: the elimination comes first and the placement it opens comes last, and the
    // text joins them with "; now".
    const Step run[] = {pointing, single};
    EXPECT_EQ(game::solver::Sentence(run),
              "In box 1, 3 can only go in row 1, so no other cell in row 1 can hold 3; now only "
              "this cell in column 9 can hold 3.");
    // The column unit stays set, but the wording of a naked single names no unit.
    single.technique = Technique::NakedSingle;
    const Step naked[] = {pointing, single};
    EXPECT_EQ(game::solver::Sentence(naked),
              "In box 1, 3 can only go in row 1, so no other cell in row 1 can hold 3; now this "
              "cell can only hold 3.");
    // The argument is a set of bits with the lowest one for digit 1, so nine set bits name every
    // digit.
    EXPECT_EQ(game::solver::DigitList(0x1FF), "1, 2, 3, 4, 5, 6, 7, 8 and 9");
    EXPECT_EQ(game::solver::UnitName({game::solver::UnitKind::Box, 8}), "box 9");
}

// ---- the level library ---------------------------------------------------------------------

namespace {

struct Level {
    std::string name;
    game::DataGame game;
    // Only the given digits, with 0 in each cell the player may fill. The solver starts from
    // these, while `game` also carries the solution in andNum.
    Digits clues{};
};

std::vector<Level> LevelsOf(const std::string& difficulty) {
    std::vector<Level> levels;
    const fs::path folder = fs::path(NINEFOLD_SOURCE_ROOT) / "assets" / "Resources" / difficulty;
    for (int n = 0;; ++n) {
        std::ifstream file(folder / ("Level_" + std::to_string(n) + ".json"));
        // The first missing number ends the list, so a gap in the numbering would hide every level
        // after it.
        if (!file) break;
        std::stringstream text;
        text << file.rdbuf();
        engine::Result<game::DataGame> game = engine::json::FromText<game::DataGame>(text.str());
        if (!game) {
            // A level that cannot be read fails the running test but does not stop the loading, so
            // one run names every bad file.
            ADD_FAILURE() << difficulty << " " << n << ": " << game.error();
            continue;
        }
        Level level{difficulty + "/Level_" + std::to_string(n), *game, {}};
        for (int i = 0; i < 81; ++i) {
            const game::DataBlock& b = game->blocks[i];
            // An editable cell may hold a player's entry in `num`, which is no clue and must not
            // reach the solver.
            level.clues[i] = static_cast<std::uint8_t>(b.canEdit ? 0 : b.num);
        }
        levels.push_back(std::move(level));
    }
    return levels;
}

const std::map<std::string, std::vector<Level>>& Library() {
    // Read from disk once, at first use, and then shared by the tests. They keep references into
    // it, which stay valid because it is const and lives until the program ends.
    static const std::map<std::string, std::vector<Level>> library = [] {
        std::map<std::string, std::vector<Level>> all;
        for (const char* d : {"Easy", "Medium", "Hard", "Expert"}) all[d] = LevelsOf(d);
        return all;
    }();
    return library;
}

}  // namespace

// A wrong step anywhere in 800 real puzzles shows as a placement or an elimination that
// contradicts the stored (unique) solution.
TEST(StepSolver, EveryStepOnEveryLevelAgreesWithItsSolution) {
    // Counts how often each technique was used, indexed by its enumerator.
    std::array<int, game::solver::kTechniqueCount> seen{};
    for (const auto& [difficulty, levels] : Library()) {
        // Without this, a missing folder would give an empty list and the loops below would pass
        // without checking anything.
        ASSERT_GE(levels.size(), 200u) << difficulty;
        for (const Level& level : levels) {
            CandidateGrid grid = CandidateGrid::FromDigits(level.clues);
            // The loop ends because each step either fills a cell or removes a candidate. It goes
            // on until no technique applies, so Expert levels that stay unsolved are checked as
            // far as they go.
            while (std::optional<Step> step = FindStep(grid)) {
                ++seen[static_cast<int>(step->technique)];
                const auto solution = [&](int cell) { return level.game.blocks[cell].andNum; };
                if (step->places()) {
                    ASSERT_EQ(step->digit, solution(step->cell)) << level.name;
                } else {
                    // A step that removes nothing would leave the grid as it was and be found
                    // again without end, so the test stops here.
                    ASSERT_FALSE(step->eliminations.empty()) << level.name;
                }
                for (const Candidate& e : step->eliminations) {
                    ASSERT_NE(e.digit, solution(e.cell))
                        << level.name << ": " << game::solver::TechniqueName(step->technique)
                        << " removed the solution from cell " << e.cell;
                }
                game::solver::ApplyStep(grid, *step);
            }
        }
    }
    // So the check above has met every technique on real boards.
    for (int t = 0; t < game::solver::kTechniqueCount; ++t) {
        EXPECT_GT(seen[t], 0) << game::solver::TechniqueName(static_cast<Technique>(t));
    }
}

// The folders are graded by the hardest technique each puzzle needs: Easy by naked singles
// alone, Medium by singles, Hard by locked candidates and pairs at most, Expert by more
// (triples, fish, XY-wings, or beyond what this solver knows).
TEST(StepSolver, GradesAgreeWithTheDifficultyFolders) {
    // Both ends are inclusive and compared by enumerator, so the order in which the techniques are
    // declared is their order of difficulty. Moving one in the enumeration changes what these
    // bands mean.
    struct Band {
        const char* difficulty;
        Technique easiest;
        Technique hardest;
        bool mayStayUnsolved;
    };
    const Band bands[] = {
        {"Easy", Technique::NakedSingle, Technique::NakedSingle, false},
        {"Medium", Technique::HiddenSingle, Technique::HiddenSingle, false},
        {"Hard", Technique::Pointing, Technique::HiddenPair, false},
        {"Expert", Technique::NakedTriple, Technique::XYWing, true},
    };
    for (const Band& band : bands) {
        int agree = 0, total = 0;
        for (const Level& level : Library().at(band.difficulty)) {
            const game::solver::Grade grade = game::solver::GradePuzzle(level.clues);
            // The lower end counts too: a Medium puzzle that falls to naked singles alone is too
            // easy for its folder and fails.
            const bool within = grade.hardest >= band.easiest && grade.hardest <= band.hardest;
            // An unsolved puzzle is judged by the band's permission alone, since its hardest step
            // says nothing about what the rest would need.
            const bool fits = grade.solved ? within : band.mayStayUnsolved;
            EXPECT_TRUE(fits) << level.name << ": "
                              << (grade.solved ? game::solver::TechniqueName(grade.hardest)
                                               : "not solved");
            agree += fits;
            ++total;
        }
        EXPECT_EQ(agree, total) << band.difficulty;
    }
}

// ---- explaining a board --------------------------------------------------------------------

namespace {

// The level with the digits the solver places before its first step of another kind than
// `upTo` allows put in as the player's right entries.
game::Board PlayedUntilStuck(const Level& level, game::solver::TechniqueSet upTo) {
    // Only digits are carried over to the board. The candidates removed on the way are lost, so
    // Explain has to find the needed eliminations again from the digits.
    CandidateGrid grid = CandidateGrid::FromDigits(level.clues);
    while (std::optional<Step> step = FindStep(grid, upTo)) game::solver::ApplyStep(grid, *step);
    game::Board board;
    board.Apply(level.game);
    for (int i = 0; i < 81; ++i) {
        // Clues are left as they are. The entries match the solution because the solver's steps
        // do, so Explain meets no mistake on such a board.
        if (board.cell(i).canEdit && grid.digit(i) != 0) board.cell(i).num = grid.digit(i);
    }
    return board;
}

// Technique sets are combined with |, as bit masks are.
constexpr game::solver::TechniqueSet kSingles =
    Only(Technique::NakedSingle) | Only(Technique::HiddenSingle);

}  // namespace

TEST(Explain, ALoneSingleIsItsOwnProofAndPlayerNotesChangeNothing) {
    const Level& level = Library().at("Easy").front();
    game::Board board;
    board.Apply(level.game);
    const game::Explanation plain = game::Explain(board);
    ASSERT_EQ(plain.kind, game::Explanation::Kind::Step);
    // An untouched Easy level always has a naked single at hand, so the run consists of the
    // placement alone, with no elimination before it.
    ASSERT_EQ(plain.steps.size(), 1u);
    EXPECT_EQ(plain.digit, board.cell(plain.cell).andNum);
    EXPECT_EQ(plain.proof, plain.steps.front().proof);
    EXPECT_EQ(plain.title, "Naked single");

    // A note of 1 alone in every empty cell, mostly wrong: the solver does not read notes.
    for (int i = 0; i < 81; ++i) {
        if (board.cell(i).num == 0) board.cell(i).hintNum = {true};
    }
    const game::Explanation noted = game::Explain(board);
    EXPECT_EQ(noted.cell, plain.cell);
    EXPECT_EQ(noted.sentence, plain.sentence);
}

TEST(Explain, AWrongEntryIsPutRightFirstTheSelectedOneBeforeOthers) {
    const Level& level = Library().at("Medium").front();
    game::Board board;
    board.Apply(level.game);
    std::vector<int> open;
    for (int i = 0; i < 81; ++i) {
        if (board.cell(i).canEdit) open.push_back(i);
    }
    ASSERT_GE(open.size(), 3u);
    // Takes the next digit, with 9 wrapping to 1, so the entry is in range and never right: 4
    // becomes 5 and 9 becomes 1.
    const auto wrongAt = [&](int cell) { board.cell(cell).num = board.cell(cell).andNum % 9 + 1; };
    wrongAt(open[1]);
    wrongAt(open[2]);
    board.cell(open[0]).num = board.cell(open[0]).andNum;  // a right entry is no mistake

    game::Explanation e = game::Explain(board);
    EXPECT_EQ(e.kind, game::Explanation::Kind::Mistake);
    // Nothing is selected yet, so of the two mistakes the first in board order is reported.
    EXPECT_EQ(e.cell, open[1]);
    EXPECT_EQ(e.digit, board.cell(open[1]).andNum);
    // The sentence counts rows and columns from 1, so cell 40 would be told as row 5, column 5.
    const std::string where =
        "row " + std::to_string(open[1] / 9 + 1) + ", column " + std::to_string(open[1] % 9 + 1);
    EXPECT_NE(e.sentence.find(where), std::string::npos) << e.sentence;

    // Selecting the later mistake must bring it forward, although another stands before it on the
    // board.
    board.Select(open[2]);
    EXPECT_EQ(game::Explain(board).cell, open[2]);
    board.Select(open[0]);
    EXPECT_EQ(game::Explain(board).cell, open[1]) << "a right selected entry is not the mistake";
}

TEST(Explain, PastTheSinglesTheEliminationThatOpensTheWayIsToldAndMarked) {
    int told = 0;
    for (const Level& level : Library().at("Hard")) {
        // With every single already played, no digit can be placed straight away, so each
        // explanation needs at least one elimination before its placement.
        const game::Board board = PlayedUntilStuck(level, kSingles);
        const game::Explanation e = game::Explain(board);
        ASSERT_EQ(e.kind, game::Explanation::Kind::Step) << level.name;
        ASSERT_GE(e.steps.size(), 2u) << level.name << ": singles were exhausted";
        // The step just before the placement is the one that opened it. The title and the marked
        // cells come from this step, even when the run holds more eliminations.
        const Step& opened = e.steps[e.steps.size() - 2];
        EXPECT_FALSE(opened.places());
        EXPECT_TRUE(e.steps.back().places());
        EXPECT_EQ(e.cell, e.steps.back().cell);
        EXPECT_EQ(e.digit, board.cell(e.cell).andNum) << level.name;
        EXPECT_EQ(e.proof, opened.proof);
        // Searching backwards from position 0 can only match at the start, so this tests that the
        // title begins with the technique's name.
        EXPECT_EQ(e.title.rfind(std::string(game::solver::TechniqueName(opened.technique)), 0), 0u)
            << e.title;
        EXPECT_NE(e.sentence.find("; now "), std::string::npos) << e.sentence;
        ++told;
    }
    // Shows that the loop really ran over the whole folder; adding or removing a Hard level means
    // changing this number.
    EXPECT_EQ(told, 200);
}

TEST(Explain, SaysSoWhenNoTechniqueFindsTheNextDigit) {
    const Level* stuck = nullptr;
    for (const Level& level : Library().at("Expert")) {
        // The first Expert level that the solver cannot finish gives a board on which it is sure
        // to get stuck.
        if (!game::solver::GradePuzzle(level.clues).solved) {
            stuck = &level;
            break;
        }
    }
    // If the solver learns enough techniques to finish every Expert level, this fails and the test
    // needs another puzzle.
    ASSERT_NE(stuck, nullptr);
    // Played on with all techniques, so what remains is a correct board with open cells and no
    // step left to find.
    const game::Board board = PlayedUntilStuck(*stuck, game::solver::kAllTechniques);
    const game::Explanation e = game::Explain(board);
    EXPECT_EQ(e.kind, game::Explanation::Kind::NoStep);
    // Without a step there is no cell to point at and nothing to mark, but the player still gets a
    // sentence.
    EXPECT_EQ(e.cell, -1);
    EXPECT_TRUE(e.steps.empty());
    EXPECT_TRUE(e.proof.empty());
    EXPECT_FALSE(e.sentence.empty());
}
