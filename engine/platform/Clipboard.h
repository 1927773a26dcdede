#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace engine {

// The text clipboard. Until a window puts the system's clipboard behind it, it is the
// process's own: headless runs and tests copy and paste without a display, and nothing they
// copy leaves the process. Main thread only.
class Clipboard {
  public:
    static void SetText(std::string_view text);
    // Empty when the clipboard holds no text.
    static std::string GetText();

    struct Backend {
        std::function<void(const std::string&)> set;
        std::function<std::string()> get;
    };
    // Puts `backend` behind the calls; one without both functions returns to the process's
    // own clipboard (which starts empty again).
    static void UseBackend(Backend backend);
};

}  // namespace engine
