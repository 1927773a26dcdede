#pragma once

#include <string_view>

#include "ads/AdNetworkSelectorBase.h"
#include "ads/IAdnetworksInitializer.h"

namespace ads {

// A single-instance screen object that passes initialisation on to the next initializer of the
// chain it points at (see detail::AdNetworkSelectorBase for how the target is found).
template <class T>
class AdNetworkSelectorInitializerBase
    : public detail::AdNetworkSelectorBase<T, IAdnetworksInitializer> {
  protected:
    std::string_view wrongTargetText() const override {
        return "### YOU ASSIGNED WRONG IAdnetworksInitializer to ";
    }
    void AwakeSelector() final { AwakeInitializer(); }
    virtual void AwakeInitializer() {}
};

}  // namespace ads
