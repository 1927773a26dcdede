#pragma once

#include <functional>

#include "ads/AdUnitDelayed.h"
#include "ads/AdsIntervals.h"

namespace ads::AdNetworks {

// An interstitial: shown only when its intervals allow, with a close callback per request.
class InterstitialAdUnit : public AdUnitDelayed {
  public:
    IntervalsSettings intervals;

    void Initialize(bool consent, AdNetworksManager* caller) override;

    void Show() override { Show(nullptr, false, false); }
    void Show(bool isForced) override { Show(nullptr, isForced, false); }
    void Show(std::function<void()> onClosed) { Show(std::move(onClosed), false, false); }
    // Asks the intervals unless `isSkipTimerCheck`; the callback runs at the close of the ad
    // (a refused request keeps the one stored before).
    virtual void Show(std::function<void()> onClosed, bool isForced, bool isSkipTimerCheck);

    bool IsShowAllowed() { return intervals.isAdsAllowed(); }
    bool IsReady() { return IsLoaded() && intervals.isAdsAllowed(); }
    float GetDelayCurrent() { return intervals.DelayCurrent(); }
    bool hasCloseCallback() const { return static_cast<bool>(_onClosedCurrent); }

    // Moved to the main thread: the SDK may report the close from one of its own threads.
    void _OnClosed() override;
    void _OnAdsShowTrigger() override;

  protected:
    std::function<void()> _onClosedCurrent;
    bool _isSkipTimeCheck = false;
};

}  // namespace ads::AdNetworks
