/*
 * Turns a text script into a list of commands and plays them one by one against the engine and a
 * ScriptScreen. Parsing checks word counts, numbers and key names, so the run can use a command's
 * fields without checking them again. Pointer, key and object commands go to the screen, waits
 * step the engine's clock, and the expect commands compare stored or shown state with the script's
 * value. Each command leaves a status, and the first failed one ends the run with the script's
 * name and line number.
 */
#include "app/HeadlessScript.h"

#include <charconv>
#include <cmath>
#include <csignal>
#include <limits>
#include <sstream>

#include "engine/platform/Application.h"
#include "engine/platform/Clipboard.h"
#include "engine/platform/Log.h"
#include "engine/platform/Prefs.h"

namespace app {
namespace {

using Kind = ScriptCommand::Kind;

// What separates words: the white space the word split below stops at. The rest of a line
// after its words is found with the same set, so both readings see the same words.
constexpr std::string_view kSpace = " \t\n\v\f\r";

std::vector<std::string> Words(std::string_view line) {
    std::vector<std::string> words;
    std::istringstream in{std::string(line)};
    for (std::string w; in >> w;) words.push_back(w);
    return words;
}

// The text after the first `skip` words, with its inner spacing kept.
std::string RestAfter(std::string_view line, int skip) {
    // Each round skips the spaces before a word and then the word itself. For "expect-text Title
    // New  game " and a skip of 2, the scan stops after "Title" and the result is "New  game". A
    // line with too few words gives an empty text.
    std::size_t pos = 0;
    for (int i = 0; i < skip; ++i) {
        pos = line.find_first_not_of(kSpace, pos);
        pos = line.find_first_of(kSpace, pos);
        if (pos == std::string_view::npos) return {};
    }
    pos = line.find_first_not_of(kSpace, pos);
    if (pos == std::string_view::npos) return {};
    std::string rest(line.substr(pos));
    while (!rest.empty() && kSpace.find(rest.back()) != std::string_view::npos) rest.pop_back();
    return rest;
}

// The whole text must be a number: "12px" fails because parsing stops before the end. from_chars
// also reads "inf" and "nan", which isfinite turns away, so no coordinate or wait can hold them.
bool ParseNumber(const std::string& text, double& out) {
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && end == text.data() + text.size() && std::isfinite(out);
}

// "2.5" fails here, as parsing stops at the point, and a number too large for an int fails through
// ec.
bool ParseCount(const std::string& text, int& out) {
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && end == text.data() + text.size();
}

bool IsKnownKey(const std::string& key) {
    return ParseScriptKey(key).key != engine::KeyCode::None;
}

// The line must hold at least one word, since w[0] is read unchecked; ParseScript skips blank
// lines before calling. The number is the line's place in the script, kept for errors during
// parsing and running.
engine::Result<ScriptCommand> ParseLine(std::string_view raw, int number) {
    const std::vector<std::string> w = Words(raw);
    ScriptCommand c;
    c.line = number;
    const std::string& verb = w[0];
    auto fail = [&](const std::string& why) -> engine::Error {
        return {"line " + std::to_string(number) + ": " + why};
    };
    // Reads w[1] and w[2] without a check, so callers test for exactly three words first.
    auto point = [&]() -> bool { return ParseNumber(w[1], c.x) && ParseNumber(w[2], c.y); };

    if (verb == "tap") {
        // The word count picks the form: "tap 540 960" is a point and "tap Play" an object. Three
        // words that are not two numbers fall through to the error, so a name with a space in it
        // cannot be tapped.
        if (w.size() == 3 && point()) {
            c.kind = Kind::Tap;
        } else if (w.size() == 2) {
            c.kind = Kind::TapName;
            c.name = w[1];
        } else {
            return fail("tap needs X Y or an object name");
        }
    } else if (verb == "press" || verb == "move") {
        if (w.size() != 3 || !point()) return fail(verb + " needs X Y");
        c.kind = verb == "press" ? Kind::Press : Kind::Move;
    } else if (verb == "release" || verb == "quit" || verb == "kill") {
        if (w.size() != 1) return fail(verb + " takes nothing after it");
        c.kind = verb == "release" ? Kind::Release : (verb == "quit" ? Kind::Quit : Kind::Kill);
    } else if (verb == "key") {
        // "key digit 5" and "key 5" name the same key.
        std::string key = w.size() == 3 && w[1] == "digit" ? w[2] : (w.size() == 2 ? w[1] : "");
        // A wrong number of words leaves the key empty, and an empty name is never known, so this
        // one test covers both mistakes.
        if (!IsKnownKey(key)) return fail("key needs one key name (escape, space, 1-9, ...)");
        c.kind = Kind::Key;
        c.name = key;
    } else if (verb == "wait") {
        // ParseNumber comes before the range tests because they read the seconds it stores.
        if (w.size() != 2 || !ParseNumber(w[1], c.seconds) || c.seconds < 0 ||
            c.seconds > kLongestScriptWait) {
            return fail("wait needs a number of seconds, 0 or more (at most 1e9)");
        }
        c.kind = Kind::Wait;
    } else if (verb == "frames") {
        if (w.size() != 2 || !ParseCount(w[1], c.frames) || c.frames < 1) {
            return fail("frames needs a whole number of frames, 1 or more");
        }
        c.kind = Kind::Frames;
    } else if (verb == "shot") {
        if (w.size() != 2 || !w[1].ends_with(".png")) return fail("shot needs a FILE.png");
        c.kind = Kind::Shot;
        c.name = w[1];
    } else if (verb == "expect-visible" || verb == "expect-hidden") {
        if (w.size() != 2) return fail(verb + " needs one object name");
        c.kind = verb == "expect-visible" ? Kind::ExpectVisible : Kind::ExpectHidden;
        c.name = w[1];
    } else if (verb == "clipboard" || verb == "expect-clipboard") {
        // The rest of the line, spacing kept: a puzzle may be pasted with spaces in it.
        if (w.size() < 2) return fail(verb + " needs a text");
        c.kind = verb == "clipboard" ? Kind::Clipboard : Kind::ExpectClipboard;
        c.value = RestAfter(raw, 1);
    } else if (verb == "expect-pref" || verb == "expect-text") {
        // At least three words are required, so the expected value is never empty.
        if (w.size() < 3) return fail(verb + " needs a name and a value");
        c.kind = verb == "expect-pref" ? Kind::ExpectPref : Kind::ExpectText;
        c.name = w[1];
        c.value = RestAfter(raw, 2);
    } else {
        return fail("unknown command '" + verb + "'");
    }
    return c;
}

// The tolerance is absolute for small values and relative for large ones: 0.000001 when 0.5 is
// expected, 0.002 when 2000 is. Texts that are not both numbers must match exactly.
bool SameValue(const std::string& stored, const std::string& expected) {
    if (stored == expected) return true;
    double a = 0.0, b = 0.0;  // floats: "0.5" matches a stored 0.5 written as "0.500000"
    return ParseNumber(stored, a) && ParseNumber(expected, b) &&
           std::fabs(a - b) <= 1e-6 * std::max(1.0, std::fabs(b));
}

}  // namespace

ScriptKey ParseScriptKey(std::string_view name) {
    ScriptKey parsed;
    // Prefixes may come in either order, but each only once. In "ctrl+ctrl+z" the second one stays
    // in the name, which then matches no key and gives None.
    for (;;) {
        if (name.starts_with("ctrl+") && !parsed.control) {
            parsed.control = true;
            name.remove_prefix(5);
        } else if (name.starts_with("shift+") && !parsed.shift) {
            parsed.shift = true;
            name.remove_prefix(6);
        } else {
            break;
        }
    }
    static const char* const kNamed[] = {"escape", "back", "space", "enter", "backspace", "delete",
                                         "up",     "down", "left",  "right", "tab"};
    // Names are checked against this list before the engine is asked, so a script can use only the
    // spellings given here. A new named key has to be added to kNamed as well.
    bool known = name.size() == 1 &&
                 ((name[0] >= '0' && name[0] <= '9') || (name[0] >= 'a' && name[0] <= 'z'));
    for (const char* k : kNamed) known = known || name == k;
    if (known) parsed.key = engine::Input::KeyFromName(std::string(name));
    return parsed;
}

engine::Result<std::vector<ScriptCommand>> ParseScript(std::string_view text) {
    std::vector<ScriptCommand> commands;
    int number = 0;
    std::size_t start = 0;
    // The bound includes text.size(), so an empty text or one ending in a newline yields a last
    // empty line, which is skipped. Without a final newline, end becomes the size and start moves
    // one past it, which ends the loop.
    while (start <= text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(start, end - start);
        // Blank and comment lines are counted too, so the numbers in errors match those an editor
        // shows.
        ++number;
        start = end + 1;
        // A '#' starts a comment anywhere in the line, even inside a value, so a clipboard or
        // expected text cannot contain one.
        if (const auto hash = line.find('#'); hash != std::string_view::npos) {
            line = line.substr(0, hash);
        }
        if (Words(line).empty()) continue;
        engine::Result<ScriptCommand> command = ParseLine(line, number);
        if (!command) return engine::Error{command.error()};
        commands.push_back(*command);
    }
    return commands;
}

engine::Result<std::string> StoredPrefText(const std::string& key) {
    using engine::Prefs;
    // Must come first: the slot tests below recognise a stored value only by its ignoring the
    // default, so they need a key that exists.
    if (!Prefs::HasKey(key)) return engine::Error{"no such preference"};
    // A getter returns its default for another slot: two defaults tell the slot apart.
    if (Prefs::GetInt(key, 0) == Prefs::GetInt(key, 1)) return std::to_string(Prefs::GetInt(key));
    // For a stored 0.5 both calls return 0.5 and the text is "0.500000"; for a string slot they
    // return 0 and 1, and the last line reads it as text.
    if (Prefs::GetFloat(key, 0.0f) == Prefs::GetFloat(key, 1.0f)) {
        return std::to_string(Prefs::GetFloat(key));
    }
    return Prefs::GetString(key);
}

engine::Status RunScript(const std::vector<ScriptCommand>& commands, engine::Engine& engine,
                         ScriptScreen& screen, const std::string& scriptName) {
    for (const ScriptCommand& c : commands) {
        // Starts as success, so commands that cannot fail, such as wait or clipboard, leave it
        // alone.
        engine::Status status;
        switch (c.kind) {
            case Kind::Tap:
                status = screen.PointerDown(c.x, c.y);
                // The release is sent only if the press was accepted, so a tap during a held press
                // reports the press error and leaves that press held.
                if (status) status = screen.PointerUp();
                break;
            case Kind::TapName:
                status = screen.TapObject(c.name);
                break;
            case Kind::Press:
                status = screen.PointerDown(c.x, c.y);
                break;
            case Kind::Move:
                status = screen.PointerMove(c.x, c.y);
                break;
            case Kind::Release:
                status = screen.PointerUp();
                break;
            case Kind::Key:
                status = screen.Key(c.name);
                break;
            case Kind::Wait:
                engine.StepSeconds(c.seconds);
                break;
            case Kind::Frames:
                engine.StepFrames(c.frames);
                break;
            case Kind::Shot:
                status = screen.Screenshot(c.name);
                break;
            case Kind::ExpectPref: {
                engine::Result<std::string> stored = StoredPrefText(c.name);
                if (!stored) {
                    status = engine::Error{"expect-pref " + c.name + ": " + stored.error()};
                } else if (!SameValue(*stored, c.value)) {
                    status = engine::Error{"expect-pref " + c.name + ": expected '" + c.value +
                                           "', found '" + *stored + "'"};
                }
                break;
            }
            case Kind::ExpectText: {
                engine::Result<std::string> text = screen.TextOf(c.name);
                if (!text) {
                    status = engine::Error{"expect-text " + c.name + ": " + text.error()};
                } else if (*text != c.value) {
                    status = engine::Error{"expect-text " + c.name + ": expected '" + c.value +
                                           "', found '" + *text + "'"};
                }
                break;
            }
            case Kind::ExpectVisible:
                if (engine::Status visible = screen.CheckVisible(c.name); !visible) {
                    status = engine::Error{"expect-visible " + c.name + ": " + visible.error()};
                }
                break;
            case Kind::ExpectHidden:
                // A name no object has counts as hidden: a closed dialog may be gone.
                if (screen.CheckVisible(c.name)) {
                    status =
                        engine::Error{"expect-hidden " + c.name + ": '" + c.name + "' is visible"};
                }
                break;
            case Kind::Clipboard:
                engine::Clipboard::SetText(c.value);
                break;
            case Kind::ExpectClipboard:
                if (const std::string held = engine::Clipboard::GetText(); held != c.value) {
                    status = engine::Error{"expect-clipboard: expected '" + c.value + "', found '" +
                                           held + "'"};
                }
                break;
            case Kind::Quit:
                // Ends the run as a success at once; commands after it are not run.
                return {};
            case Kind::Kill:
                // The process dies as a phone kills an app: nothing is closed or flushed, so a
                // test can see what a kill keeps.
                engine::Log(scriptName + ":" + std::to_string(c.line) + ": killed");
                // SIGKILL cannot be caught, so no destructor or exit handler runs.
                std::raise(SIGKILL);
                break;
        }
        // Tested before the quit request, so a command that fails in the same step as the game
        // quits is still reported as a failure.
        if (!status) {
            return engine::Error{scriptName + ":" + std::to_string(c.line) + ": " + status.error()};
        }
        // The game itself quit (the back key twice): the script ends with it.
        if (engine::Application::IsQuitRequested()) {
            engine::Log(scriptName + ":" + std::to_string(c.line) +
                        ": the game quit; the script ends");
            return {};
        }
    }
    return {};
}

}  // namespace app
