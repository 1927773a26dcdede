#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "engine/platform/Result.h"

namespace engine {

// Facts about the running game and its data folder, and the few requests it makes of the
// desktop (quit, open a web page).
class Application {
  public:
    // $XDG_DATA_HOME/ninefold, else $HOME/.local/share/ninefold.
    static std::filesystem::path DefaultDataFolder();
    // Creates the folder (and parents) when needed and makes it persistentDataPath.
    static Status UseDataFolder(const std::filesystem::path& dir);
    // Empty until UseDataFolder succeeds.
    static const std::filesystem::path& persistentDataPath();

    static std::string identifier();   // settings app.identifier
    static std::string companyName();  // settings app.company
    static std::string productName();  // settings app.name

    // Asks the run loop to stop after the current frame.
    static void Quit();
    static bool IsQuitRequested();
    static void ResetQuit();

    // Starts settings device.browser_command with the address as its only argument, without
    // a shell and without waiting. Only http:// and https:// addresses free of whitespace and
    // control characters are accepted. An empty command only logs the address.
    static Status OpenURL(std::string_view url);
};

}  // namespace engine
