/*
 * Tests the puzzle solver, the level documents in the asset folders and the code that counts them.
 * Levels() scans the folders once and keeps the result for the level tests, which read each file
 * and pass its text to CheckDocument. That function returns the first fault as text, or an empty
 * string, and a later test breaks a good document in several ways to prove that faults are seen.
 * The LevelCount tests point the process-wide resource root at another folder, so they save the
 * old root first and put it back at the end.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/platform/Json.h"
#include "engine/platform/Log.h"
#include "engine/platform/Resources.h"
#include "game/board/DataRecords.h"
#include "game/board/LevelFiles.h"
#include "game/board/Solver.h"
#include "tests/support/TempDir.h"

using game::CountSolutions;
using game::Grid;
using game::IsSolvedGrid;

namespace {

namespace fs = std::filesystem;

// Used both as folder names under assets/Resources and as keys of Library::levels, so the spelling
// must match the folders.
constexpr std::array<const char*, 4> kDifficulties{"Easy", "Medium", "Hard", "Expert"};
constexpr size_t kMinLevels = 200;

// '1'-'9' are digits, anything else an empty cell.
Grid GridOf(std::string_view digits) {
    // Starts as all zeros, so a short string leaves the remaining cells empty: "12345678" fills
    // cells 0 to 7 only.
    Grid grid{};
    for (size_t i = 0; i < grid.size() && i < digits.size(); ++i) {
        char c = digits[i];
        grid[i] = static_cast<std::int8_t>(c >= '1' && c <= '9' ? c - '0' : 0);
    }
    return grid;
}

const Grid kSolved =
    GridOf("534678912672195348198342567859761423426853791713924856961537284287419635345286179");

// Four cells a-b / b-a spread over exactly two boxes: emptied from a solved grid they can be
// filled either way round, so the rest of the grid cannot tell the two solutions apart.
std::optional<std::array<int, 4>> DeadlyRectangle(const Grid& g) {
    // r1 < r2 and c1 < c2 keep the four corners distinct and visit each rectangle once.
    for (int r1 = 0; r1 < 9; ++r1)
        for (int r2 = r1 + 1; r2 < 9; ++r2)
            for (int c1 = 0; c1 < 9; ++c1)
                for (int c2 = c1 + 1; c2 < 9; ++c2) {
                    // Order is top left, top right, bottom left, bottom right, so 0 and 3 form one
                    // diagonal, 1 and 2 the other.
                    std::array<int, 4> cells{r1 * 9 + c1, r1 * 9 + c2, r2 * 9 + c1, r2 * 9 + c2};
                    bool swapped = g[cells[0]] == g[cells[3]] && g[cells[1]] == g[cells[2]];
                    // Without this test, rows 0 and 3 with columns 2 and 6 of kSolved (4 9 over 9
                    // 4) would be taken, but those corners lie in four boxes, and swapping them
                    // would break each box. The search goes on to columns 3 and 4 (6 7 over 7 6)
                    // and returns cells 3, 4, 30 and 31.
                    bool twoBoxes = r1 / 3 == r2 / 3 || c1 / 3 == c2 / 3;
                    if (swapped && twoBoxes) return cells;
                }
    return std::nullopt;
}

// Takes the grid by value, so the caller's grid, often the shared kSolved, stays as it was.
Grid Without(Grid grid, std::initializer_list<int> cells) {
    for (int i : cells) grid[i] = 0;
    return grid;
}

// Nothing means the file could not be opened. An empty file gives an empty string instead, which
// CheckDocument then rejects as not JSON.
std::optional<std::string> ReadFile(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) return std::nullopt;
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// Why a level document is not a fresh, uniquely solvable puzzle in the game's form; empty
// when it is. `clues` receives the puzzle once the document has read as a board.
std::string CheckDocument(const std::string& text, Grid* clues = nullptr) {
    // Key set and order as the game writes them; the game's own reader below would quietly
    // fill a missing key with its default.
    auto raw = nlohmann::ordered_json::parse(text, nullptr, /*allow_exceptions=*/false);
    // With exceptions off, a syntax error comes back as a discarded value, so it has to be tested
    // before the document is used.
    if (raw.is_discarded() || !raw.is_object()) return "not a JSON object";
    if (raw.size() != 1 || !raw.contains("blocks") || !raw["blocks"].is_array())
        return "the only key must be \"blocks\", an array";
    static const std::vector<std::string> kKeys{"num", "canEdit", "andNum", "hintNum"};
    for (const auto& record : raw["blocks"]) {
        std::vector<std::string> keys;
        if (record.is_object())
            for (const auto& item : record.items()) keys.push_back(item.key());
        // ordered_json keeps the keys in document order, so this one comparison catches missing,
        // extra and reordered keys. A record that is no object leaves the list empty and fails
        // here too, which makes the hintNum lookup below valid.
        if (keys != kKeys) return "a record's keys are not num, canEdit, andNum, hintNum";
        if (!record["hintNum"].is_array() || record["hintNum"].size() != 9)
            return "a record's notes are not nine entries";
    }

    engine::Result<game::DataGame> game = engine::json::FromText<game::DataGame>(text);
    if (!game) return "does not read as a board: " + game.error();
    // Must come before the loop, which indexes blocks 0 to 80 without a further check.
    if (game->blocks.size() != 81)
        return std::to_string(game->blocks.size()) + " records instead of 81";

    Grid given{}, solution{};
    for (int i = 0; i < 81; ++i) {
        const game::DataBlock& b = game->blocks[i];
        std::string cell = "cell " + std::to_string(i) + ": ";
        // Checked first so that the digit fits the narrow cell type, and so that a clue equal to
        // it is known to be 1 to 9 as well.
        if (b.andNum < 1 || b.andNum > 9) return cell + "solution digit out of range";
        solution[i] = static_cast<std::int8_t>(b.andNum);
        // This also rejects a locked cell holding 0, because the solution digit is at least 1.
        if (!b.canEdit && b.num != b.andNum) return cell + "clue differs from the solution";
        if (b.canEdit && b.num != 0) return cell + "open cell is not empty";
        if (std::any_of(b.hintNum.begin(), b.hintNum.end(), [](bool n) { return n; }))
            return cell + "has a note";
        given[i] = static_cast<std::int8_t>(b.canEdit ? 0 : b.num);
    }
    // Filled in before the solver checks, so a caller can receive clues along with a fault and
    // must look at the returned text as well.
    if (clues != nullptr) *clues = given;
    if (!IsSolvedGrid(solution)) return "the solution is not a solved grid";
    Grid found{};
    // A limit of 2 is enough to tell a unique puzzle from an ambiguous one, so "2 solutions" in
    // the message means two or more.
    int count = CountSolutions(given, 2, &found);
    if (count != 1) return std::to_string(count) + " solutions";
    // The stored solution is a solved grid that agrees with the clues by now, so a mismatch here
    // would mean the solver and the stored answer disagree about a puzzle reported as unique.
    if (found != solution) return "the stored solution is not the puzzle's solution";
    return {};
}

// Level number of "Level_<n>.json" in plain decimal, else nothing.
std::optional<int> LevelNumber(const std::string& name) {
    constexpr std::string_view prefix = "Level_", suffix = ".json";
    std::string_view n = name;
    if (!n.starts_with(prefix) || !n.ends_with(suffix)) return std::nullopt;
    // The prefix and suffix cannot overlap, so the length never goes below zero. "Level_.json"
    // leaves an empty string, which from_chars refuses.
    n = n.substr(prefix.size(), n.size() - prefix.size() - suffix.size());
    int value = -1;
    auto [ptr, ec] = std::from_chars(n.data(), n.data() + n.size(), value);
    // from_chars stops at the first non-digit, so the end pointer must be compared to reject "1a".
    // A number too large for int is reported through ec.
    if (ec != std::errc() || ptr != n.data() + n.size() || value < 0) return std::nullopt;
    // Otherwise "Level_07.json" and "Level_7.json" would claim the same map key and one would
    // replace the other unnoticed.
    if (n.size() > 1 && n[0] == '0') return std::nullopt;
    return value;
}

struct Library {
    // Per difficulty: level number -> path.
    std::map<std::string, std::map<int, fs::path>> levels;
    // Entries of the difficulty folders whose names do not parse, subfolders included. The
    // numbering test reports each as a failure.
    std::vector<fs::path> misnamed;
};

const Library& Levels() {
    // A function-local static is built on the first call and then shared, so the folders are
    // scanned once per run and later changes on disk are not seen.
    static const Library library = [] {
        Library lib;
        fs::path root = fs::path(NINEFOLD_SOURCE_ROOT) / "assets" / "Resources";
        for (const char* difficulty : kDifficulties) {
            // Creates the entry before the scan, so at(difficulty) in the tests finds a map even
            // if the folder is missing.
            auto& levels = lib.levels[difficulty];
            std::error_code ec;
            // With ec given, a folder that cannot be opened yields no entries instead of throwing.
            // The minimum level count then makes the numbering test fail.
            for (const auto& entry : fs::directory_iterator(root / difficulty, ec)) {
                std::optional<int> n = LevelNumber(entry.path().filename().string());
                if (n) {
                    levels[*n] = entry.path();
                } else {
                    lib.misnamed.push_back(entry.path());
                }
            }
        }
        return lib;
    }();
    return library;
}

}  // namespace

TEST(Solver, CountsSolutionsUpToTheLimit) {
    std::optional<std::array<int, 4>> rect = DeadlyRectangle(kSolved);
    ASSERT_TRUE(rect.has_value());
    // Emptying the four corners leaves exactly the two fillings that differ by swapping the pair.
    Grid twoWays = Without(kSolved, {(*rect)[0], (*rect)[1], (*rect)[2], (*rect)[3]});

    Grid clash{};  // two 5s in the top row
    clash[0] = clash[8] = 5;
    Grid deadCell = GridOf("12345678");  // the top row's last cell can only be 9...
    deadCell[9 * 4 + 8] = 9;             // ...which its column already holds
    Grid outOfRange = kSolved;
    outOfRange[40] = 10;

    struct Case {
        const char* name;
        Grid grid;
        int limit;
        int expected;
    };
    // The limit caps the result: the empty grid gives 2 or 5 as asked, while the rectangle still
    // gives 2 with a limit of 10 because no third solution exists.
    const Case cases[] = {
        {"solved grid", kSolved, 2, 1},
        {"solved grid less two clues", Without(kSolved, {0, 80}), 2, 1},
        {"rectangle that swaps", twoWays, 2, 2},
        {"rectangle, higher limit", twoWays, 10, 2},
        {"empty grid stops at the limit", Grid{}, 2, 2},
        {"empty grid, limit 5", Grid{}, 5, 5},
        {"clashing givens", clash, 2, 0},
        {"cell without a candidate", deadCell, 2, 0},
        {"digit out of range", outOfRange, 2, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CountSolutions(c.grid, c.limit), c.expected) << c.name;
    }
}

TEST(Solver, HandsBackTheSolutionOfAHardPuzzle) {
    // Few clues and almost no singles, so it needs deep search; its published solution below.
    const Grid hard =
        GridOf("8..........36......7..9.2...5...7.......457.....1...3...1....68..85...1..9....4..");
    const Grid known =
        GridOf("812753649943682175675491283154237896369845721287169534521974368438526917796318452");
    Grid found{};
    // ASSERT, because comparing the grid below makes sense only if one solution was found.
    ASSERT_EQ(CountSolutions(hard, 2, &found), 1);
    EXPECT_EQ(found, known);

    // A whole row and a whole column open: each cell still has one digit left.
    Grid cross = kSolved;
    // Opens 17 cells, as row 0 and column 0 share cell 0. The rest of row 0 follows from the
    // columns, and the rest of column 0 from the rows.
    for (int k = 0; k < 9; ++k) cross[k] = cross[k * 9] = 0;
    // Cleared so that the comparison cannot see digits left over from the first puzzle.
    found = Grid{};
    ASSERT_EQ(CountSolutions(cross, 2, &found), 1);
    EXPECT_EQ(found, kSolved);
}

TEST(Solver, RecognisesSolvedGrids) {
    Grid latinOnly{};  // every row and column holds 1-9, the boxes do not
    // Row 0 reads 1 2 3..., row 1 reads 2 3 4..., so the first box holds 1 2 3, 2 3 4, 3 4 5 and
    // repeats digits.
    for (int i = 0; i < 81; ++i) latinOnly[i] = static_cast<std::int8_t>((i / 9 + i % 9) % 9 + 1);
    Grid swapped = kSolved;
    // Swapping 5 and 3 within row 0 and the first box keeps both complete. Only columns 0 and 1
    // break, so this needs the column check.
    std::swap(swapped[0], swapped[1]);

    EXPECT_TRUE(IsSolvedGrid(kSolved));
    EXPECT_FALSE(IsSolvedGrid(latinOnly));
    EXPECT_FALSE(IsSolvedGrid(swapped));
    EXPECT_FALSE(IsSolvedGrid(Without(kSolved, {40})));
}

TEST(Levels, EachDifficultyHasItsLevelsNumberedFromZeroWithoutGaps) {
    const Library& lib = Levels();
    for (const fs::path& path : lib.misnamed) ADD_FAILURE() << "not a level name: " << path;
    for (const char* difficulty : kDifficulties) {
        const auto& levels = lib.levels.at(difficulty);
        EXPECT_GE(levels.size(), kMinLevels) << difficulty;
        // Keys are sorted and distinct, so the last being size - 1 means 0..size-1 all exist.
        if (!levels.empty()) {
            // For example, levels 0, 1 and 3 give size 3, so the last key should be 2 but is 3.
            EXPECT_EQ(levels.rbegin()->first, int(levels.size()) - 1)
                << difficulty << " has a gap in its level numbers";
        }
    }
}

TEST(Levels, EveryDocumentIsAFreshPuzzleWithOneSolution) {
    // Shared by all difficulties, so a puzzle repeated in another folder is caught too. Only
    // identical clue grids count as repeats.
    std::set<Grid> puzzles;
    size_t checked = 0;
    for (const auto& [difficulty, levels] : Levels().levels) {
        for (const auto& [number, path] : levels) {
            std::optional<std::string> text = ReadFile(path);
            ASSERT_TRUE(text.has_value()) << path;
            Grid clues{};
            std::string fault = CheckDocument(*text, &clues);
            EXPECT_EQ(fault, "") << path;
            // A faulty document may leave its clues all zero, and two of those would wrongly be
            // reported as repeats.
            if (fault.empty()) {
                EXPECT_TRUE(puzzles.insert(clues).second) << path << " repeats an earlier puzzle";
            }
            ++checked;
        }
    }
    // Keeps the test from passing on missing folders, where the loops would have nothing to check.
    EXPECT_GE(checked, kDifficulties.size() * kMinLevels);
}

// The document check must see each kind of fault, or the test above proves nothing.
TEST(Levels, DocumentCheckCatchesEachFault) {
    const auto& sample = Levels().levels.at("Easy");
    ASSERT_FALSE(sample.empty());
    std::optional<std::string> text = ReadFile(sample.begin()->second);
    ASSERT_TRUE(text.has_value());
    const auto good = nlohmann::ordered_json::parse(*text);
    // The untouched document must pass, otherwise a fault reported below might not come from the
    // mutation.
    ASSERT_EQ(CheckDocument(*text), "");

    int clue = -1, open = -1;
    for (int i = 0; i < 81; ++i) {
        if (good["blocks"][i]["canEdit"].get<bool>()) {
            if (open < 0) open = i;
        } else if (clue < 0) {
            clue = i;
        }
    }
    ASSERT_GE(clue, 0);
    ASSERT_GE(open, 0);

    using Mutation = std::function<void(nlohmann::ordered_json&)>;
    const std::pair<const char*, Mutation> faults[] = {
        {"80 records",
         [](nlohmann::ordered_json& d) { d["blocks"].erase(d["blocks"].size() - 1); }},
        {"missing notes", [](nlohmann::ordered_json& d) { d["blocks"][0].erase("hintNum"); }},
        {"eight notes", [](nlohmann::ordered_json& d) { d["blocks"][0]["hintNum"].erase(0); }},
        {"a note set", [](nlohmann::ordered_json& d) { d["blocks"][3]["hintNum"][4] = true; }},
        {"clue unlike its solution",
         [&](nlohmann::ordered_json& d) {
             // Modulo 9 plus 1 turns 4 into 5 and 9 into 1: always another digit within 1 to 9, so
             // the clue comparison is tested and not the range check.
             d["blocks"][clue]["num"] = d["blocks"][clue]["andNum"].get<int>() % 9 + 1;
         }},
        {"open cell filled",
         [&](nlohmann::ordered_json& d) {
             // Even the correct digit is a fault here, since a fresh puzzle has its open cells
             // empty.
             d["blocks"][open]["num"] = d["blocks"][open]["andNum"];
         }},
        {"locked empty cell",
         [&](nlohmann::ordered_json& d) { d["blocks"][open]["canEdit"] = false; }},
        {"solution digit changed",
         [&](nlohmann::ordered_json& d) {
             // The cell is open, so no clue contradicts the new digit. The fault shows because the
             // digit now repeats in its row.
             auto& a = d["blocks"][open]["andNum"];
             a = a.get<int>() % 9 + 1;
         }},
        {"several solutions",
         [](nlohmann::ordered_json& d) {
             // The stored solution stays valid while all clues vanish, so only the solution count
             // can reject this one.
             for (auto& b : d["blocks"]) {
                 b["num"] = 0;
                 b["canEdit"] = true;
             }
         }},
        {"not JSON", [](nlohmann::ordered_json& d) { d = "Level"; }},
    };
    for (const auto& [name, mutate] : faults) {
        // A fresh copy for each fault, so that mutations do not add up and hide one another.
        nlohmann::ordered_json doc = good;
        mutate(doc);
        EXPECT_NE(CheckDocument(doc.dump()), "") << name;
    }
    // Passed as raw text because dump() writes well-formed JSON and cannot produce a cut-off
    // document.
    EXPECT_NE(CheckDocument("{\"blocks\":[{\"num\":0,"), "") << "truncated";
}

TEST(LevelCount, ReadsNumbersOnlyInTheFormTheLoadPathBuilds) {
    // These names carry no extension, unlike those the helper above takes. The largest accepted
    // number is 2147483646, so that number plus one still fits a 32-bit int.
    const std::pair<const char*, std::optional<int>> cases[] = {
        {"Level_0", 0},
        {"Level_7", 7},
        {"Level_799", 799},
        {"Level_2147483646", 2147483646},
        {"Level_2147483647", std::nullopt},
        {"Level_99999999999", std::nullopt},
        {"Level_07", std::nullopt},
        {"Level_00", std::nullopt},
        {"Level_-1", std::nullopt},
        {"Level_+1", std::nullopt},
        {"Level_", std::nullopt},
        {"Level_1a", std::nullopt},
        {"level_1", std::nullopt},
        {"Level_ 1", std::nullopt},
        {"Both", std::nullopt},
    };
    for (const auto& [name, number] : cases) EXPECT_EQ(game::LevelNumber(name), number) << name;
}

// The count is the highest number + 1, whatever lies below it, so a missing Level_0 or a
// gap hides no level after it.
TEST(LevelCount, ComesFromTheNamesInTheFolderAndLogsTheGaps) {
    testing_support::TempDir dir;
    const fs::path previous = engine::Resources::Root();
    engine::Resources::SetRoot(dir / "Resources");
    auto write = [&](const std::string& name) {
        fs::create_directories(dir / "Resources" / "Easy");
        std::ofstream(dir / "Resources" / "Easy" / name) << "not read by the count";
    };
    // Levels 1, 3 and 5 count, the .txt one included, so the result is 5 + 1 = 6 with 0, 2 and 4
    // missing. The other names must be ignored: taking Level_9.md would give 10.
    for (const char* name : {"Level_1.json", "Level_3.txt", "Level_5.json", "Level_07.json",
                             "Level_x.json", "Level_9.md", "Other.json"}) {
        write(name);
    }
    // Were this folder taken for a document, the count would be 9.
    fs::create_directories(dir / "Resources" / "Easy" / "Level_8.json");  // a folder
    fs::create_directories(dir / "Resources" / "Medium");

    engine::log::Capture log;
    EXPECT_EQ(game::CountLevels("Easy"), 6);
    EXPECT_TRUE(log.Contains("levels of Easy: 3 of the numbers 0 to 5 have no document"));
    EXPECT_EQ(game::CountLevels("Medium"), 1) << "an empty folder still counts one";
    EXPECT_TRUE(log.Contains("levels of Medium: no Level_N documents"));
    // Hard was never created, unlike the empty Medium, and the two cases are told apart by their
    // log messages.
    EXPECT_EQ(game::CountLevels("Hard"), 1);
    EXPECT_TRUE(log.Contains("levels of Hard: resource folder not found"));
    EXPECT_EQ(game::CountLevels("../Easy"), 1);
    EXPECT_TRUE(log.Contains("invalid resource path"));
    engine::Resources::SetRoot(previous);
}

TEST(LevelCount, CountsEveryCommittedLevel) {
    const fs::path previous = engine::Resources::Root();
    engine::Resources::SetRoot(fs::path(NINEFOLD_SOURCE_ROOT) / "assets" / "Resources");
    engine::log::Capture log;
    for (const char* difficulty : kDifficulties) {
        // One side is the highest number plus one and the other the number of files found by this
        // file's own scan, so they agree only when the numbering has no gaps.
        EXPECT_EQ(game::CountLevels(difficulty), int(Levels().levels.at(difficulty).size()))
            << difficulty;
    }
    EXPECT_TRUE(log.lines().empty()) << "no gaps in the shipped levels";
    engine::Resources::SetRoot(previous);
}
