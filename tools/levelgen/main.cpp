// levelgen: writes the packaged level documents, or the daily puzzle pool. Puzzles come from
// qqwing, graded by its ratings; each is checked unique with the shared solver before it is
// kept. One fixed seed makes a rerun produce the same files (qqwing draws only from rand()).
//
//   levelgen --out assets/Resources [--count 200] [--seed 9]
//   levelgen --out assets/Resources --daily 366 --seed 15    (writes Daily/Puzzles.txt)

#include <algorithm>
#include <array>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include <qqwing.hpp>

#include "engine/platform/Json.h"
#include "engine/platform/Log.h"
#include "game/board/DataRecords.h"
#include "game/board/PuzzleText.h"
#include "game/board/Solver.h"

namespace levelgen {
namespace {

namespace fs = std::filesystem;
using game::CountSolutions;
using game::Grid;
using Rating = qqwing::SudokuBoard::Difficulty;

struct Tier {
    const char* folder;
    Rating rating;
};

// The game's difficulties in order, each with the qqwing rating that fills it.
constexpr std::array<Tier, 4> kTiers{{
    {"Easy", qqwing::SudokuBoard::SIMPLE},
    {"Medium", qqwing::SudokuBoard::EASY},
    {"Hard", qqwing::SudokuBoard::INTERMEDIATE},
    {"Expert", qqwing::SudokuBoard::EXPERT},
}};

struct Options {
    fs::path out;
    int count = 200;
    unsigned seed = 9;
    int daily = 0;  // the size of the daily pool to write instead of the levels
};

struct Puzzle {
    Grid clues;
    Grid solution;
};

template <class T>
bool ParseNumber(std::string_view text, T& value) {
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, value);
    return ec == std::errc() && ptr == end;
}

std::optional<Options> ParseArgs(int argc, char** argv) {
    Options options;
    for (int i = 1; i < argc; ++i) {
        std::string_view arg = argv[i];
        if (i + 1 >= argc) {
            engine::LogError("levelgen: " + std::string(arg) + " needs a value");
            return std::nullopt;
        }
        std::string_view value = argv[++i];
        bool ok = true;
        if (arg == "--out") {
            options.out = fs::path(value);
        } else if (arg == "--count") {
            ok = ParseNumber(value, options.count) && options.count >= 1;
        } else if (arg == "--seed") {
            ok = ParseNumber(value, options.seed);
        } else if (arg == "--daily") {
            ok = ParseNumber(value, options.daily) && options.daily >= 1;
        } else {
            engine::LogError("levelgen: unknown option " + std::string(arg));
            return std::nullopt;
        }
        if (!ok) {
            engine::LogError("levelgen: bad value for " + std::string(arg) + ": " +
                             std::string(value));
            return std::nullopt;
        }
    }
    if (options.out.empty()) {
        engine::LogError("levelgen: usage: levelgen --out DIR [--count N] [--seed S] [--daily N]");
        return std::nullopt;
    }
    return options;
}

Grid ToGrid(const int* cells) {
    Grid grid{};
    for (int i = 0; i < 81; ++i) grid[i] = static_cast<std::int8_t>(cells[i]);
    return grid;
}

// Through a temporary file and a rename, so an interrupted run never leaves a cut document.
bool WriteText(const fs::path& path, const std::string& text) {
    fs::path temp = path;
    temp += ".tmp";
    {
        std::ofstream file(temp, std::ios::binary | std::ios::trunc);
        file << text;
        file.close();
        if (!file) {
            engine::LogError("levelgen: cannot write " + temp.string());
            return false;
        }
    }
    std::error_code ec;
    fs::rename(temp, path, ec);
    if (ec) {
        engine::LogError("levelgen: cannot rename " + temp.string() + ": " + ec.message());
        fs::remove(temp, ec);
        return false;
    }
    return true;
}

int ClueCount(const Grid& grid) {
    return static_cast<int>(std::count_if(grid.begin(), grid.end(), [](auto d) { return d != 0; }));
}

// qqwing's puzzles one by one, solved and rated; each is checked unique with the shared
// solver against qqwing's own solution, and none is kept twice. Seed rand() first.
class PuzzleSource {
  public:
    PuzzleSource() { board_.setRecordHistory(true); }  // the rating is read from the history

    // True, and logged, once `limit` puzzles were drawn.
    bool GaveUp(long limit) const {
        if (generated_ < limit) return false;
        engine::LogError("levelgen: gave up after " + std::to_string(generated_) + " puzzles");
        return true;
    }
    // The next puzzle, when `wanted` takes its rating; nothing when it does not, or the
    // puzzle fails the check or came before.
    template <class Wanted>
    std::optional<Puzzle> Next(Wanted wanted, Rating& rating) {
        ++generated_;
        if (!board_.generatePuzzle()) return std::nullopt;
        board_.solve();
        rating = board_.getDifficulty();
        if (!wanted(rating)) return std::nullopt;
        Puzzle puzzle{ToGrid(board_.getPuzzle()), ToGrid(board_.getSolution())};
        Grid found{};
        if (CountSolutions(puzzle.clues, 2, &found) != 1 || found != puzzle.solution) {
            ++rejected_;
            engine::LogError("levelgen: puzzle " + std::to_string(generated_) +
                             " is not unique or disagrees with its solution; skipped");
            return std::nullopt;
        }
        if (!seen_.insert(puzzle.clues).second) return std::nullopt;
        return puzzle;
    }
    long generated() const { return generated_; }
    long rejected() const { return rejected_; }

  private:
    qqwing::SudokuBoard board_;
    std::set<Grid> seen_;
    long generated_ = 0;
    long rejected_ = 0;
};

// The daily pool: Medium and Hard puzzles half and half, in the order they come, one line
// each: the clues as puzzle text, a space, the difficulty.
int RunDaily(const Options& options) {
    std::srand(options.seed);
    PuzzleSource source;
    const Tier& medium = kTiers[1];
    const Tier& hard = kTiers[2];
    const int wantHard = options.daily / 2;
    const int wantMedium = options.daily - wantHard;
    int media = 0, hards = 0;
    std::string text;
    while (media < wantMedium || hards < wantHard) {
        if (source.GaveUp(2000L * options.daily)) return 1;
        const auto wanted = [&](Rating r) {
            return (r == medium.rating && media < wantMedium) ||
                   (r == hard.rating && hards < wantHard);
        };
        Rating rating{};
        const std::optional<Puzzle> puzzle = source.Next(wanted, rating);
        if (!puzzle) continue;
        const bool takeMedium = rating == medium.rating;
        (takeMedium ? media : hards)++;
        text += game::PuzzleText(puzzle->clues) + " " + (takeMedium ? medium : hard).folder + "\n";
    }
    const fs::path folder = options.out / "Daily";
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec) {
        engine::LogError("levelgen: cannot create " + folder.string() + ": " + ec.message());
        return 1;
    }
    if (!WriteText(folder / "Puzzles.txt", text)) return 1;
    engine::Log("levelgen: Daily: " + std::to_string(media) + " Medium and " +
                std::to_string(hards) + " Hard puzzles from " + std::to_string(source.generated()) +
                " generated, seed " + std::to_string(options.seed));
    return 0;
}

int Run(const Options& options) {
    if (options.daily > 0) return RunDaily(options);
    auto started = std::chrono::steady_clock::now();
    std::srand(options.seed);
    PuzzleSource source;
    std::array<std::vector<Puzzle>, kTiers.size()> kept;
    const auto tierOf = [](Rating rating) {
        return std::find_if(kTiers.begin(), kTiers.end(),
                            [&](const Tier& t) { return t.rating == rating; }) -
               kTiers.begin();
    };
    const auto wanted = [&](Rating rating) {
        const auto t = static_cast<std::size_t>(tierOf(rating));
        return t < kTiers.size() && kept[t].size() < size_t(options.count);
    };
    auto full = [&] {
        return std::all_of(kept.begin(), kept.end(),
                           [&](const auto& list) { return list.size() >= size_t(options.count); });
    };
    while (!full()) {
        // Generous: the rarest rating (expert) comes up a few times in a hundred.
        if (source.GaveUp(2000L * options.count)) return 1;
        Rating rating{};
        if (std::optional<Puzzle> puzzle = source.Next(wanted, rating)) {
            kept[tierOf(rating)].push_back(*puzzle);
        }
    }

    for (size_t t = 0; t < kTiers.size(); ++t) {
        fs::path folder = options.out / kTiers[t].folder;
        std::error_code ec;
        fs::create_directories(folder, ec);
        if (ec) {
            engine::LogError("levelgen: cannot create " + folder.string() + ": " + ec.message());
            return 1;
        }
        long clues = 0;
        for (size_t i = 0; i < kept[t].size(); ++i) {
            std::string text =
                engine::json::ToText(game::PuzzleDocument(kept[t][i].clues, kept[t][i].solution));
            if (text.empty()) return 1;
            if (!WriteText(folder / ("Level_" + std::to_string(i) + ".json"), text + "\n")) {
                return 1;
            }
            clues += ClueCount(kept[t][i].clues);
        }
        char average[32];
        std::snprintf(average, sizeof average, "%.1f",
                      double(clues) / static_cast<double>(kept[t].size()));
        engine::Log("levelgen: " + std::string(kTiers[t].folder) + ": " +
                    std::to_string(kept[t].size()) + " levels, " + average + " clues on average");
    }
    auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now() - started);
    engine::Log("levelgen: " + std::to_string(source.generated()) + " puzzles generated, " +
                std::to_string(source.rejected()) + " rejected, " +
                std::to_string(elapsed.count()) + " ms, seed " + std::to_string(options.seed));
    return 0;
}

}  // namespace
}  // namespace levelgen

int main(int argc, char** argv) {
    std::optional<levelgen::Options> options = levelgen::ParseArgs(argc, argv);
    if (!options) return 2;
    return levelgen::Run(*options);
}
