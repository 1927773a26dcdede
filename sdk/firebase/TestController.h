#pragma once

#include <string>
#include <vector>

#include "sdk/firebase/App.h"
#include "sdk/firebase/RemoteConfig.h"

namespace sdk::firebase {

// Scripts the stand-in's answers for tests and counts what it was asked.
class TestController {
  public:
    // Stops every worker (their completions never run), empties the remote-config store and
    // the crash log, forgets the script and the counts, turns analytics collection on.
    static void Reset();

    // The next `count` dependency checks answer `status`.
    static void FailNextDependencyChecks(
        int count, DependencyStatus status = DependencyStatus::UnavailableOther);
    // Real seconds before an answer, in place of the settings.
    static void SetDependencyLatency(double seconds);
    static void SetFetchLatency(double seconds);
    // The next fetch ends so, in the order scripted; then fetches ask the server again.
    static void ScriptNextFetch(FetchOutcome outcome);

    // Blocks until every worker finished, completions included, so a test can step the next
    // frame knowing what the service has answered.
    static void WaitForWorkers();

    static int DependencyChecks();  // started since the reset
    static int Fetches();
    static std::vector<std::string> CrashLog();
};

}  // namespace sdk::firebase
