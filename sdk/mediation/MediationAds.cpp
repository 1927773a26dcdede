/*
 * Plays the part of an ad network: it keeps a slot for each format and ad unit, runs loads on
 * timers, puts test ads on screen and raises the events a game listens to. A load goes from the
 * front call through StartLoad and LoadAfter to FinishLoad, which decides the outcome. A
 * full-screen show uses up the loaded slot and opens the one Session, which CloseFullScreen ends.
 * The state sits in a single AdsState meant for the main thread; only the interstitial's hidden
 * event is raised from another thread. Timers carry a load token and a generation, so that late
 * ones change nothing.
 */
#include "sdk/mediation/MediationAds.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <map>
#include <memory>
#include <mutex>
#include <random>
#include <set>
#include <thread>
#include <utility>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/core/World.h"
#include "engine/platform/Device.h"
#include "engine/platform/Log.h"
#include "engine/platform/Settings.h"
#include "sdk/mediation/AdViews.h"
#include "sdk/mediation/MediationSdk.h"

namespace sdk::mediation {
namespace {

using detail::BannerAdView;
using detail::FullScreenAdView;
using detail::Tag;

// These times apply when neither a test nor a setting gives one, and when a setting is negative or
// not finite.
constexpr double kDefaultLoadSeconds = 1.0;
constexpr double kDefaultCloseSeconds = 3.0;
constexpr double kDefaultRewardedSeconds = 5.0;
constexpr const char* kNetworkName = "House";
constexpr const char* kPrecision = "estimated";

// What a test ad of each format pays, in US dollars.
double RevenueOf(AdFormat format) {
    switch (format) {
        case AdFormat::Banner:
            return 0.0004;
        case AdFormat::Interstitial:
            return 0.0085;
        case AdFormat::Rewarded:
            return 0.015;
    }
    return 0.0;
}

const char* FormatWord(AdFormat format) {
    switch (format) {
        case AdFormat::Banner:
            return "banner";
        case AdFormat::Interstitial:
            return "interstitial";
        case AdFormat::Rewarded:
            return "rewarded";
    }
    return "ad";
}

// The hidden object the formats' timers run on; it survives scene loads.
class AdsHost final : public engine::Behaviour {
  protected:
    void OnDestroy() override;
};

// None stands alike for never loaded, failed and used up. Only Loaded makes a full-screen ad ready
// or lets a banner appear.
enum class SlotStatus { None, Loading, Loaded };

// One ad unit of one format.
struct Slot {
    SlotStatus status = SlotStatus::None;
    std::uint64_t loadToken = 0;  // the load under way; a stale routine finds another
    // Means something only while the status is Loaded. Its placement stays empty here and is
    // filled into a copy when the ad is shown, clicked or paid for.
    AdInfo loaded;
    // Stored for localExtraParameter to give back; neither a load nor a show looks at them.
    std::map<std::string, std::any> extras;

    // Banners only.
    bool created = false;
    // What the game asked for. The banner is on screen only when its load has succeeded as well.
    bool shown = false;
    bool revenuePaid = false;  // for the current load
    BannerPosition position = BannerPosition::BottomCenter;
    std::string placement;
    // 0 leaves the width to the view's default.
    float width = 0;
    engine::Ref<BannerAdView> view;
};

using SlotKey = std::pair<AdFormat, std::string>;

// The full-screen ad from its show to its close.
struct Session {
    AdFormat format = AdFormat::Interstitial;
    std::string id, placement, customData;
    AdInfo info;
    bool displayed = false;  // the displayed event was raised
    engine::Ref<FullScreenAdView> view;
};

// Calls are counted before they are checked, so refused ones are in these numbers too.
struct Counts {
    int loads = 0, shows = 0, creates = 0, destroys = 0;
};

// Interstitial "hidden" events come from here, as a device's activity callbacks may. Each
// thread only raises the event; all are joined before the next starts, at reset and at
// shutdown.
class PlatformThreads {
  public:
    ~PlatformThreads() { JoinAll(); }

    void Run(std::function<void()> work) {
        // Has to come before the lock: JoinAll takes the same mutex, and std::mutex cannot be
        // locked twice by one thread.
        JoinAll();
        std::lock_guard lock(mutex_);
        threads_.emplace_back(std::move(work));
    }

    void JoinAll() {
        // The list is emptied under the lock but joined outside it. A handler on one of these
        // threads may call in here itself, and would wait for ever on a mutex held by the thread
        // that is waiting for it.
        std::vector<std::thread> threads;
        {
            std::lock_guard lock(mutex_);
            threads.swap(threads_);
        }
        for (std::thread& t : threads) {
            // A thread cannot join itself, so the caller's own thread is passed over here and
            // detached on the next line. Leaving it joinable would end the program, as
            // std::thread's destructor calls std::terminate then.
            if (t.joinable() && t.get_id() != std::this_thread::get_id()) t.join();
            if (t.joinable()) t.detach();  // a handler reset the SDK from its own thread
        }
    }

  private:
    std::mutex mutex_;
    std::vector<std::thread> threads_;
};

PlatformThreads& Threads() {
    // Built at the first use and destroyed at program exit, where the destructor joins what is
    // left.
    static PlatformThreads threads;
    return threads;
}

struct AdsState {
    // Whichever thread first reaches State() counts as the main one, and a Reset sets it anew to
    // the thread that calls it.
    std::thread::id mainThread = std::this_thread::get_id();
    std::map<SlotKey, Slot> slots;
    std::optional<Session> session;
    // Keyed by the id alone, so one id used for two formats shares its counts.
    std::map<std::string, Counts> counts;
    // Starts at 1, so no load ever has the 0 of a slot that has not loaded yet.
    std::uint64_t nextToken = 1;
    std::uint64_t creativeSerial = 0;
    // Bumped by Reset, so a routine of an earlier run that is still pending changes nothing.
    std::uint64_t generation = 0;
    engine::Ref<AdsHost> host;

    // Filled in by the test controller. While one is empty, its setting is read afresh at each
    // use, so a changed setting takes effect with the next load or show.
    std::optional<double> fillRate, loadSeconds, closeSeconds, rewardedSeconds;
    std::optional<std::uint32_t> fillSeed;
    std::optional<int> loadFailsLeft, displayFailsLeft;
    std::optional<std::mt19937> fillDraws;
    std::set<std::string> reportedSettings;  // bad settings already logged once
};

AdsState& State() {
    static AdsState state;
    return state;
}

void AdsLog(const std::string& line) {
    engine::Log("MediationAds: " + line);
}

std::string Unit(AdFormat format, const std::string& id) {
    return std::string(FormatWord(format)) + " " + Tag(id);
}

void ReportSettingOnce(const std::string& key, const std::string& message) {
    // The insert reports whether the key is new. A bad setting that is read with every load is
    // therefore logged once, until Reset empties the set.
    if (State().reportedSettings.insert(key).second) {
        engine::LogError("MediationAds: " + key + " " + message);
    }
}

double SecondsSetting(const char* key, double fallback) {
    const double seconds = engine::Settings::GetDouble(key, fallback);
    // NaN would pass a plain test for below 0, so finiteness is checked as well.
    if (!std::isfinite(seconds) || seconds < 0.0) {
        ReportSettingOnce(
            key, "must be a number of seconds of 0 or more; using " + std::to_string(fallback));
        return fallback;
    }
    return seconds;
}

int CountSetting(const char* key) {
    const int count = engine::Settings::GetInt(key, 0);
    if (count < 0) {
        ReportSettingOnce(key, "must be 0 or more; using 0");
        return 0;
    }
    return count;
}

// A time set by a test is used as it stands; only the setting goes through the range check.
// CloseSeconds and RewardedSeconds work the same way.
double LoadSeconds() {
    const AdsState& s = State();
    return s.loadSeconds ? *s.loadSeconds
                         : SecondsSetting("sdk.mediation.load_seconds", kDefaultLoadSeconds);
}

double CloseSeconds() {
    const AdsState& s = State();
    return s.closeSeconds
               ? *s.closeSeconds
               : SecondsSetting("sdk.mediation.interstitial_close_seconds", kDefaultCloseSeconds);
}

double RewardedSeconds() {
    const AdsState& s = State();
    return s.rewardedSeconds
               ? *s.rewardedSeconds
               : SecondsSetting("sdk.mediation.rewarded_seconds", kDefaultRewardedSeconds);
}

double FillRate() {
    const AdsState& s = State();
    const double rate =
        s.fillRate ? *s.fillRate : engine::Settings::GetDouble("sdk.mediation.fill_rate", 1.0);
    if (std::isnan(rate) || rate < 0.0 || rate > 1.0) {
        ReportSettingOnce("sdk.mediation.fill_rate", "must be between 0 and 1; clamped");
        // std::clamp does not mend a NaN, so that case is answered apart: 1.5 becomes 1, -0.2
        // becomes 0 and NaN becomes 1, which always fills.
        return std::isnan(rate) ? 1.0 : std::clamp(rate, 0.0, 1.0);
    }
    return rate;
}

// The next N of these fail, counted from the setting at the first use after a reset.
bool TakeScriptedFailure(std::optional<int>& left, const char* key) {
    if (!left) left = CountSetting(key);
    // With a setting of 2, the first two calls fail and the third finds 0. The optional stays
    // filled at 0, so the setting is not read again and the failures do not start over.
    if (*left <= 0) return false;
    --*left;
    return true;
}

// A deterministic draw, the same sequence for the same seed on every machine.
bool DrawFill() {
    const double rate = FillRate();
    // Certain answers take no number from the generator, so a stretch at rate 1 or 0 does not
    // shift the sequence that follows.
    if (rate >= 1.0) return true;
    if (rate <= 0.0) return false;
    AdsState& s = State();
    if (!s.fillDraws) {
        const std::uint32_t seed = s.fillSeed ? *s.fillSeed
                                              : static_cast<std::uint32_t>(engine::Settings::GetInt(
                                                    "sdk.mediation.fill_seed", 1));
        s.fillDraws.emplace(seed);
    }
    // mt19937 yields the same 32-bit numbers everywhere, while the standard distributions may
    // differ between libraries, so the scaling is done by hand. The upper 24 bits over 2^24 reach
    // at most 16777215 / 16777216, below 1. At a rate of 0.25, a draw of 0.2 fills and 0.3 does
    // not.
    const double draw = static_cast<double>((*s.fillDraws)() >> 8) / 16777216.0;  // [0, 1)
    return draw < rate;
}

Reward RewardFromSettings() {
    Reward reward;
    reward.label = engine::Settings::GetString("sdk.mediation.reward_label", "hint");
    reward.amount = engine::Settings::GetInt("sdk.mediation.reward_amount", 1);
    // An amount of 0 is accepted and delivered as such; only a negative one is replaced.
    if (reward.amount < 0) {
        ReportSettingOnce("sdk.mediation.reward_amount", "must be 0 or more; using 1");
        reward.amount = 1;
    }
    return reward;
}

// Fills in what is the same for every ad of a unit. The creative identifier comes with a
// successful load and the placement with the show, so both are still empty here.
AdInfo MakeInfo(AdFormat format, const std::string& id) {
    AdInfo info;
    info.networkName = kNetworkName;
    info.adUnitIdentifier = id;
    info.adFormat = AdFormatText(format);
    info.revenue = RevenueOf(format);
    info.revenuePrecision = kPrecision;
    info.networkPlacement = std::string("house_") + FormatWord(format);
    return info;
}

bool OnMainThread(const char* call) {
    if (std::this_thread::get_id() == State().mainThread) return true;
    engine::LogError(std::string("MediationAds: ") + call +
                     " called off the main thread; ignored (hand SDK work to the main thread)");
    return false;
}

// Whether the SDK takes ad calls now; logs the refusal.
bool Accepts(const char* call) {
    if (!OnMainThread(call)) return false;
    if (MediationSdk::IsInitialized()) return true;
    AdsLog(std::string(call) + " refused: the SDK is not initialised yet");
    return false;
}

// Makes an empty slot if there is none; FindSlot is for questions that must not leave one behind.
// References stay good while other slots are added, because std::map does not move its elements.
Slot& SlotOf(AdFormat format, const std::string& id) {
    return State().slots[{format, id}];
}

Slot* FindSlot(AdFormat format, const std::string& id) {
    auto& slots = State().slots;
    auto it = slots.find({format, id});
    return it == slots.end() ? nullptr : &it->second;
}

Counts& CountsOf(const std::string& id) {
    return State().counts[id];
}

// Gives the object the timers run on, making a new one when there is none or the last went with
// its world. Without a world it returns null, and callers then start nothing.
AdsHost* Host() {
    AdsState& s = State();
    if (AdsHost* host = s.host.get()) return host;
    if (!engine::World::HasCurrent()) {
        engine::LogError("MediationAds: no world to run on; the ad cannot load");
        return nullptr;
    }
    // Loads whose timers went with an earlier host would otherwise wait for ever.
    for (auto& [key, slot] : s.slots) {
        if (slot.status == SlotStatus::Loading) slot.status = SlotStatus::None;
    }
    engine::World& world = engine::World::Current();
    engine::GameObject& object = world.Create("MediationAds");
    world.DontDestroyOnLoad(object);
    AdsHost& host = object.AddComponent<AdsHost>();
    s.host = engine::MakeRef(&host);
    return &host;
}

void AdsHost::OnDestroy() {
    // Waits for a hidden event still being raised, so that its handler does not run on after the
    // host is gone.
    Threads().JoinAll();
}

// `generation` is the value at the time of posting. If a Reset comes before the next frame, the
// numbers differ and the work is dropped.
engine::Routine NextFrameThen(std::uint64_t generation, std::function<void()> work) {
    co_await engine::NextFrame{};
    if (generation == State().generation) work();
}

// Runs `work` on the main thread at the next frame: the SDK never answers within the call.
void Post(std::function<void()> work) {
    // Without a host the work is dropped, not kept for later.
    if (AdsHost* host = Host())
        host->StartRoutine(NextFrameThen(State().generation, std::move(work)));
}

// --- events -----------------------------------------------------------------------------------

// One event of the same kind for each format.
template <class E>
E& ByFormat(AdFormat format, E& banner, E& interstitial, E& rewarded) {
    switch (format) {
        case AdFormat::Banner:
            return banner;
        case AdFormat::Interstitial:
            return interstitial;
        case AdFormat::Rewarded:
            break;
    }
    return rewarded;
}

void RaiseLoaded(AdFormat format, const std::string& id, const AdInfo& info) {
    ByFormat(format, BannerEvents::OnAdLoaded(), InterstitialEvents::OnAdLoaded(),
             RewardedEvents::OnAdLoaded())
        .Raise(id, info);
}

void RaiseLoadFailed(AdFormat format, const std::string& id, const ErrorInfo& error) {
    ByFormat(format, BannerEvents::OnAdLoadFailed(), InterstitialEvents::OnAdLoadFailed(),
             RewardedEvents::OnAdLoadFailed())
        .Raise(id, error);
}

void RaiseRevenuePaid(AdFormat format, const std::string& id, const AdInfo& info) {
    ByFormat(format, BannerEvents::OnAdRevenuePaid(), InterstitialEvents::OnAdRevenuePaid(),
             RewardedEvents::OnAdRevenuePaid())
        .Raise(id, info);
}

// Banners have no displayed event, and whatever is not rewarded is treated as an interstitial.
// Neither this nor RaiseDisplayFailed may be called for a banner.
void RaiseDisplayed(AdFormat format, const std::string& id, const AdInfo& info) {
    if (format == AdFormat::Rewarded) {
        RewardedEvents::OnAdDisplayed().Raise(id, info);
    } else {
        InterstitialEvents::OnAdDisplayed().Raise(id, info);
    }
}

void RaiseDisplayFailed(AdFormat format, const std::string& id, const ErrorInfo& error,
                        const AdInfo& info) {
    if (format == AdFormat::Rewarded) {
        RewardedEvents::OnAdDisplayFailed().Raise(id, error, info);
    } else {
        InterstitialEvents::OnAdDisplayFailed().Raise(id, error, info);
    }
}

void RaiseClicked(AdFormat format, const std::string& id, const AdInfo& info) {
    ByFormat(format, BannerEvents::OnAdClicked(), InterstitialEvents::OnAdClicked(),
             RewardedEvents::OnAdClicked())
        .Raise(id, info);
}

// The events are static objects outside AdsState, so replacing the state leaves their handlers in
// place. An event added to the SDK needs its line here, or its handlers live on after a Reset.
void ClearEvents() {
    BannerEvents::OnAdLoaded().Clear();
    BannerEvents::OnAdLoadFailed().Clear();
    BannerEvents::OnAdClicked().Clear();
    BannerEvents::OnAdExpanded().Clear();
    BannerEvents::OnAdCollapsed().Clear();
    BannerEvents::OnAdRevenuePaid().Clear();
    InterstitialEvents::OnAdLoaded().Clear();
    InterstitialEvents::OnAdLoadFailed().Clear();
    InterstitialEvents::OnAdDisplayed().Clear();
    InterstitialEvents::OnAdDisplayFailed().Clear();
    InterstitialEvents::OnAdClicked().Clear();
    InterstitialEvents::OnAdHidden().Clear();
    InterstitialEvents::OnAdRevenuePaid().Clear();
    RewardedEvents::OnAdLoaded().Clear();
    RewardedEvents::OnAdLoadFailed().Clear();
    RewardedEvents::OnAdDisplayed().Clear();
    RewardedEvents::OnAdDisplayFailed().Clear();
    RewardedEvents::OnAdClicked().Clear();
    RewardedEvents::OnAdHidden().Clear();
    RewardedEvents::OnAdReceivedReward().Clear();
    RewardedEvents::OnAdRevenuePaid().Clear();
    MRecEvents::OnAdRevenuePaid().Clear();
}

// --- banners ----------------------------------------------------------------------------------

// Puts the banner on screen exactly while it is shown and loaded; the first time a load is on
// screen it is paid for.
void RefreshBanner(const std::string& id) {
    Slot* slot = FindSlot(AdFormat::Banner, id);
    if (slot == nullptr || !slot->created) return;
    const bool onScreen = slot->shown && slot->status == SlotStatus::Loaded;
    if (BannerAdView* view = slot->view.get()) {
        // Switching the object on runs OnEnable, which lays the banner out for the current screen.
        if (view->gameObject().activeSelf() != onScreen) view->gameObject().SetActive(onScreen);
    }
    if (!onScreen || slot->revenuePaid) return;
    // Set before the event is posted, so hiding and showing again within the same frame does not
    // pay twice. FinishLoad clears it for each new ad.
    slot->revenuePaid = true;
    AdInfo info = slot->loaded;
    info.placement = slot->placement;
    // The copy carries the placement of this moment; a change before the next frame does not alter
    // what was paid for.
    Post([id, info] { RaiseRevenuePaid(AdFormat::Banner, id, info); });
}

BannerAdView* BuildBannerView(const std::string& id, Slot& slot) {
    if (!engine::World::HasCurrent()) return nullptr;
    BannerAdView& view = detail::BuildBannerAd(engine::World::Current());
    // The view is still inactive, so this only stores the values. Layout follows when
    // RefreshBanner switches it on.
    view.Configure(slot.position, slot.width);
    // Holds the id and looks the slot up at each tap. The event then carries the current load and
    // placement, and a banner without a load reports nothing.
    view.onClick = [id] {
        Slot* s = FindSlot(AdFormat::Banner, id);
        if (s == nullptr || s->status != SlotStatus::Loaded) return;
        AdsLog("banner " + Tag(id) + " clicked");
        AdInfo info = s->loaded;
        info.placement = s->placement;
        RaiseClicked(AdFormat::Banner, id, info);
    };
    slot.view = engine::MakeRef(&view);
    return &view;
}

void DestroyBannerView(Slot& slot) {
    if (BannerAdView* view = slot.view.get()) {
        view->gameObject().world().Destroy(view->gameObject());
    }
    // Emptied in any case, so ShowBanner can tell that a new view has to be built.
    slot.view = {};
}

// --- loads ------------------------------------------------------------------------------------

void FinishLoad(AdFormat format, const std::string& id, std::uint64_t token) {
    Slot* slot = FindSlot(format, id);
    // Each load is settled at most once. If a banner is destroyed and created again, the slot
    // holds token 2 when the timer for token 1 arrives, and that timer does nothing. The same goes
    // for a timer whose load CompletePendingLoads has already settled.
    if (slot == nullptr || slot->status != SlotStatus::Loading || slot->loadToken != token) return;
    std::optional<ErrorInfo> error;
    // The order matters to tests: while offline, a load uses up neither a scripted failure nor a
    // fill draw, and a scripted failure uses up no draw.
    if (engine::Device::internetReachability() == engine::NetworkReachability::NotReachable) {
        error = ErrorInfo{error_code::kNoNetwork, "No network connection"};
    } else if (TakeScriptedFailure(State().loadFailsLeft, "sdk.mediation.load_fails")) {
        error = ErrorInfo{error_code::kLoadFailed, "The ad network failed to load an ad"};
    } else if (!DrawFill()) {
        error = ErrorInfo{error_code::kNoFill, "No fill"};
    }
    if (error) {
        // Set back before the event, so a handler may start the next load at once; with the slot
        // still in Loading, that call would be turned away.
        slot->status = SlotStatus::None;
        AdsLog(Unit(format, id) + " failed to load: " + error->message + " (" +
               std::to_string(error->code) + ")");
        const ErrorInfo delivered = *error;
        RaiseLoadFailed(format, id, delivered);
        return;
    }
    AdInfo info = MakeInfo(format, id);
    // The serial runs across all formats. If a banner loads first and an interstitial second, they
    // get house_banner_1 and house_interstitial_2.
    info.creativeIdentifier =
        std::string("house_") + FormatWord(format) + "_" + std::to_string(++State().creativeSerial);
    // The slot is complete before the event goes out, so a handler that shows the ad straight away
    // finds it ready.
    slot->status = SlotStatus::Loaded;
    slot->loaded = info;
    slot->revenuePaid = false;
    AdsLog(Unit(format, id) + " loaded");
    RaiseLoaded(format, id, info);
    // Comes after the event and looks the slot up again by id, because a handler may have hidden
    // or destroyed the banner in the meantime.
    if (format == AdFormat::Banner) RefreshBanner(id);
}

// The id is taken by value, since the coroutine lives on after the caller's string is gone.
engine::Routine LoadAfter(AdFormat format, std::string id, std::uint64_t token,
                          std::uint64_t generation, double seconds) {
    if (seconds > 0.0) {
        co_await engine::WaitRealSeconds{seconds};
    } else {
        // Even without a delay the answer waits for the next frame, so callers never get an event
        // inside their own load call.
        co_await engine::NextFrame{};
    }
    if (generation == State().generation) FinishLoad(format, id, token);
}

void StartLoad(AdFormat format, const std::string& id) {
    // Fetched before the slot is marked: making a new host sets every loading slot back to None,
    // which would cancel this load as well.
    AdsHost* host = Host();
    if (host == nullptr) return;
    Slot& slot = SlotOf(format, id);
    slot.status = SlotStatus::Loading;
    // The new token makes any earlier timer for this slot stale.
    slot.loadToken = State().nextToken++;
    AdsLog(Unit(format, id) + " loading");
    host->StartRoutine(LoadAfter(format, id, slot.loadToken, State().generation, LoadSeconds()));
}

void LoadFullScreen(AdFormat format, const std::string& id, const char* call) {
    ++CountsOf(id).loads;
    if (!Accepts(call)) return;
    Slot& slot = SlotOf(format, id);
    // Starts nothing and posts nothing; the event of the load under way serves both calls.
    if (slot.status == SlotStatus::Loading) {
        AdsLog(Unit(format, id) + " is already loading");
        return;
    }
    if (slot.status == SlotStatus::Loaded) {
        AdsLog(Unit(format, id) + " is already loaded; answering loaded again");
        // Copied now, so the repeated answer describes this ad even if it is shown and used up
        // before the next frame.
        const AdInfo info = slot.loaded;
        Post([format, id, info] { RaiseLoaded(format, id, info); });
        return;
    }
    StartLoad(format, id);
}

bool IsReady(AdFormat format, const std::string& id, const char* call) {
    if (!OnMainThread(call)) return false;
    const Slot* slot = FindSlot(format, id);
    // Creates no slot and logs nothing when the SDK is not up yet, as a waiting game may ask this
    // every frame.
    return MediationSdk::IsInitialized() && slot != nullptr && slot->status == SlotStatus::Loaded;
}

// --- full-screen ads ----------------------------------------------------------------------------

bool SessionLive() {
    // This check also tidies up: a session whose view is gone is cleared. Code that needs the
    // session's view should ask here first.
    AdsState& s = State();
    if (!s.session) return false;
    if (s.session->view) return true;
    // Its screen went with the world (a reset or shutdown): nothing is up any more.
    s.session.reset();
    return false;
}

// The frame after the show, an earned reward and the close all call this, and the first of them
// raises the events. Displayed comes before the revenue, and both come before the reward and
// hidden events.
void RaiseDisplayedOnce(Session& session) {
    if (session.displayed) return;
    session.displayed = true;
    const AdInfo info = session.info;
    RaiseDisplayed(session.format, session.id, info);
    RaiseRevenuePaid(session.format, session.id, info);
}

void CloseFullScreen() {
    AdsState& s = State();
    if (!s.session) return;
    Session session = std::move(*s.session);
    // Cleared before any event is raised, so a handler that shows the next ad is not told that
    // another is still up.
    s.session.reset();
    if (FullScreenAdView* view = session.view.get()) {
        view->gameObject().world().Destroy(view->gameObject());
    }
    AdsLog(Unit(session.format, session.id) + " closed");
    // An ad closed within its first frame still was displayed before it was hidden.
    RaiseDisplayedOnce(session);
    if (session.format == AdFormat::Rewarded) {
        RewardedEvents::OnAdHidden().Raise(session.id, session.info);
        return;
    }
    // The thread gets its own copies, since the local session ends with this function. Handlers
    // run off the main thread, where calls such as LoadInterstitial are refused, so they have to
    // hand such work over.
    Threads().Run([id = session.id, info = session.info] {
        InterstitialEvents::OnAdHidden().Raise(id, info);
    });
}

void ShowFullScreen(AdFormat format, const std::string& id, const std::string& placement,
                    const std::string& customData, const char* call) {
    ++CountsOf(id).shows;
    if (!Accepts(call)) return;
    Slot& slot = SlotOf(format, id);
    // The display-failed event carries an info too, so an ad that never loaded gets a general one
    // without a creative identifier.
    AdInfo info = slot.status == SlotStatus::Loaded ? slot.loaded : MakeInfo(format, id);
    info.placement = placement;
    auto failDisplay = [&](ErrorInfo error) {
        AdsLog(Unit(format, id) + " failed to display: " + error.message);
        // The lambda takes copies, because the event goes out a frame after this function's
        // arguments are gone.
        Post([format, id, error, info] { RaiseDisplayFailed(format, id, error, info); });
    };
    // Tested before the slot is touched, so an ad turned away because another is up stays loaded
    // and can be shown later.
    if (SessionLive()) {
        failDisplay({error_code::kAlreadyShowing, "Another full-screen ad is showing"});
        return;
    }
    if (slot.status != SlotStatus::Loaded) {
        failDisplay({error_code::kNotReady, "The ad is not ready"});
        return;
    }
    // A shown ad is used up, displayed or not: the next show needs a new load.
    slot.status = SlotStatus::None;
    if (TakeScriptedFailure(State().displayFailsLeft, "sdk.mediation.display_fails")) {
        failDisplay({error_code::kDisplayFailed, "The ad failed to display"});
        return;
    }
    if (!engine::World::HasCurrent() || Host() == nullptr) {
        failDisplay({error_code::kDisplayFailed, "There is no screen to show the ad on"});
        return;
    }
    FullScreenAdView& view = detail::BuildFullScreenAd(engine::World::Current(), format);
    // The session and the callbacks have to be in place before Begin. With a reward time of 0 the
    // reward is earned inside Begin, and its callback does nothing without a session.
    State().session =
        Session{format, id, placement, customData, info, false, engine::MakeRef(&view)};
    view.onClose = [] { CloseFullScreen(); };
    view.onClick = [] {
        AdsState& st = State();
        if (!st.session) return;
        AdsLog(Unit(st.session->format, st.session->id) + " clicked");
        // A copy, because a click handler may close the ad and clear the session it came from.
        const Session session = *st.session;
        RaiseClicked(session.format, session.id, session.info);
    };
    if (format == AdFormat::Rewarded) {
        view.onRewardEarned = [] {
            AdsState& st = State();
            if (!st.session) return;
            // A reward can be earned before the posted event below has run; this keeps displayed
            // ahead of the reward.
            RaiseDisplayedOnce(*st.session);
            const Session session = *st.session;
            const Reward reward = RewardFromSettings();
            AdsLog(Unit(session.format, session.id) + " watched to the end: reward of " +
                   std::to_string(reward.amount) + " " + reward.label);
            RewardedEvents::OnAdReceivedReward().Raise(session.id, reward, session.info);
        };
    }
    AdsLog(Unit(format, id) + " showing");
    view.Begin(CloseSeconds(), RewardedSeconds());
    // Runs one frame later and checks that the session still shows this same view. If the ad was
    // closed and another opened in between, the newer one is left to its own post, and the closed
    // one has raised its event already.
    Post([ref = engine::MakeRef(&view)] {
        AdsState& st = State();
        FullScreenAdView* shown = ref.get();
        if (shown != nullptr && st.session && st.session->view.get() == shown) {
            RaiseDisplayedOnce(*st.session);
        }
    });
}

}  // namespace

namespace detail {

std::string Tag(std::string_view id) {
    if (id.empty()) return "(no id)";
    // Shows at most the last four characters and never more than half of the id, so logs do not
    // carry it whole: six characters give three, eight or more give four, and a single one gives
    // none.
    const std::size_t shown = std::min<std::size_t>(4, id.size() / 2);
    return "..." + std::string(id.substr(id.size() - shown));
}

}  // namespace detail

const char* AdFormatText(AdFormat format) {
    switch (format) {
        case AdFormat::Banner:
            return "BANNER";
        case AdFormat::Interstitial:
            return "INTER";
        case AdFormat::Rewarded:
            return "REWARDED";
    }
    return "";
}

// --- the front --------------------------------------------------------------------------------

void MediationAds::CreateBanner(const std::string& id, BannerPosition position) {
    ++CountsOf(id).creates;
    if (!Accepts("CreateBanner")) return;
    Slot& slot = SlotOf(AdFormat::Banner, id);
    slot.position = position;
    // A second create only moves the banner. Whether it is shown, its load and its placement stay
    // as they are, and no event follows.
    if (slot.created) {
        AdsLog("banner " + Tag(id) + " already exists; moved, not loaded again");
        if (BannerAdView* view = slot.view.get()) view->Configure(position, slot.width);
        return;
    }
    slot.created = true;
    // A new banner loads at once but stays hidden until ShowBanner asks for it.
    slot.shown = false;
    // Stays None if StartLoad finds no world to run on.
    slot.status = SlotStatus::None;
    BuildBannerView(id, slot);
    StartLoad(AdFormat::Banner, id);
}

void MediationAds::SetBannerPlacement(const std::string& id, const std::string& placement) {
    if (!Accepts("SetBannerPlacement")) return;
    // Makes the slot if needed, so a placement may be given before the banner is created;
    // CreateBanner leaves it alone. SetBannerWidth works the same way.
    SlotOf(AdFormat::Banner, id).placement = placement;
}

void MediationAds::SetBannerWidth(const std::string& id, float width) {
    if (!Accepts("SetBannerWidth")) return;
    if (!std::isfinite(width) || width <= 0.0f) {
        engine::LogError("MediationAds: SetBannerWidth wants a width above 0; banner " + Tag(id) +
                         " keeps its width");
        return;
    }
    Slot& slot = SlotOf(AdFormat::Banner, id);
    slot.width = width;
    if (BannerAdView* view = slot.view.get()) view->Configure(slot.position, width);
}

void MediationAds::ShowBanner(const std::string& id) {
    ++CountsOf(id).shows;
    if (!Accepts("ShowBanner")) return;
    Slot* slot = FindSlot(AdFormat::Banner, id);
    if (slot == nullptr || !slot->created) {
        AdsLog("ShowBanner: banner " + Tag(id) + " was never created; create it first");
        return;
    }
    slot->shown = true;
    // The view may have gone with an earlier world, or was never built because there was no world
    // at the time.
    if (!slot->view) BuildBannerView(id, *slot);
    RefreshBanner(id);
}

void MediationAds::HideBanner(const std::string& id) {
    if (!Accepts("HideBanner")) return;
    Slot* slot = FindSlot(AdFormat::Banner, id);
    if (slot == nullptr || !slot->created) {
        AdsLog("HideBanner: banner " + Tag(id) + " was never created");
        return;
    }
    // The load is kept, so showing the banner again needs no new one and is not paid for again.
    slot->shown = false;
    RefreshBanner(id);
}

void MediationAds::DestroyBanner(const std::string& id) {
    ++CountsOf(id).destroys;
    if (!Accepts("DestroyBanner")) return;
    Slot* slot = FindSlot(AdFormat::Banner, id);
    if (slot == nullptr || !slot->created) {
        AdsLog("DestroyBanner: banner " + Tag(id) + " was never created");
        return;
    }
    DestroyBannerView(*slot);
    // The slot itself stays, with its placement, width and extra parameters, so a banner created
    // again under this id takes them over.
    slot->created = false;
    slot->shown = false;
    slot->revenuePaid = false;
    slot->status = SlotStatus::None;  // a load under way now answers nobody
    AdsLog("banner " + Tag(id) + " destroyed");
}

void MediationAds::LoadInterstitial(const std::string& id) {
    LoadFullScreen(AdFormat::Interstitial, id, "LoadInterstitial");
}

bool MediationAds::IsInterstitialReady(const std::string& id) {
    return IsReady(AdFormat::Interstitial, id, "IsInterstitialReady");
}

void MediationAds::ShowInterstitial(const std::string& id, const std::string& placement,
                                    const std::string& customData) {
    ShowFullScreen(AdFormat::Interstitial, id, placement, customData, "ShowInterstitial");
}

void MediationAds::LoadRewardedAd(const std::string& id) {
    LoadFullScreen(AdFormat::Rewarded, id, "LoadRewardedAd");
}

bool MediationAds::IsRewardedAdReady(const std::string& id) {
    return IsReady(AdFormat::Rewarded, id, "IsRewardedAdReady");
}

void MediationAds::ShowRewardedAd(const std::string& id, const std::string& placement,
                                  const std::string& customData) {
    ShowFullScreen(AdFormat::Rewarded, id, placement, customData, "ShowRewardedAd");
}

namespace {
void SetExtra(AdFormat format, const std::string& id, const std::string& key, std::any value,
              const char* call) {
    if (!Accepts(call)) return;
    // The slot is made if it is not there yet, so parameters may be set before the first load. A
    // second value under the same key replaces the first.
    auto& extras = SlotOf(format, id).extras;
    extras[key] = std::move(value);
    // Neither the key nor the value: a bid's payload is the ad network's business.
    AdsLog(Unit(format, id) + ": a local extra parameter set (" + std::to_string(extras.size()) +
           " in all)");
}
}  // namespace

void MediationAds::SetBannerLocalExtraParameter(const std::string& id, const std::string& key,
                                                std::any value) {
    SetExtra(AdFormat::Banner, id, key, std::move(value), "SetBannerLocalExtraParameter");
}

void MediationAds::SetInterstitialLocalExtraParameter(const std::string& id, const std::string& key,
                                                      std::any value) {
    SetExtra(AdFormat::Interstitial, id, key, std::move(value),
             "SetInterstitialLocalExtraParameter");
}

void MediationAds::SetRewardedAdLocalExtraParameter(const std::string& id, const std::string& key,
                                                    std::any value) {
    SetExtra(AdFormat::Rewarded, id, key, std::move(value), "SetRewardedAdLocalExtraParameter");
}

void MediationAds::ShowMediationDebugger() {
    if (!Accepts("ShowMediationDebugger")) return;
    AdsLog("the mediation debugger was asked for; this stand-in has none to open");
}

bool MediationAds::IsFullScreenAdShowing() {
    return SessionLive();
}

// --- events -----------------------------------------------------------------------------------

using InfoEvent = engine::Event<const std::string&, const AdInfo&>;
using ErrorEvent = engine::Event<const std::string&, const ErrorInfo&>;
using DisplayFailedEvent = engine::Event<const std::string&, const ErrorInfo&, const AdInfo&>;

// Defines each accessor around a function-local static, built at its first use and the same object
// from then on. Type has to be an alias, since the commas in a template's argument list would
// split the macro's arguments.
#define NINEFOLD_AD_EVENT(Owner, Name, Type) \
    Type& Owner::Name() {                    \
        static Type event;                   \
        return event;                        \
    }

NINEFOLD_AD_EVENT(BannerEvents, OnAdLoaded, InfoEvent)
NINEFOLD_AD_EVENT(BannerEvents, OnAdLoadFailed, ErrorEvent)
NINEFOLD_AD_EVENT(BannerEvents, OnAdClicked, InfoEvent)
NINEFOLD_AD_EVENT(BannerEvents, OnAdExpanded, InfoEvent)
NINEFOLD_AD_EVENT(BannerEvents, OnAdCollapsed, InfoEvent)
NINEFOLD_AD_EVENT(BannerEvents, OnAdRevenuePaid, InfoEvent)

NINEFOLD_AD_EVENT(InterstitialEvents, OnAdLoaded, InfoEvent)
NINEFOLD_AD_EVENT(InterstitialEvents, OnAdLoadFailed, ErrorEvent)
NINEFOLD_AD_EVENT(InterstitialEvents, OnAdDisplayed, InfoEvent)
NINEFOLD_AD_EVENT(InterstitialEvents, OnAdDisplayFailed, DisplayFailedEvent)
NINEFOLD_AD_EVENT(InterstitialEvents, OnAdClicked, InfoEvent)
NINEFOLD_AD_EVENT(InterstitialEvents, OnAdHidden, InfoEvent)
NINEFOLD_AD_EVENT(InterstitialEvents, OnAdRevenuePaid, InfoEvent)

NINEFOLD_AD_EVENT(RewardedEvents, OnAdLoaded, InfoEvent)
NINEFOLD_AD_EVENT(RewardedEvents, OnAdLoadFailed, ErrorEvent)
NINEFOLD_AD_EVENT(RewardedEvents, OnAdDisplayed, InfoEvent)
NINEFOLD_AD_EVENT(RewardedEvents, OnAdDisplayFailed, DisplayFailedEvent)
NINEFOLD_AD_EVENT(RewardedEvents, OnAdClicked, InfoEvent)
NINEFOLD_AD_EVENT(RewardedEvents, OnAdHidden, InfoEvent)
using RewardEvent = engine::Event<const std::string&, const Reward&, const AdInfo&>;
NINEFOLD_AD_EVENT(RewardedEvents, OnAdReceivedReward, RewardEvent)
NINEFOLD_AD_EVENT(RewardedEvents, OnAdRevenuePaid, InfoEvent)

NINEFOLD_AD_EVENT(MRecEvents, OnAdRevenuePaid, InfoEvent)

#undef NINEFOLD_AD_EVENT

// --- test controller --------------------------------------------------------------------------

void AdsTestController::Reset() {
    // Comes first, so no other thread is still raising an event while the handlers are cleared.
    Threads().JoinAll();
    AdsState& s = State();
    // Views, session and host are destroyed while the state still holds their refs; after the
    // assignment below nothing could find them.
    for (auto& [key, slot] : s.slots) DestroyBannerView(slot);
    if (s.session) {
        if (FullScreenAdView* view = s.session->view.get()) {
            view->gameObject().world().Destroy(view->gameObject());
        }
    }
    if (AdsHost* host = s.host.get()) host->gameObject().world().Destroy(host->gameObject());
    // Carried over by hand, because a fresh AdsState starts at 0 again and a coroutine left from
    // the earlier run could then match it.
    const std::uint64_t generation = s.generation + 1;
    s = AdsState{};
    s.generation = generation;
    ClearEvents();
}

void AdsTestController::SetFillRate(double rate) {
    // Stored unchecked; FillRate clamps it at each draw.
    State().fillRate = rate;
}

void AdsTestController::SetFillSeed(std::uint32_t seed) {
    State().fillSeed = seed;
    // A running generator would ignore the new seed, so it is dropped and the next draw starts the
    // new sequence.
    State().fillDraws.reset();
}

void AdsTestController::SetLoadSeconds(double seconds) {
    State().loadSeconds = seconds;
}

void AdsTestController::SetLoadFails(int count) {
    // Even 0 counts as set, so it switches off failures that the setting asks for. SetDisplayFails
    // does the same.
    State().loadFailsLeft = std::max(0, count);
}

void AdsTestController::SetDisplayFails(int count) {
    State().displayFailsLeft = std::max(0, count);
}

void AdsTestController::SetInterstitialCloseSeconds(double seconds) {
    State().closeSeconds = seconds;
}

void AdsTestController::SetRewardedSeconds(double seconds) {
    State().rewardedSeconds = seconds;
}

int AdsTestController::CompletePendingLoads() {
    // Listed first, because the handlers that FinishLoad calls may start or cancel loads. Loads
    // they start stay pending, and one they cancel is passed over by FinishLoad though it still
    // counts in the result.
    std::vector<std::pair<SlotKey, std::uint64_t>> pending;
    for (const auto& [key, slot] : State().slots) {
        if (slot.status == SlotStatus::Loading) pending.push_back({key, slot.loadToken});
    }
    for (const auto& [key, token] : pending) FinishLoad(key.first, key.second, token);
    return static_cast<int>(pending.size());
}

int AdsTestController::pendingLoads() {
    int count = 0;
    for (const auto& [key, slot] : State().slots) count += slot.status == SlotStatus::Loading;
    return count;
}

namespace {
FullScreenAdView* LiveView() {
    return SessionLive() ? State().session->view.get() : nullptr;
}
}  // namespace

bool AdsTestController::PressClose() {
    FullScreenAdView* view = LiveView();
    return view != nullptr && view->PressClose();
}

bool AdsTestController::WatchToEnd() {
    FullScreenAdView* view = LiveView();
    if (view == nullptr) return false;
    // For an interstitial this only ends the wait for the close button; the ad stays up until
    // PressClose.
    view->SkipToEnd();
    return true;
}

bool AdsTestController::ClickFullScreen() {
    FullScreenAdView* view = LiveView();
    if (view == nullptr) return false;
    view->Click();
    return true;
}

bool AdsTestController::ClickBanner(const std::string& id) {
    const std::optional<BannerAd> shown = banner(id);
    if (!shown || !shown->onScreen) return false;
    // The slot needs no null check: banner() gave a result, which it does only when the slot
    // exists.
    if (BannerAdView* view = FindSlot(AdFormat::Banner, id)->view.get()) view->Click();
    return true;
}

std::optional<AdsTestController::FullScreenAd> AdsTestController::fullScreenAd() {
    FullScreenAdView* view = LiveView();
    if (view == nullptr) return std::nullopt;
    // A live view implies a session, so this needs no check of its own.
    const Session& session = *State().session;
    FullScreenAd ad;
    ad.format = session.format;
    ad.id = session.id;
    ad.placement = session.placement;
    ad.customData = session.customData;
    ad.closeVisible = view->closeVisible();
    ad.rewardEarned = view->rewardEarned();
    ad.countdownText = view->countdownText();
    return ad;
}

std::optional<AdsTestController::BannerAd> AdsTestController::banner(const std::string& id) {
    const Slot* slot = FindSlot(AdFormat::Banner, id);
    if (slot == nullptr || !slot->created) return std::nullopt;
    BannerAd ad;
    ad.id = id;
    ad.position = slot->position;
    ad.placement = slot->placement;
    ad.width = slot->width;
    ad.loaded = slot->status == SlotStatus::Loaded;
    ad.shown = slot->shown;
    if (const BannerAdView* view = slot->view.get()) {
        // Taken from the view and not from the shown and loaded flags, so a test sees what is
        // really up. The rectangle keeps its default while the banner is off screen.
        ad.onScreen = view->gameObject().activeInHierarchy();
        if (ad.onScreen) ad.screenRect = view->screenRect();
    }
    return ad;
}

std::optional<std::any> AdsTestController::localExtraParameter(AdFormat format,
                                                               const std::string& id,
                                                               const std::string& key) {
    const Slot* slot = FindSlot(format, id);
    if (slot == nullptr) return std::nullopt;
    auto it = slot->extras.find(key);
    // No value at all means the key was never set; a key set to an empty std::any still gives a
    // value.
    if (it == slot->extras.end()) return std::nullopt;
    return it->second;
}

namespace {
// Reads without adding an entry, and gives zeros for an id that was never used.
Counts CountsFor(const std::string& id) {
    const auto& counts = State().counts;
    auto it = counts.find(id);
    return it == counts.end() ? Counts{} : it->second;
}
}  // namespace

int AdsTestController::loadCalls(const std::string& id) {
    return CountsFor(id).loads;
}

int AdsTestController::showCalls(const std::string& id) {
    return CountsFor(id).shows;
}

int AdsTestController::bannerCreates(const std::string& id) {
    return CountsFor(id).creates;
}

int AdsTestController::bannerDestroys(const std::string& id) {
    return CountsFor(id).destroys;
}

AdInfo AdsTestController::AdInfoFor(AdFormat format, const std::string& id) {
    return MakeInfo(format, id);
}

void AdsTestController::JoinPlatformThreads() {
    // After this returns, handlers of the hidden event have finished, so a test can look at what
    // they did.
    Threads().JoinAll();
}

}  // namespace sdk::mediation
