/*
 * Shows one month of daily puzzles as a calendar and starts or resumes today's. Open fixes today_
 * and the month shown, StepMonth moves that month within the allowed span, and both end in
 * Refresh, which maps the fixed row of slots to dates and then colours them through PaintDays.
 * Days are handled as running day numbers and months as running month indexes, so comparing and
 * stepping need no calendar rules here.
 */
#include "game/screens/DailyScreen.h"

#include <algorithm>
#include <set>

#include "engine/input/Input.h"
#include "engine/platform/Log.h"
#include "game/board/Calendar.h"
#include "game/board/DailyPuzzle.h"
#include "game/board/GameFlow.h"
#include "game/board/GameKind.h"
#include "game/board/SharedPuzzles.h"
#include "game/board/SudokuManager.h"
#include "game/screens/MainMenu.h"
#include "game/screens/SharedPuzzleControls.h"
#include "game/screens/ShownRefs.h"
#include "game/screens/ThemeManager.h"
#include "game/screens/ThemePainter.h"
#include "shell/DialogController.h"
#include "shell/Toast.h"

namespace game {
namespace {

// Months counted from year 0, so a step of months is plain arithmetic.
int MonthIndex(int year, int month) {
    // March 2024 gives 2024 * 12 + 2 = 24290; StepMonth turns it back with 24290 / 12 = 2024 and
    // 24290 % 12 + 1 = 3.
    return year * 12 + (month - 1);
}

}  // namespace

// The back key closes the view unless a dialog over it takes the press.
void DailyScreen::Update() {
    if (!isOpen() || !engine::Input::backPressed()) return;
    const shell::DialogController* dialogs = shell::DialogController::instance();
    if (dialogs != nullptr && dialogs->IsDialogShowing()) return;
    engine::Input::UseBack();
    Close();
}

// The object's active flag is the open state itself, so no second flag has to be kept in step with
// it.
bool DailyScreen::isOpen() const {
    return gameObject().activeSelf();
}

void DailyScreen::Open() {
    // Taken once per opening: a view left open past midnight goes on showing, and playing, the day
    // it was opened on.
    today_ = DailyToday();
    const CalendarDate date = DateOf(today_);
    year_ = date.year;
    month_ = date.month;
    // Today's line stays while months are stepped through: the pool is read once an opening.
    std::string today = "Today, " + MonthName(date.month) + " " + std::to_string(date.day);
    // When the puzzle can't be loaded the line keeps just the date, and the view still opens.
    if (engine::Result<DailyPuzzle> puzzle = LoadDailyPuzzle(today_)) {
        today += ": " + GameManager::GameModeName(puzzle->difficulty);
    }
    SetText(todayLabel, today);
    gameObject().SetActive(true);
    Refresh();
}

void DailyScreen::Close() {
    gameObject().SetActive(false);
}

void DailyScreen::StepMonth(int months) {
    const MonthSpan span = Span(DailyRecord::SolvedDays());
    // A step past either end stops at the end month.
    const int index = std::clamp(MonthIndex(year_, month_) + months, span.first, span.last);
    year_ = index / 12;
    month_ = index % 12 + 1;
    Refresh();
}

// From the daily's first month (or the first solved one) to today's.
DailyScreen::MonthSpan DailyScreen::Span(const std::set<int>& solved) const {
    // The set is ordered, so its first element is the earliest solved day. With nothing solved
    // today_ takes its place, which keeps the first month from falling after today's even when
    // today is before kDailyFirstDay.
    const CalendarDate first =
        DateOf(std::min(DayNumber(kDailyFirstDay), solved.empty() ? today_ : *solved.begin()));
    const CalendarDate last = DateOf(today_);
    return {MonthIndex(first.year, first.month), MonthIndex(last.year, last.month)};
}

// An unfinished daily of another day doesn't count, so Play then starts today's puzzle instead of
// resuming the old one.
bool DailyScreen::TodayInProgress() const {
    const GameFlow* flow = GameFlow::Current();
    const SudokuManager* board = SudokuManager::intance;
    if (flow == nullptr || board == nullptr || !board->HasGameToContinue()) return false;
    return UnderWay(flow->phase()) && CurrentGame::Kind() == GameKind::Daily &&
           CurrentGame::DailyDay() == today_;
}

void DailyScreen::Play() {
    SudokuManager* board = SudokuManager::intance;
    if (board == nullptr) return;
    if (TodayInProgress()) {
        Close();
        if (MainMenu* menu = MainMenu::intance) {
            menu->canCloseNewMenu = true;
            menu->CloseNewMenu();  // and the game goes on
        }
        return;
    }
    // The view closes only once the game has started; on failure it stays open under the toast,
    // and the reason goes to the log.
    if (engine::Status started = StartDailyGame(*board, today_); !started) {
        engine::LogError("the daily puzzle of " + DayText(today_) +
                         " cannot be played: " + started.error());
        shell::Toast::ShowMessage(kUnavailableToast, SharedPuzzleControls::kToastSeconds);
        return;
    }
    Close();
    ShowNewPuzzle();
}

void DailyScreen::Refresh() {
    const std::set<int> solved = DailyRecord::SolvedDays();
    SetText(monthLabel, MonthName(month_) + " " + std::to_string(year_));
    const MonthSpan span = Span(solved);
    // The arrows disappear at the same limits StepMonth clamps to.
    SetShown(previousMonth, MonthIndex(year_, month_) > span.first);
    SetShown(nextMonth, MonthIndex(year_, month_) < span.last);

    const int firstDay = DayNumber({year_, month_, 1});
    const int offset = Weekday(firstDay);
    const int days = DaysInMonth(year_, month_);
    for (int k = 0; k < static_cast<int>(slots.size()); ++k) {
        const DaySlot& slot = slots[k];
        engine::GameObject* object = slot.object.get();
        if (object == nullptr) continue;
        // The offset is the number of slots before the 1st. With offset 3 and 30 days, slot 3 is
        // date 1, slot 32 is date 30, and slots 0 to 2 and 33 onwards are blank.
        const int date = k - offset + 1;
        if (date < 1 || date > days) {
            // Slots are reused from month to month, so a blank is renamed too; otherwise it would
            // keep the day name it had in the month shown before.
            object->SetName("DailyBlank");
            SetShown(slot.object, false);
            continue;
        }
        const int day = firstDay + date - 1;
        object->SetName("DailyDay" + std::to_string(date));
        SetShown(slot.object, true);
        SetText(slot.number, std::to_string(date));
        if (engine::GameObject* mark = slot.solved.get()) {
            mark->SetName("DailySolved" + std::to_string(date));
        }
        SetShown(slot.solved, solved.contains(day));
        SetShown(slot.today, day == today_);
    }

    SetText(streakLabel, std::to_string(CurrentStreak(solved, today_)));
    SetText(bestStreakLabel, std::to_string(BestStreak(solved)));
    SetText(solvedLabel, std::to_string(solved.size()));
    // A game under way is tested before a solved day, so replaying today's solved puzzle offers to
    // continue it.
    SetText(playLabel, TodayInProgress()         ? kContinueText
                       : solved.contains(today_) ? kReplayText
                                                 : kPlayText);
    PaintDays(ThemeManager::Current(), solved);
}

// Needs just the colours redone: texts and visibility don't depend on the theme.
void DailyScreen::Paint(const Theme& theme) {
    PaintDays(theme, DailyRecord::SolvedDays());
}

// A solved day's number stands on its disc, today's in the accent, days still to come muted.
void DailyScreen::PaintDays(const Theme& theme, const std::set<int>& solved) {
    const int firstDay = DayNumber({year_, month_, 1});
    const int offset = Weekday(firstDay);
    for (int k = 0; k < static_cast<int>(slots.size()); ++k) {
        engine::Label* number = slots[k].number.get();
        if (number == nullptr) continue;
        // The same day Refresh gives the slot. Blanks aren't skipped: they work out to days of the
        // neighbouring months, in slots Refresh has hidden.
        const int day = firstDay + k - offset;
        // Solved is tested first, so today's number changes from the accent to the disc's text
        // colour once its puzzle is solved.
        const ThemeRole role = solved.contains(day) ? ThemeRole::AccentText
                               : day == today_      ? ThemeRole::Accent
                               : day > today_       ? ThemeRole::Muted
                                                    : ThemeRole::CardText;
        number->SetColor(ColourOf(theme, role));
        // Set both ways, because a slot that was bold in one month may hold a plain day in the
        // next.
        number->SetBold(day == today_ || solved.contains(day));
    }
}

}  // namespace game
