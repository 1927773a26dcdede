#pragma once

#include <string>
#include <string_view>

#include "ads/AdNetworksHelper.h"
#include "ads/IAdnetworksManager.h"
#include "ads/TargetLookup.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/core/World.h"
#include "kit/SingletonMono.h"

namespace ads {

// A single-instance screen object that points at the manager it wraps by the class name of its
// target (_typeTargetManager), found through AdNetworksHelper::FindSceneObjectOfType unless the
// scene assigned managerToUse.
template <class T>
class AdNetworkSelectorExtensionBase : public kit::SingletonMono<T>, public IAdnetworksManager {
  public:
    // The object that carries the target; looked up by class name when the scene left it empty.
    engine::Ref<engine::GameObject> managerToUse;

    // Gives the first live object of class T its target, unless it has one, and enables it.
    static void _CheckManagerToUse() {
        if (!engine::World::HasCurrent()) return;
        if (T* first = engine::World::Current().template FindObjectOfType<T>())
            first->_FindManagerToUse();
    }

    void _FindManagerToUse() {
        if (!managerToUse) {
            if (engine::GameObject* found =
                    AdNetworksHelper::FindSceneObjectOfType(std::string(_typeTargetManager())))
                managerToUse = found->ref();
        }
        this->SetEnabled(true);
    }

    virtual std::string_view _typeTargetManager() const = 0;

  protected:
    // The target: the IAdnetworksManager of managerToUse, else the manager instance.
    IAdnetworksManager* ad() {
        return _managerToUse.Resolve(managerToUse.get(), this->gameObject().name(),
                                     "### YOU ASSIGNED WRONG IAdnetworksManager to ");
    }

    // The single-instance set-up of the derived class, then the target lookup.
    void AwakeSingleton() final {
        AwakeExtension();
        _CheckManagerToUse();
    }
    virtual void AwakeExtension() {}

  private:
    detail::TargetLookup<IAdnetworksManager> _managerToUse;
};

}  // namespace ads
