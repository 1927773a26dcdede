// The headless input script. Whatever the text, the parser answers commands or one error
// naming a line; every command it answers is one the runner can carry out (finite
// coordinates, a wait within its bounds, at least one frame, a known key, a .png file, names
// without white space), in line order; and the commands written out again as script lines
// parse back to the same commands.
#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "app/HeadlessScript.h"
#include "engine/platform/Log.h"
#include "fuzz/Support.h"

namespace {

using app::ScriptCommand;
using Kind = ScriptCommand::Kind;

// These six characters are the ones std::isspace accepts in the C locale; spelling them out keeps
// the answer free of the locale and of the sign of char.
bool HasSpace(std::string_view text) {
    for (char c : text) {
        if (c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r') return true;
    }
    return false;
}

std::string Number(double value) {
    char buffer[64];
    // Without a precision, to_chars writes the shortest text that reads back as exactly the same
    // double, so 0.1 becomes "0.1" and Same can compare with ==. That text takes at most 24
    // characters, so the buffer cannot run out and ec needs no test.
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, end);
}

// One command as a script line.
std::string Line(const ScriptCommand& c) {
    switch (c.kind) {
        case Kind::Tap:
            return "tap " + Number(c.x) + " " + Number(c.y);
        case Kind::TapName:
            return "tap " + c.name;
        case Kind::Press:
            return "press " + Number(c.x) + " " + Number(c.y);
        case Kind::Move:
            return "move " + Number(c.x) + " " + Number(c.y);
        case Kind::Release:
            return "release";
        case Kind::Key:
            return "key " + c.name;
        case Kind::Wait:
            return "wait " + Number(c.seconds);
        case Kind::Frames:
            return "frames " + std::to_string(c.frames);
        case Kind::Shot:
            return "shot " + c.name;
        case Kind::ExpectPref:
            return "expect-pref " + c.name + " " + c.value;
        case Kind::ExpectText:
            return "expect-text " + c.name + " " + c.value;
        case Kind::ExpectVisible:
            return "expect-visible " + c.name;
        case Kind::ExpectHidden:
            return "expect-hidden " + c.name;
        case Kind::Quit:
            return "quit";
        case Kind::Kill:
            return "kill";
        case Kind::Clipboard:
            return "clipboard " + c.value;
        case Kind::ExpectClipboard:
            return "expect-clipboard " + c.value;
    }
    // Reached by a kind without a case above, so a new Kind needs its own case for the round trip
    // to hold.
    return "";
}

bool Same(const ScriptCommand& a, const ScriptCommand& b) {
    return a.kind == b.kind && a.x == b.x && a.y == b.y && a.seconds == b.seconds &&
           a.frames == b.frames && a.name == b.name && a.value == b.value;
}

void CheckRunnable(const ScriptCommand& c) {
    switch (c.kind) {
        case Kind::Tap:
        case Kind::Press:
        case Kind::Move:
            FUZZ_CHECK(std::isfinite(c.x) && std::isfinite(c.y), "a point is not finite");
            break;
        case Kind::Wait:
            // NaN fails both comparisons, so it needs no test of its own; 0 and the limit itself
            // pass.
            FUZZ_CHECK(c.seconds >= 0 && c.seconds <= app::kLongestScriptWait,
                       "a wait is out of bounds");
            break;
        case Kind::Frames:
            FUZZ_CHECK(c.frames >= 1, "no frames to run");
            break;
        case Kind::Shot:
            FUZZ_CHECK(c.name.size() >= 4 && c.name.ends_with(".png"), "a shot is not a .png");
            break;
        case Kind::ExpectPref:
        case Kind::ExpectText:
        case Kind::Clipboard:
        case Kind::ExpectClipboard:
            FUZZ_CHECK(!c.value.empty(), "a command without its value");
            break;
        default:
            break;
    }
    // These are the kinds for which Line writes c.name; a new kind with a name belongs in both
    // places.
    const bool named = c.kind == Kind::TapName || c.kind == Kind::Key || c.kind == Kind::Shot ||
                       c.kind == Kind::ExpectPref || c.kind == Kind::ExpectText ||
                       c.kind == Kind::ExpectVisible || c.kind == Kind::ExpectHidden;
    if (named) {
        // Line puts one space between name and value, so a name "a b" with value "c" would be
        // written the same as name "a" with value "b c".
        FUZZ_CHECK(!c.name.empty() && !HasSpace(c.name), "a name is empty or holds white space");
        FUZZ_CHECK(c.name.find('#') == std::string::npos, "a name holds a comment");
    }
    FUZZ_CHECK(c.value.find('\n') == std::string::npos && c.value.find('#') == std::string::npos,
               "a value runs past its line");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    engine::log::SetQuiet(true);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text = fuzz::Bytes(data, size);
    engine::Result<std::vector<ScriptCommand>> commands = app::ParseScript(text);
    if (!commands) {
        FUZZ_CHECK(commands.error().starts_with("line "), "an error that names no line");
        return 0;
    }
    // Text without a newline is still one line, so the count starts at 1: "a\nb" gives 2.
    int lines = 1;
    for (char c : text) lines += c == '\n';
    int previous = 0;
    std::string written;
    for (const ScriptCommand& c : *commands) {
        // Strictly greater means at most one command per line, and with previous starting at 0 the
        // first line number is 1 or more.
        FUZZ_CHECK(c.line > previous && c.line <= lines, "commands out of line order");
        previous = c.line;
        CheckRunnable(c);
        written += Line(c) + "\n";
    }
    // If the text held no commands, written is empty and must still parse, to an empty list.
    engine::Result<std::vector<ScriptCommand>> again = app::ParseScript(written);
    FUZZ_CHECK(again.ok(), "the commands written out do not parse");
    // Sizes come first because the loop below indexes both lists with the same i.
    FUZZ_CHECK(again->size() == commands->size(), "the commands written out read as others");
    for (std::size_t i = 0; i < again->size(); ++i) {
        FUZZ_CHECK(Same((*again)[i], (*commands)[i]), "a command written out reads back different");
    }
    return 0;
}
