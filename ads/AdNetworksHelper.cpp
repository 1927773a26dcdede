/*
 * Gives the ad code delayed actions, reachability checks, remote values with local fallbacks, and
 * a lookup of screen objects by class name. The waiting methods hand a coroutine to the owning
 * manager, which drives it. The lookup goes through a table from class name to a typed search
 * function, since C++ cannot find a class from a string at run time.
 */
#include "ads/AdNetworksHelper.h"

#include <algorithm>
#include <functional>
#include <map>
#include <utility>

#include "ads/AdNetworksGDPRInitializer.h"
#include "ads/AdNetworksManager.h"
#include "ads/AdNetworksManagerCap.h"
#include "ads/AdNetworksManagerVpnInitializer.h"
#include "ads/AmazonIntergator.h"
#include "ads/BannerOverlay.h"
#include "ads/LoadingScreenPopup.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/TypeName.h"
#include "engine/core/World.h"
#include "engine/platform/Device.h"
#include "services/consent_config/FirebaseRemoteConfigController.h"

namespace ads {

bool AdNetworksHelper::isInternetConnectionAvailable() {
    return engine::Device::internetReachability() != engine::NetworkReachability::NotReachable;
}

void AdNetworksHelper::WaitInternetConnection(std::function<void()> a) {
    owner_.StartRoutine(WaitInternet(std::move(a)));
}

// Takes the callback by value because the coroutine outlives the call that started it; a reference
// would dangle after the first wait.
engine::Routine AdNetworksHelper::WaitInternet(std::function<void()> a) {
    while (!isInternetConnectionAvailable()) co_await engine::WaitSeconds{kInternetPollSeconds};
    if (a) a();
}

void AdNetworksHelper::ActionDelayed(std::function<void()> a, double delay) {
    owner_.StartRoutine(Waiting(std::move(a), delay));
}

engine::Routine AdNetworksHelper::Waiting(std::function<void()> a, double delay) {
    co_await engine::WaitRealSeconds{delay};
    if (a) a();
}

void AdNetworksHelper::ActionDelayedMaxDepends(std::function<void()> a) {
    // At 0.4 s after initialisation the delay is 1 s, at 12 s it is 0.01 s. Before any
    // initialisation the start time is 0, so the game clock itself is compared.
    ActionDelayed(std::move(a), owner_.secondsAfterInit() < 1.0 ? 1.0 : 0.01);
}

services::FirebaseRemoteConfigController* AdNetworksHelper::RemoteConfig() {
    return services::FirebaseRemoteConfigController::live();
}

bool AdNetworksHelper::IsRemoteUpdated() {
    const auto* remote = RemoteConfig();
    return remote != nullptr && remote->isUpdated();
}

float AdNetworksHelper::GetRemote(const std::string& key, float defValue) {
    auto* remote = RemoteConfig();
    // The default serves twice: as the result without a service, and as the fallback handed to the
    // service.
    return remote != nullptr ? remote->GetValue<float>(key, defValue) : defValue;
}

std::string AdNetworksHelper::Tag(std::string_view id) {
    if (id.empty()) return "(none)";
    // At most half of the id is shown, and never more than 4 characters: 16 characters show the
    // last 4, 6 show the last 3, and a single one shows none.
    const std::size_t shown = std::min<std::size_t>(4, id.size() / 2);
    return "..." + std::string(id.substr(id.size() - shown));
}

namespace {

// Gives each typed search the same signature, so that all of them fit in one table of function
// pointers.
template <class T>
engine::Behaviour* FirstLive(engine::World& world) {
    return world.FindObjectOfType<T>();
}

// The ad code's screen classes, by name.
const std::map<std::string, engine::Behaviour* (*)(engine::World&)>& SceneTypes() {
    // Built on the first call and kept. A screen class missing here cannot be found by name, so a
    // new selector target needs its own entry.
    static const std::map<std::string, engine::Behaviour* (*)(engine::World&)> types = {
        {std::string(engine::TypeName<AdNetworksManager>()), &FirstLive<AdNetworksManager>},
        {std::string(engine::TypeName<AdNetworksManagerCap>()), &FirstLive<AdNetworksManagerCap>},
        {std::string(engine::TypeName<AdNetworksGDPRInitializer>()),
         &FirstLive<AdNetworksGDPRInitializer>},
        {std::string(engine::TypeName<AdNetworksManagerVpnInitializer>()),
         &FirstLive<AdNetworksManagerVpnInitializer>},
        {std::string(engine::TypeName<AmazonIntergator>()), &FirstLive<AmazonIntergator>},
        {std::string(engine::TypeName<LoadingScreenPopup>()), &FirstLive<LoadingScreenPopup>},
        {std::string(engine::TypeName<AdNetworks::BannerOverlay>()),
         &FirstLive<AdNetworks::BannerOverlay>},
    };
    return types;
}

}  // namespace

engine::GameObject* AdNetworksHelper::FindSceneObjectOfType(const std::string& typeName) {
    if (!engine::World::HasCurrent()) return nullptr;
    const auto& types = SceneTypes();
    const auto found = types.find(typeName);
    // An unlisted name is a normal case: the selector's managerToUse then stays empty and its
    // target falls back to the manager instance.
    if (found == types.end()) return nullptr;
    engine::World& world = engine::World::Current();
    engine::Behaviour* live = found->second(world);
    if (live == nullptr) return nullptr;
    return world.Find(live->gameObject().name());
}

}  // namespace ads
