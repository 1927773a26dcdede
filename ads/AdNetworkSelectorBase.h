#pragma once

#include <string>
#include <string_view>

#include "ads/AdNetworksHelper.h"
#include "ads/TargetLookup.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/core/World.h"
#include "kit/SingletonMono.h"

namespace ads::detail {

// What an extension and an initializer share: a single-instance screen object that implements
// `Interface` and points at the next object implementing it, by the class name of its target
// (_typeTargetManager) found through AdNetworksHelper::FindSceneObjectOfType unless the scene
// assigned managerToUse; the manager instance when neither gives one.
template <class T, class Interface>
class AdNetworkSelectorBase : public kit::SingletonMono<T>, public Interface {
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
    // The target: the `Interface` of managerToUse, else the manager instance.
    Interface* ad() {
        return _managerToUse.Resolve(managerToUse.get(), this->gameObject().name(),
                                     wrongTargetText());
    }
    // The line that reports a managerToUse without the interface (the asking object's name
    // follows).
    virtual std::string_view wrongTargetText() const = 0;

    // The single-instance set-up of the derived class, then the target lookup.
    void AwakeSingleton() final {
        AwakeSelector();
        _CheckManagerToUse();
    }
    virtual void AwakeSelector() {}

  private:
    TargetLookup<Interface> _managerToUse;
};

}  // namespace ads::detail
