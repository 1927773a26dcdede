#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/input/Input.h"
#include "engine/platform/Result.h"

namespace app {

// One line of a headless input script. Coordinates are reference canvas units (1080 × 1920,
// origin top-left).
struct ScriptCommand {
    enum class Kind {
        Tap,
        TapName,
        Press,
        Move,
        Release,
        Key,
        Wait,
        Frames,
        Shot,
        ExpectPref,
        ExpectText,
        ExpectVisible,
        ExpectHidden,
        Clipboard,
        ExpectClipboard,
        Quit,
        Kill
    };
    Kind kind = Kind::Quit;
    int line = 0;
    double x = 0.0;
    double y = 0.0;
    double seconds = 0.0;
    int frames = 0;
    std::string name;   // object name, key name, pref key or file
    std::string value;  // expected value or text
};

// The longest `wait`: beyond it the simulated clock could no longer step a frame precisely.
inline constexpr double kLongestScriptWait = 1e9;

// The key of a `key` line: a name ("escape", "space", "1"-"9", "a"-"z", ...) after any of
// "ctrl+" and "shift+", as in "ctrl+shift+z". None for anything else.
struct ScriptKey {
    engine::KeyCode key = engine::KeyCode::None;
    bool control = false;
    bool shift = false;
};
ScriptKey ParseScriptKey(std::string_view name);

// Parses the whole script first, so a bad line fails before anything runs.
engine::Result<std::vector<ScriptCommand>> ParseScript(std::string_view text);

// What the script needs from the screen: UiScriptScreen drives the real UI.
class ScriptScreen {
  public:
    virtual ~ScriptScreen() = default;
    virtual engine::Status PointerDown(double x, double y) = 0;
    virtual engine::Status PointerMove(double x, double y) = 0;
    virtual engine::Status PointerUp() = 0;
    // A tap on the first active object with that name, at the centre of its part on screen;
    // an error saying why when it cannot be seen (see CheckVisible).
    virtual engine::Status TapObject(const std::string& name) = 0;
    // Whether the first active object with that name can be seen: none by that name, inactive,
    // fully transparent through its canvas groups or off screen each give the reason.
    virtual engine::Status CheckVisible(const std::string& name) = 0;
    virtual engine::Status Key(const std::string& key) = 0;
    virtual engine::Status Screenshot(const std::filesystem::path& file) = 0;
    virtual engine::Result<std::string> TextOf(const std::string& name) = 0;
};

// Runs the commands on the simulated clock; the first failure stops the run and is returned
// as "<script>:<line>: <reason>". When the game quits, the run ends there successfully.
engine::Status RunScript(const std::vector<ScriptCommand>& commands, engine::Engine& engine,
                         ScriptScreen& screen, const std::string& scriptName);

// The stored preference as text, whatever its slot, or an error when the key is absent.
engine::Result<std::string> StoredPrefText(const std::string& key);

}  // namespace app
