#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/World.h"

namespace shell {

// Preference and time helpers of the shell. Keys are used as given, without a prefix.
class CUtils {
  public:
    // 1 or 0 under `key`; true only when the stored integer is exactly 1.
    static void SetBool(std::string_view key, bool value);
    static bool GetBool(std::string_view key, bool defaultValue);

    // The shortest text that parses back to exactly `target`.
    static std::string DoubleToString(double target);
    // Seconds since 1970-01-01 00:00:00 of the device's local clock time (not converted to
    // UTC), with fraction.
    static double GetCurrentTime();

    // Action times: seconds stored as text under action + "_time".
    static void SetActionTime(std::string_view action);
    static void SetActionTime(std::string_view action, double time);
    static double GetActionTime(std::string_view action);
    // The text under `key` as a number: empty text is 0; unparsable text is logged and gives
    // `defaultValue`.
    static double GetDouble(std::string_view key, double defaultValue);
    // Whether at least `time` whole seconds passed since the action's stored time. A
    // never-seen action is available when `availableFirstTime`; otherwise it is stamped
    // now and is not.
    static bool IsActionAvailable(std::string_view action, std::int64_t time,
                                  bool availableFirstTime = false);

    // Scenes by build index, set by the app at start.
    static void SetScenes(std::vector<engine::Scene> scenes);
    // The index of the loaded scene (matched by name), -1 when it is not in the list.
    static int ActiveSceneIndex();
    // With the fader: the registered fader transition; without (or when no fader is
    // registered): the scene loads at the end of this frame. An unknown index is logged.
    static void LoadScene(int sceneIndex, bool useScreenFader);
    static void ReloadScene(bool useScreenFader);
    // The screen fader registers its transition here while it lives (empty to clear).
    static void SetScreenFaderGoto(std::function<void(int)> gotoScene);

  private:
    static inline std::vector<engine::Scene> scenes_;
    static inline std::function<void(int)> faderGoto_;
};

}  // namespace shell
