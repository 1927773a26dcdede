#pragma once

#include <string>
#include <string_view>

#include "ads/AdNetworksHelper.h"
#include "ads/IAdnetworksInitializer.h"
#include "ads/TargetLookup.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/core/World.h"
#include "kit/SingletonMono.h"

namespace ads {

// A single-instance screen object that points at the next initializer of the chain by the class
// name of its target (_typeTargetManager), found through AdNetworksHelper::FindSceneObjectOfType
// unless the scene assigned managerToUse; the manager instance when neither gives one.
template <class T>
class AdNetworkSelectorInitializerBase : public kit::SingletonMono<T>,
                                         public IAdnetworksInitializer {
  public:
    engine::Ref<engine::GameObject> managerToUse;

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
    IAdnetworksInitializer* ad() {
        return _managerToUse.Resolve(managerToUse.get(), this->gameObject().name(),
                                     "### YOU ASSIGNED WRONG IAdnetworksInitializer to ");
    }

    void AwakeSingleton() final {
        AwakeInitializer();
        _CheckManagerToUse();
    }
    virtual void AwakeInitializer() {}

  private:
    detail::TargetLookup<IAdnetworksInitializer> _managerToUse;
};

}  // namespace ads
