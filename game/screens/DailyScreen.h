#pragma once

#include <array>
#include <set>

#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/ui/Label.h"
#include "game/board/Theme.h"

namespace game {

// The daily puzzle's month view: the days of a month with the solved ones marked and today
// ringed, the streaks, and the button that plays (or continues) today's puzzle. It covers the
// board while it is open; the back key closes it.
class DailyScreen : public engine::Behaviour {
  public:
    static constexpr const char* kUnavailableToast = "Today's puzzle could not be loaded";
    static constexpr const char* kPlayText = "Play today's puzzle";
    static constexpr const char* kContinueText = "Continue today's puzzle";
    static constexpr const char* kReplayText = "Play today's puzzle again";
    static constexpr int kWeeks = 6;

    // --- scene wiring -----------------------------------------------------------------------
    // One slot of the month's grid, Monday first. A slot showing a day is named DailyDay<N>
    // and its solved mark DailySolved<N>; a slot before the first or after the last day is
    // hidden.
    struct DaySlot {
        engine::Ref<engine::GameObject> object;
        engine::Ref<engine::Label> number;
        engine::Ref<engine::GameObject> solved;  // the filled disc of a solved day
        engine::Ref<engine::GameObject> today;   // the ring around today
    };
    std::array<DaySlot, kWeeks * 7> slots;
    engine::Ref<engine::Label> monthLabel;
    engine::Ref<engine::GameObject> previousMonth, nextMonth;
    engine::Ref<engine::Label> streakLabel, bestStreakLabel, solvedLabel;
    engine::Ref<engine::Label> todayLabel;  // today's date and difficulty
    engine::Ref<engine::Label> playLabel;

    // Opens on today's month, as the record and the clock stand now.
    void Open();
    void Close();
    bool isOpen() const;
    // Shows another month: back to the daily's first month (or the first solved one), on to
    // today's.
    void StepMonth(int months);
    // Plays today's puzzle: continues it when it is the game in progress, else starts it.
    void Play();
    // Recolours the days for `theme` (the scene calls it at every theme change).
    void Paint(const Theme& theme);

    int shownYear() const { return year_; }
    int shownMonth() const { return month_; }

  protected:
    void Update() override;

  private:
    // The months the view can show, as months counted from year 0.
    struct MonthSpan {
        int first = 0;
        int last = 0;
    };
    MonthSpan Span(const std::set<int>& solved) const;
    void Refresh();
    void PaintDays(const Theme& theme, const std::set<int>& solved);
    bool TodayInProgress() const;

    int today_ = 0;
    int year_ = 1970;
    int month_ = 1;
};

}  // namespace game
