#pragma once

#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "sdk/firebase/App.h"
#include "sdk/firebase/RemoteConfig.h"

namespace sdk::firebase::detail {

// What the test controller scripted, and what the stand-in counted, since the last reset.
struct Script {
    std::mutex mutex;
    int failNextChecks = 0;
    DependencyStatus failStatus = DependencyStatus::UnavailableOther;
    std::optional<double> dependencyLatency;  // else the setting
    std::optional<double> fetchLatency;       // else the setting
    std::deque<FetchOutcome> fetchOutcomes;   // then the server
    int checksStarted = 0;
    int fetchesStarted = 0;
    bool crashReady = false;
    std::vector<std::string> crashLog;
};

Script& GetScript();

}  // namespace sdk::firebase::detail
