/*
 * Runs a review prompt through a chain of gates. ShowReviewCheck and the optional start trigger
 * both end in Check, which counts the event, then tests the rated flag, the player's share, the
 * time and the event count before ShowReviewNow passes the request to InappReviewsController. The
 * time gate is one field, nextTimeShow_, set on waking, on start, when the remote values arrive
 * and at a prompt. The rated flag and the player's drawn percentage live in Prefs and outlast the
 * run; the event count does so only when the scene asks for it.
 */
#include "services/engagement/RateUsPopupController.h"

#include <random>
#include <string>

#include "engine/platform/Log.h"
#include "engine/platform/Prefs.h"
#include "services/consent_config/FirebaseRemoteConfigController.h"
#include "services/engagement/InappReviewsController.h"

namespace services {
namespace {

std::string Moment(const engine::DateTime& t) {
    return t.ToInvariantString();
}

constexpr double kStartTriggerSeconds = 2.0;
// A delay at or below this counts as none, so Check shows the prompt in the same call instead of
// starting a routine.
constexpr double kNoDelay = 0.0001;

}  // namespace

void RateUsPopupController::ShowReviewCheck(bool isAddEvent, float delay) {
    RateUsPopupController* self = instance();
    if (self == nullptr) {
        engine::Log("### [RateUsPopup]: no controller in this frame; the check is skipped");
        return;
    }
    self->Check(isAddEvent, delay);
}

void RateUsPopupController::Log(const std::string& msg) const {
    if (_isLog) engine::Log("### [RateUsPopup]: " + msg);
}

// Until Start reads the scene's values, a check made before the first frame finds the gate
// shut for the default delay rather than open since the epoch.
void RateUsPopupController::AwakeSingleton() {
    _timeStart = engine::DateTime::UtcNow();
    nextTimeShow_ = _timeStart.AddSeconds(_secondsToNextShowing);
}

void RateUsPopupController::Start() {
    _timeStart = engine::DateTime::UtcNow();
    Log(" Set Fbase Dafaults...");
    if (FirebaseRemoteConfigController* remote = FirebaseRemoteConfigController::instance()) {
        // Registered before showAfterSeconds reads them below, so the scene's own numbers serve
        // until the remote ones come. A percentage of 100 lets through every draw from 1 to 99.
        remote->AddDefault(FB_USER_SHOW_PERCENTAGE, "100");
        remote->AddDefault(FB_SHOW_AFTER_EVENTS_COUNTED, std::to_string(_showAfterEventCounted));
        remote->AddDefault(FB_SHOW_AFTER_TIME_SECONDS, std::to_string(_secondsToNextShowing));
    }
    nextTimeShow_ = engine::DateTime::UtcNow().AddSeconds(showAfterSeconds());
    Log("Next show allowed at: " + Moment(nextTimeShow_));
    // Runs once, after the update; at once when the values are in already.
    if (FirebaseRemoteConfigController* remote = FirebaseRemoteConfigController::instance()) {
        remote->ExecuteWhenInited([self = engine::MakeRef(this)] {
            if (RateUsPopupController* controller = self.get()) controller->OnFbaseUpdated();
        });
    }
    _timeStart = engine::DateTime::UtcNow();
    // The flag is static, so the trigger fires once per run of the program, even if the controller
    // is created again.
    if (_isTriggerOnStart && !_isTriggeredOnStart) {
        _isTriggeredOnStart = true;
        StartRoutine(TriggerOnStart());
    }
}

engine::Routine RateUsPopupController::TriggerOnStart() {
    Log("Trigger OnStart after 3s...");
    co_await engine::WaitRealSeconds{kStartTriggerSeconds};
    Log("Trigger OnStart now.");
    Check(true, 0.0f);
}

void RateUsPopupController::OnFbaseUpdated() {
    Log("OnFbaseUpdated");
    const std::int32_t delay = showAfterSeconds();
    // Counted from _timeStart, not from now, so a slow fetch does not lengthen the wait: with a
    // delay of 90 and values arriving after 20 seconds, the gate opens 70 seconds later.
    nextTimeShow_ = _timeStart.AddSeconds(delay);
    Log("Set NextTimeShow " + Moment(nextTimeShow_) + " |  delay " + std::to_string(delay));
}

std::int32_t RateUsPopupController::showAfterEventsCounted() const {
    FirebaseRemoteConfigController* remote = FirebaseRemoteConfigController::instance();
    // With no remote controller the threshold is 0, so a count of 0 already meets it.
    return remote != nullptr ? remote->GetValue<std::int32_t>(FB_SHOW_AFTER_EVENTS_COUNTED, 0) : 0;
}

std::int32_t RateUsPopupController::showAfterSeconds() const {
    FirebaseRemoteConfigController* remote = FirebaseRemoteConfigController::instance();
    return remote != nullptr ? remote->GetValue<std::int32_t>(FB_SHOW_AFTER_TIME_SECONDS, 0) : 0;
}

std::int32_t RateUsPopupController::EventsCounter() const {
    return _isSaveEventCountingBetweenSessions ? engine::Prefs::GetInt(KEY_EVENTS_COUNTER, 0)
                                               : _eventsCounter;
}

void RateUsPopupController::SetEventsCounter(std::int32_t count) {
    if (_isSaveEventCountingBetweenSessions) {
        engine::Prefs::SetInt(KEY_EVENTS_COUNTER, count);
    } else {
        _eventsCounter = count;
    }
    Log("Set " + std::to_string(count) + " events");
}

void RateUsPopupController::AddEventCounter() {
    const std::int32_t count = EventsCounter();
    // A stored count at the top of its range stays there rather than wrapping negative.
    const std::int32_t next = count < INT32_MAX ? count + 1 : count;
    if (_isSaveEventCountingBetweenSessions) {
        engine::Prefs::SetInt(KEY_EVENTS_COUNTER, next);
    } else {
        _eventsCounter = next;
    }
    Log("counted " + std::to_string(next) + " events");
}

// The player's number is drawn once and kept in Prefs, so the same player stays in or out while
// the remote percentage is unchanged. With 30 configured, a stored 30 passes and 31 does not; at 0
// no drawn number passes.
bool RateUsPopupController::_isEnabledByExperiment() {
    FirebaseRemoteConfigController* remote = FirebaseRemoteConfigController::instance();
    const std::int32_t p =
        remote != nullptr ? remote->GetValue<std::int32_t>(FB_USER_SHOW_PERCENTAGE, 0) : 0;
    Log("firebase percent is " + std::to_string(p));
    std::int32_t mine = 0;
    if (engine::Prefs::HasKey(USER_RATEUS_POPUP_PERCENT_KEY)) {
        mine = engine::Prefs::GetInt(USER_RATEUS_POPUP_PERCENT_KEY, 0);
    } else if (!_isDebug) {
        static std::mt19937 random{std::random_device{}()};
        mine = std::uniform_int_distribution<std::int32_t>(1, 99)(random);
        engine::Prefs::SetInt(USER_RATEUS_POPUP_PERCENT_KEY, mine);
        Log("User RateUs percent is " + std::to_string(mine));
    }
    return p >= mine;
}

bool RateUsPopupController::_isAllowedShowByTime() const {
    return engine::DateTime::UtcNow() > nextTimeShow_;
}

bool RateUsPopupController::_isDialogReady() {
    const bool byTime = _isAllowedShowByTime();
    const std::int32_t count = EventsCounter();
    const std::int32_t required = showAfterEventsCounted();
    if (byTime && count >= required) {
        Log("Dialog ready! (" + std::to_string(count) + "/" + std::to_string(required));
        return true;
    }
    Log(std::string("Dialog not ready. Time: ") + engine::log::TrueFalse(byTime) +
        " (now: " + Moment(engine::DateTime::UtcNow()) + " next show: " + Moment(nextTimeShow_) +
        "delay " + std::to_string(showAfterSeconds()) + "  events: " + std::to_string(count) + "/" +
        std::to_string(_showAfterEventCounted));
    return false;
}

void RateUsPopupController::Check(bool isAddEvent, float delay) {
    // Counting comes first, so the event is kept even when a gate below stops the prompt, and it
    // can itself reach the threshold: with 3 required and 2 counted so far, this check meets the
    // count.
    if (isAddEvent) AddEventCounter();
    if (engine::Prefs::GetInt(KEY_ALREADY_RATED, 0) == 1) {
        Log("Already rated");
        return;
    }
    // Both are evaluated before the test, so the log shows each result, and the player's number is
    // drawn even while the dialog is not ready.
    const bool enabled = _isEnabledByExperiment();
    const bool ready = _isDialogReady();
    Log(std::string(engine::log::TrueFalse(enabled)) + " " + engine::log::TrueFalse(ready));
    if (!enabled || !ready) return;
    if (delay <= kNoDelay) {
        ShowReviewNow();
    } else {
        StartRoutine(ShowAfter(delay));
    }
}

engine::Routine RateUsPopupController::ShowAfter(double delay) {
    co_await engine::WaitSeconds{delay};
    ShowReviewNow();
}

void RateUsPopupController::ShowReviewNow() {
    onDialogShow.Raise();
    nextTimeShow_ = engine::DateTime::UtcNow().AddSeconds(showAfterSeconds());
    // Set on the request, whatever the player then does, so Check stops at this flag in later runs
    // too. A direct call to ShowReviewNow does not look at it.
    engine::Prefs::SetInt(KEY_ALREADY_RATED, 1);
    Log("Show Review");
    InappReviewsController::Show();
}

}  // namespace services
