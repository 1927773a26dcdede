#pragma once

#include <filesystem>
#include <span>
#include <string>

namespace shell {
class Dialog;
}

namespace scene {

// A key of the game window and what it does.
struct KeyBinding {
    const char* keys;
    const char* action;
};

// Every key the window reads, in the order --help and the About box list them.
std::span<const KeyBinding> KeyBindings();

// "Ninefold" and the version.
std::string AboutTitle();
// What stays on the device (in `dataFolder`) and what is sent where, from the current
// settings, so an address changed with --set is the one named.
std::string PrivacyText(const std::filesystem::path& dataFolder);
// The About box: what the game is, its keys and the privacy note.
std::string AboutText(const std::filesystem::path& dataFolder);

// Opens the About box through the dialog stack, in place of the current dialog; the OK
// dialog it comes from is made tall enough for the text (smaller type if the screen is
// short). nullptr when no dialog could be shown.
shell::Dialog* ShowAbout();

}  // namespace scene
