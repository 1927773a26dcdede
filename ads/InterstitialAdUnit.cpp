/*
 * Gates interstitial shows by time intervals and carries each accepted request's callback to the
 * moment the ad closes. Show checks the intervals, then stores the callback and starts the delayed
 * show, or forwards the request to the default unit when this one has no identifier. _OnClosed
 * later runs the callback and loads the next ad, through the dispatcher when there is one.
 */
#include "ads/InterstitialAdUnit.h"

#include <utility>

#include "ads/AdNetworksManager.h"
#include "kit/AllInOneMainThreadDispatcher.h"

namespace ads::AdNetworks {

void InterstitialAdUnit::Initialize(bool consent, AdNetworksManager* manager) {
    _unitType = AdUnitType::interstitial;
    AdUnit::Initialize(consent, manager);
}

void InterstitialAdUnit::Show(std::function<void()> onClosed, bool isForced,
                              bool isSkipTimerCheck) {
    _isSkipTimeCheck = isSkipTimerCheck;
    if (!isSkipTimerCheck) {
        const bool allowed = intervals.isAdsAllowed();
        // The wrapper marks the ad as showed once more at the close, after the caller's callback
        // and even when that callback is empty.
        onClosed = [inner = std::move(onClosed)] {
            if (inner) inner();
            IntervalsSettings::SetAdsShowed();
        };
        if (!allowed) {
            Log("Showing NOT ALLOWED BY INTERVALS");
            return;
        }
    }
    if (!identifierAndroid.empty()) {
        _onClosedCurrent = std::move(onClosed);
        AdUnitDelayed::Show(isForced);
        return;
    }
    Log("(default_identifier) intervals is OK - show default ads");
    auto* fallback = dynamic_cast<InterstitialAdUnit*>(GetDefaultUnitSameType());
    // A default unit that also lacks an identifier would forward to itself without end.
    if (fallback == nullptr || fallback == this) {
        Log("No default unit with an identifier - not showed");
        return;
    }
    // The intervals were settled above, so the fallback skips them; for a checked request the
    // wrapped callback still marks the close.
    fallback->Show(std::move(onClosed), isForced, true);
}

void InterstitialAdUnit::_OnClosed() {
    std::function<void()> close = Guarded([](AdUnit& unit) {
        auto& self = static_cast<InterstitialAdUnit&>(unit);
        self.AdUnitDelayed::_OnClosed();
        // Moved out before the call, so a callback that requests another show can store its own
        // without it being wiped here.
        std::function<void()> onClosed = std::move(self._onClosedCurrent);
        self._onClosedCurrent = nullptr;
        if (onClosed) onClosed();
        self.Load();
    });
    if (kit::AllInOneMainThreadDispatcher* dispatcher = mainThreadDispatcher()) {
        dispatcher->Enqueue(std::move(close));
    } else {
        close();  // disposed: the guard makes it a no-op
    }
}

void InterstitialAdUnit::_OnAdsShowTrigger() {
    AdUnit::_OnAdsShowTrigger();
    if (!_isSkipTimeCheck) IntervalsSettings::SetAdsShowed();
}

}  // namespace ads::AdNetworks
