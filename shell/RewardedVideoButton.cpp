/*
 * Carries a rewarded video from click to payout in a way that survives the process being killed. A
 * click notes the kind on screen in g_shownReward and hands the ad manager a callback. The ad
 * unit's reward event then stores a one-line record in the preferences, and the callback later
 * clears that record and pays through PayOut. If the callback never runs, the record stays, and
 * PayPendingReward pays it at the next start. The kind must be noted before the video is shown,
 * because the reward event carries none.
 */
#include "shell/RewardedVideoButton.h"

#include <charconv>
#include <optional>
#include <string>
#include <utility>

#include "ads/AdNetworksManager.h"
#include "ads/RewardedAdUnit.h"
#include "engine/platform/Log.h"
#include "engine/platform/Prefs.h"
#include "shell/CUtils.h"
#include "shell/GameConfig.h"
#include "shell/Timer.h"
#include "shell/Toast.h"

namespace shell {
namespace {

// GameConfig's own default, for a scene without a configuration object.
constexpr int kFallbackAmount = 1;

// Zero and above pass through unchanged. A negative setting such as -5 becomes 0, so a payout can
// never take hints away.
int RewardedHintAmount() {
    const GameConfig* config = GameConfig::instance();
    if (config == nullptr) {
        engine::LogError("RewardedVideoButton: no GameConfig in the scene; paying " +
                         std::to_string(kFallbackAmount) + " hint");
        return kFallbackAmount;
    }
    if (config->rewardedVideoAmount < 0) {
        engine::LogError("RewardedVideoButton: rewardedVideoAmount " +
                         std::to_string(config->rewardedVideoAmount) +
                         " is negative; paying nothing");
        return 0;
    }
    return config->rewardedVideoAmount;
}

// The kind of the video on screen: its reward event knows no kind.
RewardedVideoType g_shownReward = RewardedVideoType::NONE;

// The stored record in memory. The count has meaning only for HINT; a MISTAKE carries 0.
struct Pending {
    RewardedVideoType reward = RewardedVideoType::NONE;
    int hints = 0;
};

// Upper bound that Decode puts on a stored count: "hint 1000" is read, "hint 1001" is refused.
constexpr int kMaxPendingHints = 1000;

// Writes the text that Decode reads back. Every kind other than HINT comes out as "mistake", so
// the caller must filter out NONE first, as RecordReward does.
std::string Encode(const Pending& pending) {
    return pending.reward == RewardedVideoType::HINT ? "hint " + std::to_string(pending.hints)
                                                     : std::string("mistake");
}

// Strict: anything but "hint N" (0..1000) or "mistake" is no reward at all.
std::optional<Pending> Decode(const std::string& text) {
    if (text == "mistake") return Pending{RewardedVideoType::MISTAKE, 0};
    constexpr std::string_view kHint = "hint ";
    if (!text.starts_with(kHint)) return std::nullopt;
    // from_chars leaves its target alone when it fails, so -1 stays for input without digits and
    // is refused below.
    int hints = -1;
    const char* first = text.data() + kHint.size();
    const char* last = text.data() + text.size();
    const auto [end, ec] = std::from_chars(first, last, hints);
    // The number must fill the rest of the text. "hint 5x" stops at the x and fails on end !=
    // last, "hint -3" parses but is negative, and "hint " has nothing to parse.
    if (ec != std::errc() || end != last || first == last || hints < 0 ||
        hints > kMaxPendingHints) {
        return std::nullopt;
    }
    return Pending{RewardedVideoType::HINT, hints};
}

// Runs inside the reward event, ahead of the payout. The hint amount is fixed here: with 3
// configured, "hint 3" is stored. There is one key, so a later reward overwrites an earlier
// record.
void RecordReward() {
    const RewardedVideoType reward = g_shownReward;
    if (reward != RewardedVideoType::HINT && reward != RewardedVideoType::MISTAKE) return;
    const Pending pending{reward, reward == RewardedVideoType::HINT ? RewardedHintAmount() : 0};
    engine::Prefs::SetString(RewardedVideoButton::kPendingKey, Encode(pending));
    engine::Prefs::Flush();  // committed now, not with the frame: a kill may come first
    engine::Log("RewardedVideoButton: reward stored until paid (" + Encode(pending) + ")");
}

// One handler for the process, added with the first button rather than the first video, so
// the count of live handlers does not step up in the middle of play.
void SubscribeToRewards() {
    // A local static is initialised once, so later calls cost nothing and the handler is not added
    // twice, which makes repeated calls from OnEnable and Expect harmless.
    static const bool subscribed = [] {
        ads::AdNetworks::RewardedAdUnit::RewardReceived().Add([] { RecordReward(); });
        return true;
    }();
    (void)subscribed;
}

}  // namespace

void RewardedVideoButton::Expect(RewardedVideoType reward) {
    SubscribeToRewards();
    g_shownReward = reward;
}

void RewardedVideoButton::PayPendingReward(const RewardPayer& pay) {
    const std::string text = engine::Prefs::GetString(kPendingKey, "");
    if (text.empty()) return;
    const std::optional<Pending> pending = Decode(text);
    // Opened before the first write and alive until the function returns, so the clearing and any
    // preference writes of the payer belong to one batch on every path.
    engine::Prefs::Batch batch;
    // Cleared before decoding is judged, so an unreadable record is reported once instead of at
    // every start.
    engine::Prefs::SetString(kPendingKey, "");
    if (!pending) {
        engine::LogError("RewardedVideoButton: the unpaid reward '" + text +
                         "' is not one; dropped");
        return;
    }
    engine::Log("RewardedVideoButton: paying the reward the last run received but did not pay (" +
                text + ")");
    // An empty std::function throws when called, so it is tested first.
    if (!pay || !pay(pending->reward, pending->hints)) {
        engine::LogError("RewardedVideoButton: the unpaid reward '" + text +
                         "' has nothing to pay into; dropped");
    }
}

void RewardedVideoButton::OnEnable() {
    SubscribeToRewards();
    Timer::Schedule(this, 0.1, [] {});
}

void RewardedVideoButton::OnClick() {
    ads::IAdnetworksManager* manager = ads::AdNetworksManager::Current();
    if (manager == nullptr || !manager->RewardedVideoLoaded("")) {
        engine::Log("###DONTSHOW video");
        Toast::ShowMessage(kNotAvailable, kShortToastSeconds);
        return;
    }
    engine::Log("###SHOW video");
    // Has to come before the show call: a reward event that finds NONE stores nothing.
    Expect(currentButtonReward);
    // The kind and payer are captured by value and PayOut is static, so the callback holds no
    // pointer to this button.
    manager->ShowRewardedVideo([reward = currentButtonReward, pay = payReward](
                                   bool isRewarded) { PayOut(reward, pay, isRewarded); },
                               "", false, "", nullptr);
}

void RewardedVideoButton::HandleRewardBasedVideoRewarded(bool isRewarded) {
    PayOut(currentButtonReward, payReward, isRewarded);
}

void RewardedVideoButton::PayOut(RewardedVideoType reward, const RewardPayer& pay,
                                 bool isRewarded) {
    // Reset on every path, including an unfinished video, so a stray reward event after the close
    // records nothing.
    g_shownReward = RewardedVideoType::NONE;
    if (!isRewarded) {
        Toast::ShowMessage(kWatchFully, kShortToastSeconds);
        return;
    }
    if (reward != RewardedVideoType::HINT && reward != RewardedVideoType::MISTAKE) return;
    const bool hint = reward == RewardedVideoType::HINT;
    if (!pay) {
        engine::LogError(std::string("RewardedVideoButton: no payer was set for a ") +
                         (hint ? "HINT" : "MISTAKE") + " button; the watched video pays nothing");
        return;
    }
    // The amount recorded at the reward event, so a payout here and one at the next start
    // cannot differ; the payout and the clearing of the record commit together.
    const std::optional<Pending> pending = Decode(engine::Prefs::GetString(kPendingKey, ""));
    // A readable record wins over the configuration: with "hint 3" stored and 5 configured by now,
    // 3 are paid. The configured amount serves only when no record can be read.
    const int amount = !hint ? 0 : pending ? pending->hints : RewardedHintAmount();
    bool paid = false;
    {
        // The inner block ends the batch before the toast appears, so the message follows the
        // committed payout.
        engine::Prefs::Batch batch;
        engine::Prefs::SetString(kPendingKey, "");
        paid = pay(reward, amount);
    }
    if (!paid) return;  // the payer said why
    Toast::ShowMessage(
        hint ? "You've received " + std::to_string(amount) + " hints" : std::string(kMistakeGiven),
        kRewardToastSeconds);
    CUtils::SetActionTime(ACTION_NAME);
}

}  // namespace shell
