#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "engine/ui/Label.h"

namespace game {

// A label that counts whole seconds up or down on game time, written as "mm:ss" (or "hh:mm"
// / "hh:mm:ss" with hours shown). Counting down, it calls onCountDownComplete one second
// after it showed 0. The game clock does not use it.
class TimerText : public engine::Behaviour {
  public:
    bool countUp = true;
    bool runOnStart = false;
    std::int32_t timeValue = 0;  // seconds
    bool showHour = false;
    bool showMinute = true;
    bool showSecond = true;
    std::function<void()> onCountDownComplete;  // may be empty
    bool isRunning = false;
    engine::Ref<engine::Label> textUI;  // the label on the same object, found at start

    // Starts ticking when above 0; at 0 (or below) completes at once. Running already: nothing.
    void Run();
    void Stop();
    // Negative values read as 0.
    void SetTime(std::int32_t seconds);
    // The sum is kept within 0 .. the largest int32.
    void AddTime(std::int32_t seconds);

    // The text for `seconds` with the given fields, taken as a time span's components
    // (hours 0-23: whole days are not shown).
    static std::string Format(std::int32_t seconds, bool showHour, bool showMinute,
                              bool showSecond);

  protected:
    void Start() override;
    void OnDisable() override;

  private:
    engine::Routine Tick();
    void WriteText();

    engine::RoutineHandle tick_;
};

}  // namespace game
