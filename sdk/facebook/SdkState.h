#pragma once

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "sdk/facebook/FacebookSdk.h"

// What the stand-in's three parts share: the API, its host and the test controller.
namespace sdk::facebook::detail {

enum class InitPhase { NotStarted, Running, Done };
enum class Scripted { Continue, Cancel, Fail };

struct Session {
    std::string userId;
    std::string name;
    std::vector<std::string> permissions;
};

struct SdkState {
    InitPhase phase = InitPhase::NotStarted;
    bool initialized = false;
    std::vector<std::function<void()>> initCallbacks;
    bool sessionRead = false;  // the stored session has been read
    std::optional<Session> session;
    bool loginOpen = false;
    int inits = 0;
    int activations = 0;
    // Scripted by tests.
    int failInits = 0;
    std::optional<double> initLatency;
    std::deque<Scripted> scripted;
    std::vector<std::vector<std::string>> loginRequests;
};

SdkState& State();
// Ends a running initialisation and runs its completions.
void FinishInit(bool succeeded);
// Forgets a running initialisation and the open login, running nothing.
void AbandonPending();
// Ends the open login: granted to the configured user, or not.
void AnswerLogin(bool accepted, const std::vector<std::string>& permissions,
                 const std::function<void(const LoginResult&)>& callback);
// The configured user's display name.
std::string UserName();

}  // namespace sdk::facebook::detail
