#pragma once

#include <string>
#include <string_view>

#include "ads/AdNetworksManager.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/platform/Log.h"

namespace ads::detail {

// The target of an extension or an initializer: the component of `carrier` that implements
// `Interface`, cached on first use, or the manager instance when there is none. A carrier
// without the interface is reported once, with `wrongText` + the asking object's name.
template <class Interface>
class TargetLookup {
  public:
    Interface* Resolve(engine::GameObject* carrier, const std::string& askingName,
                       std::string_view wrongText) {
        if (carrier != nullptr && !cached_ && !reported_) {
            if (Interface* found = carrier->GetComponent<Interface>()) {
                if (auto* behaviour = dynamic_cast<engine::Behaviour*>(found))
                    cached_ = engine::MakeRef(behaviour).template As<Interface>();
            }
            if (!cached_) {
                reported_ = true;
                engine::LogError(std::string(wrongText) + askingName + " !!!");
            }
        }
        if (Interface* target = cached_.get()) return target;
        // A target that is gone, or never was, falls back to the manager itself.
        return AdNetworksManager::instance();
    }

  private:
    engine::Ref<Interface> cached_;
    bool reported_ = false;
};

}  // namespace ads::detail
