#pragma once

#include <string>
#include <vector>

#include "sdk/facebook/FacebookSdk.h"

namespace sdk::facebook {

// Scripts the stand-in's answers for tests and counts what it was asked. Pressing the sheet's
// buttons goes the same way as a tap.
class FacebookTestController {
  public:
    enum class Answer { Continue, Cancel, Fail };

    // Forgets the SDK's state in memory (initialisation, session, scripts, counts); the
    // stored session stays in the preference store.
    static void Reset();
    // The next `count` initialisations fail.
    static void FailNextInits(int count);
    // Real seconds an initialisation takes, in place of the setting.
    static void SetInitLatency(double seconds);
    // The next login is answered so at once, without the sheet.
    static void ScriptNextLogin(Answer answer);

    static bool SheetShown();
    static bool PressContinue();  // false when no sheet is up
    static bool PressCancel();

    static int Inits();        // started since the reset
    static int Activations();  // app starts reported
    // The permissions each login asked for, oldest first.
    static std::vector<std::vector<std::string>> LoginRequests();

  private:
    static bool Press(const char* name);
};

}  // namespace sdk::facebook
