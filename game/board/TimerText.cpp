/*
 * Keeps a count of whole seconds and writes it to a label, moved on by a coroutine that waits one
 * second between steps. Run sets isRunning and starts the routine; the loop tests that flag after
 * each wait, so clearing it ends the ticking. SetTime and AddTime change the count and the text
 * but leave the routine alone, so a running timer carries on from the new value.
 */
#include "game/board/TimerText.h"

#include <algorithm>
#include <cstdio>
#include <limits>

#include "engine/core/GameObject.h"
#include "engine/platform/Log.h"

namespace game {

namespace {
constexpr std::int64_t kMaxSeconds = std::numeric_limits<std::int32_t>::max();
}

std::string TimerText::Format(std::int32_t seconds, bool showHour, bool showMinute,
                              bool showSecond) {
    // Each field is a remainder, so larger units drop out: 90061 seconds is a day, an hour, a
    // minute and a second, and gives 1, 1 and 1.
    const std::int32_t value = std::max<std::int32_t>(seconds, 0);
    const int hours = value / 3600 % 24;
    const int minutes = value / 60 % 60;
    const int secs = value % 60;
    char buffer[32];
    if (showHour && showMinute) {
        if (showSecond) {
            std::snprintf(buffer, sizeof buffer, "%02d:%02d:%02d", hours, minutes, secs);
        } else {
            std::snprintf(buffer, sizeof buffer, "%02d:%02d", hours, minutes);
        }
    } else {
        // Without hours the minutes still wrap at 60: 3725 seconds reads "02:05".
        std::snprintf(buffer, sizeof buffer, "%02d:%02d", minutes, secs);
    }
    return buffer;
}

void TimerText::Start() {
    textUI = engine::MakeRef(GetComponent<engine::Label>());
    if (!textUI) engine::LogError("TimerText '" + name() + "': no Label on the object");
    WriteText();
    if (runOnStart) Run();
}

// Run returns early while the flag is set, so it has to be cleared here for the timer to start
// again later.
void TimerText::OnDisable() {
    isRunning = false;
}

void TimerText::WriteText() {
    if (engine::Label* label = textUI.get()) {
        label->SetText(Format(timeValue, showHour, showMinute, showSecond));
    }
}

void TimerText::Run() {
    if (isRunning) return;
    if (timeValue > 0) {
        isRunning = true;
        // A routine left from a Stop in the middle of a second must not tick alongside.
        StopRoutine(tick_);
        tick_ = StartRoutine(Tick());
        if (!tick_.valid()) isRunning = false;  // an inactive host starts nothing
        return;
    }
    if (onCountDownComplete) onCountDownComplete();
}

void TimerText::Stop() {
    isRunning = false;
    StopRoutine(tick_);
}

void TimerText::SetTime(std::int32_t seconds) {
    timeValue = std::max<std::int32_t>(seconds, 0);
    WriteText();
}

void TimerText::AddTime(std::int32_t seconds) {
    // A countdown pushed below 0 would never reach its end; clamp as SetTime does.
    const std::int64_t sum = static_cast<std::int64_t>(timeValue) + seconds;
    timeValue = static_cast<std::int32_t>(std::clamp<std::int64_t>(sum, 0, kMaxSeconds));
    WriteText();
}

// The starting value stays up for a full second before the first step. Counting down from 2 shows
// 2, 1 and 0 for a second each, and completes on the third wake.
engine::Routine TimerText::Tick() {
    if (!isRunning) co_return;
    WriteText();
    co_await engine::WaitSeconds{1.0};
    while (isRunning) {
        if (countUp) {
            if (timeValue < kMaxSeconds) ++timeValue;
        } else if (timeValue <= 0) {
            // Cleared before the call, so the callback may start the timer again.
            isRunning = false;
            if (onCountDownComplete) onCountDownComplete();
            co_return;
        } else {
            --timeValue;
        }
        WriteText();
        co_await engine::WaitSeconds{1.0};
    }
}

}  // namespace game
