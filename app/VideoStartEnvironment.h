#pragma once

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace app {

// The environment while SDL starts its video side and opens the window. Left alone, that
// start parses the X input method's whole Compose table (thousands of lines, for typing
// accented text) and, when no session bus can be found, forks dbus-launch to start one (for
// input methods over D-Bus). The game takes no text, so during the start the Compose file
// is empty and a missing session bus stays missing. What the player set is kept, and the
// environment is as it was once the guard is gone (children such as a browser get it).
class VideoStartEnvironment {
  public:
    using Variables = std::vector<std::pair<std::string, std::string>>;

    // The variables to set, given how the environment reads and whether a path is a socket.
    static Variables Plan(const std::function<std::optional<std::string>(const char*)>& get,
                          const std::function<bool(const std::string&)>& isSocket);

    // Sets Plan() for the real environment; the destructor puts back what was there.
    VideoStartEnvironment();
    ~VideoStartEnvironment();
    VideoStartEnvironment(const VideoStartEnvironment&) = delete;
    VideoStartEnvironment& operator=(const VideoStartEnvironment&) = delete;

  private:
    std::vector<std::pair<std::string, std::optional<std::string>>> set_;  // name, before
};

}  // namespace app
