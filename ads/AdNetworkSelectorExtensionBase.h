#pragma once

#include <string_view>

#include "ads/AdNetworkSelectorBase.h"
#include "ads/IAdnetworksManager.h"

namespace ads {

// A single-instance screen object that wraps the manager it points at (see
// detail::AdNetworkSelectorBase for how the target is found).
template <class T>
class AdNetworkSelectorExtensionBase : public detail::AdNetworkSelectorBase<T, IAdnetworksManager> {
  protected:
    std::string_view wrongTargetText() const override {
        return "### YOU ASSIGNED WRONG IAdnetworksManager to ";
    }
    void AwakeSelector() final { AwakeExtension(); }
    virtual void AwakeExtension() {}
};

}  // namespace ads
