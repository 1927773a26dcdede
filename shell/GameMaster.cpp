/*
 * Keeps a single app object alive across scene loads and uses it to switch ads on and request a
 * banner.
 */
#include "shell/GameMaster.h"

#include "ads/AdNetworksManager.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/platform/Log.h"

namespace shell {

void GameMaster::Awake() {
    if (instance_ != nullptr && instance_ != this) {
        engine::Log("GameMaster: another instance lives; this copy removes itself");
        gameObject().SetActive(false);  // no Start for the copy
        gameObject().world().Destroy(gameObject());
        return;
    }
    instance_ = this;
    gameObject().world().DontDestroyOnLoad(gameObject());
}

// The ads manager must already exist here, as its instance is used without a check.
void GameMaster::Start() {
    if (instance_ != this) return;
    ads::AdNetworksManager::instance()->SetAdsEnabled(true);
    ads::AdNetworksManager::Current()->ShowBanner("", "", false);
}

void GameMaster::OnDestroy() {
    // A removed copy must not clear the pointer to the live object.
    if (instance_ == this) instance_ = nullptr;
}

}  // namespace shell
