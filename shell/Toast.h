#pragma once

#include <string>

namespace shell {

// A short message shown over the game for a few seconds.
class Toast {
  public:
    // For now only logs the message; the on-screen toast comes with the dialogs.
    static void ShowMessage(std::string message, float seconds);
};

}  // namespace shell
