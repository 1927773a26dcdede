/*
 * Covers the game while an ad is awaited and tells the requester to show it or give up. Show
 * stores the unit and two callbacks, then starts a routine that raises the panel, optionally
 * counts down and polls the unit's load status. Neither outcome lowers the panel by itself: Hide
 * or the limit in Update does, and clearing _isShowing ends the routine's loops. SetState may stop
 * the game clock, so the waits run on unscaled time.
 */
#include "ads/LoadingScreenPopup.h"

#include <algorithm>
#include <cmath>

#include "ads/AdNetworksHelper.h"
#include "ads/AdUnit.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/platform/Log.h"
#include "engine/ui/Label.h"

namespace ads {

float LoadingScreenPopup::AdsLoadingScreenRemoteTiming::timing() const {
    if (!_isRemote) return _timing;
    // The timing's own key wins over the default key; with neither, a remote timing falls back to
    // the local value.
    const std::string& key = _keyRemote.empty() ? RemoteKeyDefault : _keyRemote;
    if (key.empty()) return _timing;
    return AdNetworksHelper::GetRemote(key, _timing);
}

int LoadingScreenPopup::AdsLoadingScreenTimings::startingCount() const {
    // The default timing of 2.5 gives 2, while 3.5 gives 4.
    return static_cast<int>(std::nearbyint(_startingCount.timing()));  // ties to even
}

LoadingScreenPopup* LoadingScreenPopup::instance() {
    if (_instance == nullptr && engine::World::HasCurrent()) {
        if (LoadingScreenPopup* live =
                engine::World::Current().FindObjectOfType<LoadingScreenPopup>()) {
            _instance = live;
            live->gameObject().world().DontDestroyOnLoad(live->gameObject());
        }
    }
    return _instance;
}

void LoadingScreenPopup::Awake() {
    // A second screen stays unregistered. A screen that instance() registered before it woke also
    // returns here, having been made persistent there.
    if (_instance != nullptr) return;
    _instance = this;
    gameObject().world().DontDestroyOnLoad(gameObject());
}

void LoadingScreenPopup::OnDestroy() {
    if (_instance == this) _instance = nullptr;
    // A screen destroyed while up would otherwise leave the game clock at zero.
    if (panelOn_ && _isTimeStop) engine::Time::SetTimeScale(_timescale);
}

const LoadingScreenPopup::AdsLoadingScreenTimings& LoadingScreenPopup::timings() const {
    return _timingsCurrent ? *_timingsCurrent : _timings;
}

float LoadingScreenPopup::timeAdsBreakCounting() const {
    return isSetLegacy ? _timeAdsBreakCounting : timings().timeToShow();
}

int LoadingScreenPopup::startingCount() const {
    return isSetLegacy ? _adsBreakCountingTicks + 1 : timings().startingCount();
}

bool LoadingScreenPopup::State() const {
    const engine::GameObject* panel = _panel.get();
    return panel != nullptr && panel->activeSelf();
}

// Edge-triggered, so a repeated write never saves a stopped clock as the one to restore.
void LoadingScreenPopup::SetState(bool on) {
    if (engine::GameObject* panel = _panel.get()) panel->SetActive(on);
    if (on == panelOn_) return;
    panelOn_ = on;
    // _isTimeStop must keep its value while the panel is up: switched on midway, the hide would
    // restore a scale saved by some earlier show, or the initial 1.0.
    if (_isTimeStop) {
        if (on) {
            _timescale = engine::Time::timeScale();
            engine::Time::SetTimeScale(0.0);
        } else {
            engine::Time::SetTimeScale(_timescale);
        }
    }
    // A repeated write does not renew this, so the limit in Update counts from the moment the
    // screen went up.
    if (on) timeEnabled = engine::Time::realtimeSinceStartup();
}

double LoadingScreenPopup::TimeSinceShowed() const {
    return engine::Time::realtimeSinceStartup() - timeEnabled;
}

void LoadingScreenPopup::Show(std::shared_ptr<AdNetworks::AdUnit> unit,
                              std::function<void()> onShow, std::function<void()> onFail) {
    // Held weakly: a unit destroyed during the wait counts as not loaded, and the wait runs on to
    // its failure.
    _adUnit = unit;
    _actionOnShow = std::move(onShow);
    _onFail = std::move(onFail);
    if (_isShowing) {
        // Restarts the clock of the phase in progress, countdown or wait, without starting a
        // second routine. The limit in Update is not extended.
        timer = 0.0;
        return;
    }
    if (isAdsBreak) {
        StartRoutine(Showing(timeAdsBreakCounting(), true));
    } else {
        StartRoutine(Showing(0.001, false));
    }
}

engine::Routine LoadingScreenPopup::Showing(double preShow, bool countdown) {
    SetState(true);
    _isShowing = true;
    co_await engine::NextFrame{};
    timer = 0.0;
    // A zero or negative preShow skips this loop, so the division below never has a zero divisor.
    while (_isShowing && timer < preShow) {
        if (countdown) {
            // N + 1 down to 1, each for an equal share of the countdown (rounding down would
            // show N + 1 for one frame only and 0 for the last share).
            const double progress = std::clamp(timer / preShow, 0.0, 1.0);
            // With the legacy defaults of 3 ticks and 2.5 seconds, startingCount() is 4 and the
            // label runs from 5 to 1, half a second each. At timer 0.6 progress is 0.24, and 5 *
            // 0.76 = 3.8 rounds up to 4.
            const int number =
                std::max(1, static_cast<int>(std::ceil((startingCount() + 1) * (1.0 - progress))));
            if (engine::Label* label = _textCountdown.get()) label->SetText(std::to_string(number));
        }
        co_await engine::NextFrame{};
        timer += engine::Time::unscaledDeltaTime();
    }
    timer = 0.0;
    while (_isShowing) {
        std::shared_ptr<AdNetworks::AdUnit> unit = _adUnit.lock();
        if (unit != nullptr && unit->loadStatus() == AdNetworks::LoadStatus::loaded) {
            engine::Log("###Spinner: Show Action!");
            // Called through a copy, because the callback may hide the screen and so clear
            // _actionOnShow while it is running.
            if (std::function<void()> show = _actionOnShow) show();
            break;
        }
        if (timer >= _timeToShow) break;
        co_await engine::NextFrame{};
        timer += engine::Time::unscaledDeltaTime();
    }
    if (timer >= _timeToShow) {
        engine::Log("###Spinner: FAIL Action!");
        // A hide during the wait also leads here, since _Hide sets timer to 5.0, beyond
        // _timeToShow; the same call clears _onFail.
        if (std::function<void()> fail = _onFail) fail();
    }
}

void LoadingScreenPopup::Hide() {
    if (_isShowing) _Hide();
}

void LoadingScreenPopup::_Hide() {
    engine::Log("##### HIDE");
    _isShowing = false;
    _adUnit.reset();
    _actionOnShow = nullptr;
    _onFail = nullptr;
    timer = 5.0;
    SetState(false);
}

// The safety timeout: a screen up longer than its countdown or wait can take goes, whatever
// the routine is doing.
void LoadingScreenPopup::Update() {
    if (!State()) return;
    const double longest = std::max<double>(timeAdsBreakCounting(), _timeToShow) + kSafetyMargin;
    // Calls _Hide directly, because a panel raised through SetState alone has _isShowing false and
    // Hide would leave it up.
    if (TimeSinceShowed() > longest) _Hide();
}

}  // namespace ads
