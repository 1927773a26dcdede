#pragma once

#include <optional>
#include <string>
#include <vector>

#include "sdk/native_dialogs/NativeDialogs.h"

namespace sdk::native_dialogs {

// Lets tests read what the system's dialogs show and answer them, through the same paths as
// a tap on a button and the back key.
class NativeDialogsTestController {
  public:
    struct Shown {
        NativeDialogs::Kind kind = NativeDialogs::Kind::Alert;
        std::string title;
        std::string message;
        std::vector<std::string> buttons;  // in order
    };

    // The dialogs up, bottom to top; empty without a host.
    static std::vector<Shown> Open();
    static std::optional<Shown> Top();
    // Presses the top dialog's button `index`; false when there is no such button.
    static bool Press(int index);
    // Dismisses the top dialog; false when none is up.
    static bool Dismiss();

    static bool PreloaderShown();
    static std::string PreloaderTitle();
    static std::string PreloaderMessage();
};

}  // namespace sdk::native_dialogs
