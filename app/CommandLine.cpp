/*
 * Reads the arguments in one pass from left to right and stops at the first bad one, returning an
 * error that names it. Each argument is split at '=' if it has one, then tried as a plain switch,
 * and whatever remains must be a flag that takes a value. A puzzle is read and judged during this
 * pass, so a bad one fails before start-up. The help text takes the window's keys from
 * scene::KeyBindings, so a new binding appears there by itself.
 */
#include "app/CommandLine.h"

#include <algorithm>
#include <string_view>

#include "game/board/PuzzleText.h"
#include "ninefold/Version.h"
#include "scene/About.h"

namespace app {
namespace {

// A flag listed here also needs its own branch at the end of ParseCommandLine; without one its
// value would be consumed and silently dropped.
bool TakesValue(std::string_view flag) {
    return flag == "--data-dir" || flag == "--device-id" || flag == "--set" || flag == "--script" ||
           flag == "--puzzle";
}

}  // namespace

engine::Result<Options> ParseCommandLine(const std::vector<std::string>& args) {
    Options options;
    for (std::size_t i = 0; i < args.size(); ++i) {
        std::string flag = args[i];
        std::optional<std::string> value;
        // Only the first '=' splits, so "--set=a=b" gives the flag "--set" and the value "a=b".
        // The value is copied out before resize cuts it off the flag.
        if (const auto eq = flag.find('='); flag.starts_with("--") && eq != std::string::npos) {
            value = flag.substr(eq + 1);
            flag.resize(eq);
        }
        if (flag == "--help" || flag == "-h") {
            options.help = true;
            continue;
        }
        if (flag == "--version") {
            if (value) return engine::Error{"--version takes no value"};
            options.version = true;
            continue;
        }
        if (flag == "--headless") {
            if (value) return engine::Error{"--headless takes no value"};
            options.headless = true;
            continue;
        }
        if (!TakesValue(flag)) {
            if (flag.starts_with("-")) return engine::Error{"unknown option '" + flag + "'"};
            return engine::Error{"unexpected argument '" + flag + "'"};
        }
        if (!value) {
            // The next argument is taken as it stands, even if it starts with dashes, and ++i
            // keeps the loop from reading it again as a flag.
            if (i + 1 >= args.size()) return engine::Error{flag + " needs a value"};
            value = args[++i];
        }
        if (flag == "--data-dir") {
            if (value->empty()) return engine::Error{"--data-dir needs a folder"};
            options.dataDir = *value;
        } else if (flag == "--device-id") {
            if (value->empty()) return engine::Error{"--device-id needs a text"};
            options.deviceId = *value;
        } else if (flag == "--set") {
            if (value->find('=') == std::string::npos) {
                return engine::Error{"--set needs key=value, got '" + *value + "'"};
            }
            options.settings.push_back(*value);
        } else if (flag == "--script") {
            options.script = *value;
        } else if (flag == "--puzzle") {
            const game::PuzzleReading reading = game::ReadPuzzleText(*value);
            if (!reading.ok()) return engine::Error{"--puzzle: " + reading.message};
            options.puzzle = game::PuzzleDocument(reading.clues, reading.solution);
        }
    }
    // Checked after the loop so that the two flags may come in either order.
    if (options.script && !options.headless) {
        return engine::Error{"--script runs only with --headless"};
    }
    return options;
}

std::string UsageText() {
    std::string text = R"(Usage: ninefold [options]

Ninefold, a Sudoku game. Without options it opens the game window.

Options:
  --data-dir DIR      where the game keeps its data (default: $XDG_DATA_HOME/ninefold,
                      else ~/.local/share/ninefold)
  --device-id TEXT    the device's unique identifier (default: derived from /etc/machine-id)
  --set KEY=VALUE     override a setting of config/settings.json; may be repeated
  --headless          no window and no audio: software rendering on a simulated clock at
                      60 frames per second
  --script FILE       with --headless: run the input script, then exit (0 when every line
                      passed)
  --puzzle TEXT       play this puzzle instead of continuing: its 81 cells row by row,
                      1-9 for a clue, . or 0 for an empty cell
  --version           show the version
  --help              show this text

Keys in the window:
)";
    constexpr std::size_t kKeyColumn = 22;  // where the options' texts start
    for (const scene::KeyBinding& key : scene::KeyBindings()) {
        std::string line = "  " + std::string(key.keys);
        // Pads to the column but keeps at least one space: a 5-character line grows to 22, a
        // 27-character one to 28.
        line.resize(std::max(line.size() + 1, kKeyColumn), ' ');
        text += line + key.action + "\n";
    }
    return text;
}

std::string VersionText() {
    return std::string("ninefold ") + ninefold::kVersion + "\n";
}

}  // namespace app
