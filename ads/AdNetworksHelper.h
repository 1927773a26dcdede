#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "engine/core/Routine.h"

namespace engine {
class GameObject;
}

namespace services {
class FirebaseRemoteConfigController;
}

namespace ads {

class AdNetworksManager;

// Internet checks, delayed actions and remote-configuration reads for the ad code. Its
// routines run on the manager's object, so they end with it.
class AdNetworksHelper {
  public:
    explicit AdNetworksHelper(AdNetworksManager& owner) : owner_(owner) {}

    // Any network reachability (carrier data or a local network).
    static bool isInternetConnectionAvailable();
    // Tests reachability at once and then every 5 s of game time; runs `a` once it is there.
    void WaitInternetConnection(std::function<void()> a);
    // Runs `a` (when not empty) after `delay` seconds of real time, which the game's time
    // scale neither slows nor stops.
    void ActionDelayed(std::function<void()> a, double delay);
    // ActionDelayed with 1 s while the units were initialised less than a second ago, else
    // 0.01 s: the mediation SDK wants a moment after start before the first requests.
    void ActionDelayedMaxDepends(std::function<void()> a);

    // The live remote-configuration service, or null: the ad code never creates it (the scene
    // does), so a run without it keeps every local value.
    static services::FirebaseRemoteConfigController* RemoteConfig();
    // Whether remote configuration has been fetched.
    static bool IsRemoteUpdated();
    static float GetRemote(const std::string& key, float defValue);

    // The first live object carrying a component of the class named `typeName`, looked up
    // again by its object's name; null when no class of the ad code has that name or no such
    // object lives. The ad code's own screen classes are known by name.
    static engine::GameObject* FindSceneObjectOfType(const std::string& typeName);

    // A short tag of an ad unit id, app id or slot id for log lines and reports: never the
    // whole value.
    static std::string Tag(std::string_view id);

    static constexpr double kInternetPollSeconds = 5.0;

  private:
    static engine::Routine WaitInternet(std::function<void()> a);
    static engine::Routine Waiting(std::function<void()> a, double delay);

    AdNetworksManager& owner_;
};

}  // namespace ads
