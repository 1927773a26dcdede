#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"

namespace kit {
class AllInOneMainThreadDispatcher;
}

namespace ads {
class AdNetworksManager;
class AdNetworksHelper;
}  // namespace ads

// The ad units: one configured slot of one format with one ad unit id of the mediation SDK.
namespace ads::AdNetworks {

enum class AdUnitType { none = 0, banner = 1, interstitial = 2, rewarded_video = 3 };
enum class LoadStatus { none = 0, loading = 1, loaded = 2, showing = 3, failed = 4 };

const char* LoadStatusName(LoadStatus status);
const char* AdUnitTypeName(AdUnitType type);

// Holds the manager that initialised a unit; empty once the unit is disposed.
struct CallerContainer {
    engine::Ref<AdNetworksManager> caller;
};

// The SDK-independent half of a unit: its load status machine, loads and their retries, how a
// show request is served (at once, after waiting for the load, or not), its counters and their
// stored totals. The SDK-bound classes supply the load and show calls.
//
// Units are owned through std::shared_ptr; their routines and delayed actions run on the
// manager's object and hold the unit weakly, with the generation they were started in: one that
// reaches a unit disposed since (or destroyed) ends without effect.
class AdUnit : public std::enable_shared_from_this<AdUnit> {
  public:
    // The longest a forced show waits for initialisation and the load, in game-clock seconds.
    static constexpr double _TIME_TO_WAIT = 90.0;

    AdUnit();
    virtual ~AdUnit();
    AdUnit(const AdUnit&) = delete;
    AdUnit& operator=(const AdUnit&) = delete;

    // Configuration.
    std::string _name;              // the label the manager picks the unit by; "" for the default
    std::string identifierAndroid;  // the mediation SDK's ad unit id
    std::string identifierIos;      // the other platform's id; not read
    bool isNotReadyDebug = false;   // while set, loaded reads as loading

    // Since launch.
    int counterShow = 0;
    int counterClick = 0;

    bool GDPRConsent = false;
    bool isWaitForShowing = false;  // a forced show waits for the load

    engine::Event<> OnClosed;
    engine::Event<LoadStatus> onStatusChanged;
    engine::Event<> OnShowed;
    // Raised for every unit of every format together with OnShowed.
    static engine::Event<AdUnitType>& OnAdsTypeShowed();

    const std::string& identifier() const { return identifierAndroid; }
    void SetIdentifier(std::string id) { identifierAndroid = std::move(id); }
    bool isIdentifierValid() const { return !identifierAndroid.empty(); }

    const std::string& unitName() const { return _unitName; }
    AdUnitType unitType() const { return _unitType; }
    bool isInitialized() const { return _isInitialized; }
    bool isNeedToShow() const { return _isNeedToShow; }
    double timeShowWait() const { return _timeShowWait; }

    // The effective status: loaded reads as loading while isNotReadyDebug is set.
    LoadStatus loadStatus() const;
    LoadStatus rawLoadStatus() const { return _loadStatus; }
    // Initialised, not held back by isNotReadyDebug, and loaded. A unit without an identifier
    // answers for the default unit of its format.
    bool IsLoaded() const;
    bool IsAdsAllowed() const;

    // The manager that initialised the unit; null before that and after Dispose.
    AdNetworksManager* caller() const;
    AdNetworksHelper* helper() const;
    kit::AllInOneMainThreadDispatcher* mainThreadDispatcher() const;
    // The default unit of the same format, asked from the manager; null for AdUnitType::none.
    AdUnit* GetDefaultUnitSameType() const;

    // The preference key of a stored total: "c_" + unit name + "_" + label + "_" + postfix.
    std::string TotalKey(std::string_view postfix) const;
    int Total(std::string_view postfix) const;

    virtual void CountersReset(bool isTotal);
    virtual void Initialize(bool consent, AdNetworksManager* caller);
    virtual void Show();
    virtual void Show(bool isForced);
    virtual void Dispose();
    virtual void Load();
    virtual void OnLoadingFailed();
    virtual void OnShowFailed();
    virtual void OnLoaded();
    virtual void _OnClosed();
    virtual void _OnAdsShowTrigger();

    // "unit name label: message" through the manager's log (Part of every line of the unit).
    void Log(const std::string& msg) const;

  protected:
    // Hands the loaded ad to the SDK.
    virtual void _ShowAds() = 0;
    // A show request that is not served.
    virtual void _AdsNotShowedHandler() = 0;

    void SetLoadStatus(LoadStatus status);
    bool isCanLoad();
    void RetryLoadAfter();
    // One more click: the counter and the stored total.
    void CountClick();
    void AddToTotal(std::string_view postfix, int counterSinceLaunch);
    void SetTotal(std::string_view postfix, int value, int counterSinceLaunch);
    bool AdsEnabled() const;
    // Whether an SDK event's ad unit id names this unit; never for a unit without an id.
    bool Mine(const std::string& id) const;

    // Runs `action` on the manager's object after `seconds` of real time, only if this unit
    // is still alive and in the same generation then.
    void AfterRealSeconds(double seconds, std::function<void(AdUnit&)> action);
    // Wraps `action` so that it runs only on this unit, alive and not disposed since.
    std::function<void()> Guarded(std::function<void(AdUnit&)> action);
    // Whether `generation` is still this unit's and a manager holds it.
    bool IsCurrent(std::uint64_t generation) const;
    std::uint64_t generation() const { return generation_; }

    static engine::Routine WaitInitAndLoad(std::weak_ptr<AdUnit> unit, std::uint64_t generation,
                                           std::function<void()> action);

    std::string _unitName;
    AdUnitType _unitType = AdUnitType::none;
    std::unique_ptr<CallerContainer> c;
    bool _isInitialized = false;
    LoadStatus _loadStatus = LoadStatus::none;
    bool _isNeedToShow = false;
    double _timeShowWait = 0.0;

  private:
    CallerContainer& container();

    // Bumped by Dispose: work started before it belongs to the dropped generation.
    std::uint64_t generation_ = 0;
};

// Seconds as the unit's log lines write them.
std::string SecondsText(double seconds);

}  // namespace ads::AdNetworks
