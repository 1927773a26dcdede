#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"

namespace engine {
class GameObject;
class Label;
}  // namespace engine

namespace ads {

namespace AdNetworks {
class AdUnit;
}

// The screen that covers the game before an interstitial or rewarded video: an optional
// ads-break countdown, then a wait of up to _timeToShow seconds for the ad to be loaded, after
// which the unit is told to show the ad or to give up. The scene builds its panel; the screen
// is optional (units show without it when none exists).
class LoadingScreenPopup : public engine::Behaviour {
  public:
    // One timing, local or remote.
    struct AdsLoadingScreenRemoteTiming {
        std::string RemoteKeyDefault;
        float _timing = 2.5f;
        bool _isRemote = false;
        std::string _keyRemote;
        // The local timing, unless remote with a key: then the remote float, the local as
        // default.
        float timing() const;
    };
    struct AdsLoadingScreenTimings {
        AdsLoadingScreenRemoteTiming _timeToShow;
        AdsLoadingScreenRemoteTiming _startingCount;
        float timeToShow() const { return _timeToShow.timing(); }
        // Rounded to the nearest integer, halves to the even neighbour.
        int startingCount() const;
    };

    // The longest wait for the load after the countdown, in real seconds.
    static constexpr float _timeToShow = 4.0f;
    // How far past the longer of the countdown and the wait the screen may stay up.
    static constexpr float kSafetyMargin = 0.2f;

    // The registered screen; when none is, the first live one is looked up and registered.
    static LoadingScreenPopup* instance();

    // Scene data.
    AdsLoadingScreenTimings _timings;
    bool isSetLegacy = true;
    float _timeAdsBreakCounting = 2.5f;
    int _adsBreakCountingTicks = 3;
    engine::Ref<engine::GameObject> _panel;
    engine::Ref<engine::Label> _textCountdown;
    engine::Ref<engine::GameObject> _counterPanel;  // not read
    bool _isTimeStop = false;

    // Count down before the ad; set by the manager from the unit.
    bool isAdsBreak = false;

    // Covers the game for `unit`: `onShow` once it is loaded, `onFail` when it is not within
    // the wait. Asked while already showing, the running wait carries on with the new unit.
    void Show(std::shared_ptr<AdNetworks::AdUnit> unit, std::function<void()> onShow,
              std::function<void()> onFail);
    void Hide();
    void SetTimings(std::optional<AdsLoadingScreenTimings> timings) {
        _timingsCurrent = std::move(timings);
    }

    // Whether the panel is up.
    bool State() const;
    void SetState(bool on);
    bool isShowing() const { return _isShowing; }
    double TimeSinceShowed() const;

  protected:
    void Awake() override;
    void Update() override;
    void OnDestroy() override;

  private:
    const AdsLoadingScreenTimings& timings() const;
    float timeAdsBreakCounting() const;
    int startingCount() const;
    engine::Routine Showing(double preShow, bool countdown);
    void _Hide();

    static inline LoadingScreenPopup* _instance = nullptr;

    std::optional<AdsLoadingScreenTimings> _timingsCurrent;
    std::weak_ptr<AdNetworks::AdUnit> _adUnit;
    std::function<void()> _actionOnShow;
    std::function<void()> _onFail;
    bool _isShowing = false;
    double timer = 0.0;
    double timeEnabled = 0.0;
    double _timescale = 1.0;
    bool panelOn_ = false;
};

}  // namespace ads
