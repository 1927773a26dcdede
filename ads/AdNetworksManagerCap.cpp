/*
 * Puts a daily limit in front of the real ad manager's show and "is it ready" calls. SDK events
 * feed Increment, which raises a stored counter per ad unit id; the show and ready calls compare
 * that counter with the cap from remote config before passing the request on through ad(). The
 * names of the counters are kept in a stored list, since Wipe can only delete counters it finds
 * there. CheckReset runs at start, on a timer and before interstitial and rewarded decisions, so
 * that these work with the current day's counts.
 */
#include "ads/AdNetworksManagerCap.h"

#include <utility>

#include "ads/AdNetworksHelper.h"
#include "ads/BannerAdUnit.h"
#include "ads/InterstitialAdUnit.h"
#include "ads/RewardedAdUnit.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "kit/Flows.h"
#include "kit/PrefsManager.h"
#include "kit/PrefsManagerCached.h"
#include "sdk/mediation/MediationAds.h"
#include "services/consent_config/FirebaseRemoteConfigController.h"

namespace ads {

namespace {

// Trailing commas are cut off, so empty entries at the end of the list are lost while those at the
// front or in the middle survive. For example {"", "cnt_ab21"} becomes ",cnt_ab21", which Split
// turns back into the same two entries.
std::string Join(const std::vector<std::string>& keys) {
    std::string text;
    for (std::size_t i = 0; i < keys.size(); ++i) {
        if (i > 0) text += ',';
        text += keys[i];
    }
    while (!text.empty() && text.back() == ',') text.pop_back();
    return text;
}

// Keeps empty pieces: "a,,b" gives "a", "" and "b". The result has at least one entry, because the
// last piece is added even when no comma was met.
std::vector<std::string> Split(const std::string& text) {
    std::vector<std::string> parts;
    std::string part;
    for (char c : text) {
        if (c == ',') {
            parts.push_back(std::move(part));
            // A moved-from string has an unspecified value, so it is cleared before the next piece
            // is collected in it.
            part.clear();
        } else {
            part += c;
        }
    }
    parts.push_back(std::move(part));
    return parts;
}

AdNetworksManager* Manager() {
    return AdNetworksManager::instance();
}

// Both conditions matter: the manager may not exist yet, or may exist without having finished its
// initialisation.
bool ManagerReady() {
    const AdNetworksManager* manager = Manager();
    return manager != nullptr && manager->IsInitialized();
}

}  // namespace

// ---- keys and counts --------------------------------------------------------------------

std::string AdNetworksManagerCap::CounterKey(std::string_view id) {
    // The key below reads the second and the second-to-last character, so shorter ids must leave
    // first. An id such as "ab12" gives "cnt_ab21"; all shorter ids share one counter.
    if (id.size() < 2) return "cnt_unknown";
    return std::string("cnt_") + id[0] + id[1] + id[id.size() - 1] + id[id.size() - 2];
}

// The remote key is built from the full id, while the counter key uses four of its characters.
// CAP_DEFAULT is high enough to act as "no cap" for an id without a configured value.
int AdNetworksManagerCap::Cap(const std::string& id) {
    services::FirebaseRemoteConfigController* remote = AdNetworksHelper::RemoteConfig();
    if (remote == nullptr) return CAP_DEFAULT;
    return remote->GetValue<std::int32_t>(kKeyCapRemote + id, CAP_DEFAULT);
}

int AdNetworksManagerCap::Count(std::string_view id) {
    return kit::PrefsManagerCached::GetInt(CounterKey(id), 0);
}

// Reads the stored list once, on first use. After that the member is the working copy, and code
// that changes it must also update the stored text, as Increment and Wipe do.
std::vector<std::string>& AdNetworksManagerCap::KeysCache() {
    if (!keysLoaded_) {
        // An absent list starts with an empty entry, as the stored text always has.
        _keysCache = Split(kit::PrefsManager::GetString(KEY_KEYSCACHELIST, ""));
        keysLoaded_ = true;
    }
    return _keysCache;
}

void AdNetworksManagerCap::Increment(const std::string& id, const char* what) {
    const std::string key = CounterKey(id);
    std::vector<std::string>& keys = KeysCache();
    bool known = false;
    for (const std::string& k : keys) known = known || k == key;
    // A new counter name is stored and saved before the counter is first written, so a later Wipe,
    // even after a restart, can find and delete it.
    if (!known) {
        keys.push_back(key);
        kit::PrefsManager::SetString(KEY_KEYSCACHELIST, Join(keys));
        kit::PrefsManager::Save();
    }
    const int count = kit::PrefsManagerCached::GetInt(key, 0) + 1;
    kit::PrefsManagerCached::SetInt(key, count);
    const int cap = Cap(id);
    const std::string tag = AdNetworksHelper::Tag(id);
    CapLog(std::string(what) + tag + " showed " + std::to_string(count) +
           " times! Cap: " + std::to_string(cap));
    // The text of `what` selects the banner case, so it must match the label given in Subscribe,
    // trailing space included. The banner is hidden only when the count exceeds the cap: with a
    // cap of 3, the fourth load hides it.
    if (std::string_view(what) == "Banner " && cap < count) {
        CapLog("Hide banner " + tag + " due to its cap! " + std::to_string(cap));
        ad()->HideBanner();
    }
}

// ---- the day's wipe ---------------------------------------------------------------------

void AdNetworksManagerCap::CheckReset() {
    const engine::DateTime now = engine::DateTime::UtcNow();
    // Never stored reads as now: no wipe before the first one is recorded.
    const engine::DateTime last = kit::PrefsManager::GetDateTime(kKeyLastWipe, now);
    const int lastDay = last.DayOfYear();
    const int nowDay = now.DayOfYear();
    CapLog(std::to_string(lastDay) + " != " + std::to_string(nowDay));
    // The test is for a difference, not for a larger number, because the day of the year falls
    // back at New Year: 365 stored and 1 now must still wipe.
    if (lastDay != nowDay) Wipe();
}

// The counters are deleted while the list of their names still exists; clearing the list first
// would leave them stored with nothing pointing to them. keysLoaded_ stays true, so the emptied
// cache is used as it is and the next Increment registers its key afresh.
void AdNetworksManagerCap::Wipe() {
    CapLog("Wipe");
    for (const std::string& key : KeysCache()) {
        // The list can hold an empty entry, which names no counter.
        if (!key.empty()) kit::PrefsManagerCached::DeleteKey(key);
    }
    _keysCache.clear();
    kit::PrefsManager::DeleteKey(KEY_KEYSCACHELIST);
    // Recording the moment of the wipe makes the following checks of the same day see equal day
    // numbers. Without it each check would wipe again.
    kit::PrefsManager::SetDateTime(kKeyLastWipe, engine::DateTime::UtcNow());
    kit::PrefsManager::Save();
}

// Deletes nothing itself. If today is day 100, the stored moment becomes day 99, and the next
// CheckReset sees 99 != 100 and wipes.
void AdNetworksManagerCap::ForceWipeOnNextCheck() {
    kit::PrefsManager::SetDateTime(kKeyLastWipe, engine::DateTime::UtcNow().AddDays(-1));
    kit::PrefsManager::Save();
}

// ---- lifecycle --------------------------------------------------------------------------

void AdNetworksManagerCap::_OnReload() {
    _CheckManagerToUse();
    if (engine::World::HasCurrent()) {
        if (auto* cap = engine::World::Current().FindObjectOfType<AdNetworksManagerCap>())
            cap->isMainAdsController = true;
    }
}

void AdNetworksManagerCap::Start() {
    Subscribe();
    // Catches a day change that happened while the app was not running.
    CheckReset();
}

void AdNetworksManagerCap::Update() {
    // Adds up frame times so that a session left open past midnight UTC is noticed within about
    // TIME_CHECK_RESET seconds, without reading the stored date every frame.
    timer += static_cast<float>(engine::Time::deltaTime());
    if (timer > TIME_CHECK_RESET) {
        timer = 0.0f;
        CheckReset();
    }
    if (engine::Input::GetKeyUp(engine::KeyCode::Space)) ForceWipeOnNextCheck();
}

void AdNetworksManagerCap::OnDestroySingleton() {
    // The SDK event links go first, so no ad event reaches this object while the base class tears
    // it down.
    links_.Clear();
    AdnetworksManagerExpansionBase::OnDestroySingleton();
}

void AdNetworksManagerCap::Subscribe() {
    using namespace sdk::mediation;
    // Builds one handler per ad type. The handler holds a reference that is tested on each event,
    // so an event arriving after this object is gone counts nothing. `what` is kept as a bare
    // pointer, so it must be a string literal or otherwise outlive the links.
    auto counter = [self = engine::MakeRef(this)](const char* what) {
        return [self, what](const std::string& id, const AdInfo&) {
            if (AdNetworksManagerCap* cap = self.get()) cap->Increment(id, what);
        };
    };
    // Banners are counted when they load, the two full-screen types when they are displayed.
    links_.Add(BannerEvents::OnAdLoaded(), counter("Banner "));
    links_.Add(InterstitialEvents::OnAdDisplayed(), counter("Inter "));
    links_.Add(RewardedEvents::OnAdDisplayed(), counter("Rewarded "));
}

// ---- capped operations ------------------------------------------------------------------

void AdNetworksManagerCap::ShowBanner(const std::string& identifier, const std::string& placement,
                                      bool isForced) {
    // Until the manager is ready the call repeats itself every kBannerRetrySeconds. The strings
    // are captured by value because the caller's references may be gone by then.
    if (!ManagerReady()) {
        kit::Flows::ActionDelayed(
            [self = engine::MakeRef(this), identifier, placement, isForced] {
                if (AdNetworksManagerCap* cap = self.get())
                    cap->ShowBanner(identifier, placement, isForced);
            },
            kBannerRetrySeconds);
        return;
    }
    const AdNetworks::BannerAdUnit* unit = ad()->GetBanner(identifier);
    const std::string id = unit != nullptr ? unit->identifier() : std::string();
    const int count = Count(id);
    const int cap = Cap(id);
    const std::string tag = AdNetworksHelper::Tag(id);
    // Only the fixed limit decides here. The remote cap acts on banners in Increment, which hides
    // the banner once its load count passes the cap.
    if (count >= kBannerLimit) {
        CapLog("Can't show banner " + tag + " cuz cap " + std::to_string(cap));
        return;
    }
    CapLog("Showing banner " + tag + " with counter " + std::to_string(count) +
           " ... cap: " + std::to_string(cap));
    ad()->ShowBanner(identifier, placement, isForced);
}

void AdNetworksManagerCap::ShowInterstitial(const std::string& identifier) {
    // The empty callback makes the other overload choose the real manager's version without one,
    // so both entries share a single cap check.
    ShowInterstitial(nullptr, identifier);
}

void AdNetworksManagerCap::ShowInterstitial(std::function<void()> onAdClosed,
                                            const std::string& identifier) {
    if (!ManagerReady()) return;
    // Comes before the count is read, so the first request of a new day is judged against a fresh
    // counter.
    CheckReset();
    const AdNetworks::InterstitialAdUnit* unit = ad()->GetInterstitial(identifier);
    if (unit == nullptr) return;
    const std::string& id = unit->identifier();
    const int count = Count(id);
    const int cap = Cap(id);
    const std::string tag = AdNetworksHelper::Tag(id);
    // With a cap of 3 the counts 0, 1 and 2 pass and 3 is refused. The counter is not raised here
    // but by the SDK's display event, so a show that never appears uses up nothing.
    if (count < cap) {
        CapLog("Showing inter " + tag + " with counter " + std::to_string(count) +
               " ... cap: " + std::to_string(cap));
        if (onAdClosed)
            ad()->ShowInterstitial(std::move(onAdClosed), identifier);
        else
            ad()->ShowInterstitial(identifier);
    } else {
        CapLog("Can't show inter " + tag + " cuz cap " + std::to_string(cap));
    }
}

void AdNetworksManagerCap::ShowRewardedVideo(std::function<void(bool)> onRewardVideoWatched,
                                             const std::string& identifier, bool isForced,
                                             const std::string& placement,
                                             std::function<void()> onShowingError) {
    (void)isForced;
    (void)placement;
    (void)onShowingError;
    // The callback gets false at once, so the caller is not left waiting for a reward.
    if (!ManagerReady()) {
        if (onRewardVideoWatched) onRewardVideoWatched(false);
        return;
    }
    CheckReset();
    const AdNetworks::RewardedAdUnit* unit = ad()->GetRewardedVideo(identifier);
    const std::string id = unit != nullptr ? unit->identifier() : std::string();
    const int count = Count(id);
    const int cap = Cap(id);
    const std::string tag = AdNetworksHelper::Tag(id);
    if (count < cap) {
        CapLog("Showing rewardedVideo " + tag + " with counter " + std::to_string(count) +
               " ... cap: " + std::to_string(cap));
        ad()->ShowRewardedVideo(std::move(onRewardVideoWatched), identifier, false, "", nullptr);
    } else {
        CapLog("Can't show rewarded " + tag + " cuz cap " + std::to_string(cap));
    }
}

bool AdNetworksManagerCap::IsInterstitialLoaded(const std::string& identifier) {
    CheckReset();
    const AdNetworks::InterstitialAdUnit* unit = ad()->GetInterstitial(identifier);
    const std::string id = unit != nullptr ? unit->identifier() : std::string();
    const int cap = Cap(id);
    // The cap is tested first; once it is reached the answer is false even if an ad is loaded.
    if (Count(id) < cap) return ad()->IsInterstitialLoaded(identifier);
    CapLog("Inter " + AdNetworksHelper::Tag(id) + " not loaded cuz cap " + std::to_string(cap));
    return false;
}

bool AdNetworksManagerCap::RewardedVideoLoaded(const std::string& name) {
    // Capturing `name` by reference works because RewardedBelowCap runs the query before it
    // returns and does not store it.
    return RewardedBelowCap(name, [this, &name] { return ad()->RewardedVideoLoaded(name); });
}

bool AdNetworksManagerCap::IsRewardedVideoReady(const std::string& name) {
    return RewardedBelowCap(name, [this, &name] { return ad()->IsRewardedVideoReady(name); });
}

// Shared gate of the two rewarded queries, which differ only in the question they put to the real
// manager. The query runs only for a known unit below its cap.
bool AdNetworksManagerCap::RewardedBelowCap(const std::string& name,
                                            const std::function<bool()>& query) {
    CheckReset();
    const AdNetworks::RewardedAdUnit* unit = ad()->GetRewardedVideo(name);
    if (unit == nullptr) {
        CapLog("CANT FOUND UNIT " + name);
        return false;
    }
    const std::string& id = unit->identifier();
    const int cap = Cap(id);
    if (Count(id) < cap) {
        const bool answer = query();
        CapLog(std::string("Rewarded is ") + (answer ? "True" : "False"));
        return answer;
    }
    CapLog("Rewarded " + AdNetworksHelper::Tag(id) + " not loaded cuz cap " + std::to_string(cap));
    return false;
}

}  // namespace ads
