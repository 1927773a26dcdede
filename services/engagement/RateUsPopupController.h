#pragma once

#include <cstdint>
#include <string>

#include "engine/core/Event.h"
#include "engine/core/Routine.h"
#include "engine/platform/DateTime.h"
#include "kit/SingletonMono.h"

namespace services {

// Decides when to ask for the store's in-app review: after enough qualifying events (wins),
// a minimum time after start-up or the last prompt, for the remotely chosen share of
// players, and only once per install. The asking itself is InappReviewsController's.
class RateUsPopupController : public kit::SingletonMono<RateUsPopupController> {
  public:
    static constexpr const char* FB_USER_SHOW_PERCENTAGE = "rate_review_show_percentage";
    static constexpr const char* FB_SHOW_AFTER_EVENTS_COUNTED = "rate_review_matches_required";
    static constexpr const char* FB_SHOW_AFTER_TIME_SECONDS = "rate_review_delay";
    static constexpr const char* USER_RATEUS_POPUP_PERCENT_KEY = "RATE_US_PERCENT";
    static constexpr const char* KEY_EVENTS_COUNTER = "RateUsEventsCounter";
    static constexpr const char* KEY_ALREADY_RATED = "rateReview_alreadyRated";

    // Scene data, set before the object's first frame.
    std::int32_t _showAfterEventCounted = 0;  // also the remote default
    std::int32_t _secondsToNextShowing = 90;  // also the remote default
    bool _isSaveEventCountingBetweenSessions = false;
    bool _isTriggerOnStart = false;
    // A player without a stored percentage counts as 0 (never left out) instead of drawing one.
    bool _isDebug = true;
    bool _isLog = true;

    // Raised when the prompt is requested.
    engine::Event<> onDialogShow;

    // Counts an event if asked, then requests the prompt if every gate is open: at once, or
    // `delay` seconds of game time later. The win sequence calls it with (true, 0).
    static void ShowReviewCheck(bool isAddEvent, float delay);
    // Requests the prompt without the gates.
    void ShowReviewNow();

    std::int32_t EventsCounter() const;
    void SetEventsCounter(std::int32_t count);
    void AddEventCounter();

    // The remote values, with the registered defaults until the update.
    std::int32_t showAfterEventsCounted() const;
    std::int32_t showAfterSeconds() const;
    const engine::DateTime& nextTimeShow() const { return nextTimeShow_; }

  protected:
    void AwakeSingleton() override;
    void Start() override;

  private:
    void Check(bool isAddEvent, float delay);
    void OnFbaseUpdated();
    bool _isEnabledByExperiment();
    bool _isAllowedShowByTime() const;
    bool _isDialogReady();
    void Log(const std::string& msg) const;
    engine::Routine TriggerOnStart();
    engine::Routine ShowAfter(double delay);

    std::int32_t _eventsCounter = 0;
    engine::DateTime _timeStart;
    engine::DateTime nextTimeShow_;
    static inline bool _isTriggeredOnStart = false;
};

}  // namespace services
