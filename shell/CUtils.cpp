/*
 * Keeps flags and timestamps in the preference store and loads scenes by their place in a list.
 * Times travel as text: DoubleToString writes them and GetDouble parses them back without loss,
 * and IsActionAvailable builds its waiting time on that pair. The scene calls share two statics,
 * the scene list and an optional fader callback; SetScenes has to run first, since with an empty
 * list LoadScene logs every index as unknown and returns.
 */
#include "shell/CUtils.h"

#include <charconv>
#include <cmath>

#include "engine/platform/DateTime.h"
#include "engine/platform/Log.h"
#include "engine/platform/Prefs.h"

namespace shell {

namespace {

std::string TimeKey(std::string_view action) {
    return std::string(action) + "_time";
}

std::string_view Trim(std::string_view text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos) return {};
    const auto last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

}  // namespace

void CUtils::SetBool(std::string_view key, bool value) {
    engine::Prefs::SetInt(key, value ? 1 : 0);
}

bool CUtils::GetBool(std::string_view key, bool defaultValue) {
    return engine::Prefs::GetInt(key, defaultValue ? 1 : 0) == 1;
}

std::string CUtils::DoubleToString(double target) {
    char buffer[64];
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, target);
    if (ec != std::errc{}) return "0";  // cannot happen with 64 characters
    return std::string(buffer, end);
}

double CUtils::GetCurrentTime() {
    const engine::DateTime now = engine::DateTime::Now();
    return static_cast<double>(now.ticks - engine::DateTime::kUnixEpochTicks) /
           static_cast<double>(engine::DateTime::kTicksPerSecond);
}

void CUtils::SetActionTime(std::string_view action) {
    SetActionTime(action, GetCurrentTime());
}

void CUtils::SetActionTime(std::string_view action, double time) {
    engine::Prefs::SetString(TimeKey(action), DoubleToString(time));
}

double CUtils::GetActionTime(std::string_view action) {
    // A missing or unreadable stamp counts as 0, that is 1970, so IsActionAvailable sees decades
    // of elapsed time and an ordinary wait is over.
    return GetDouble(TimeKey(action), 0.0);
}

double CUtils::GetDouble(std::string_view key, double defaultValue) {
    const std::string stored = engine::Prefs::GetString(key, DoubleToString(defaultValue));
    const std::string_view text = Trim(stored);
    if (text.empty()) return 0.0;
    double value = 0.0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The number must fill the whole trimmed text: " 12.5 " gives 12.5, while "12abc" stops early
    // and "1e999" is out of range, so both give the default.
    if (ec != std::errc{} || end != text.data() + text.size()) {
        engine::LogError("CUtils: the value under '" + std::string(key) + "' is not a number ('" +
                         stored + "'); using " + DoubleToString(defaultValue));
        return defaultValue;
    }
    return value;
}

bool CUtils::IsActionAvailable(std::string_view action, std::int64_t time,
                               bool availableFirstTime) {
    if (engine::Prefs::HasKey(TimeKey(action))) {
        const double elapsed = GetCurrentTime() - GetActionTime(action);
        // Fractions are cut off before comparing: with a wait of 60, 59.9 seconds becomes 59 and
        // is too early, 60.2 becomes 60 and passes. A stamp ahead of the clock gives a negative
        // value.
        const double whole = std::trunc(elapsed);
        if (std::isnan(whole)) return false;  // a stored "nan" never compares
        return whole >= static_cast<double>(time);
    }
    if (availableFirstTime) return true;
    // The first question starts the wait. A true answer leaves the stamp alone, so the caller must
    // call SetActionTime to begin the next wait.
    SetActionTime(action);
    return false;
}

void CUtils::SetScenes(std::vector<engine::Scene> scenes) {
    scenes_ = std::move(scenes);
}

int CUtils::ActiveSceneIndex() {
    if (!engine::World::HasCurrent()) return -1;
    const std::string& name = engine::World::Current().sceneName();
    for (std::size_t i = 0; i < scenes_.size(); ++i) {
        if (scenes_[i].name == name) return static_cast<int>(i);
    }
    return -1;
}

void CUtils::LoadScene(int sceneIndex, bool useScreenFader) {
    // Checked before the fader is asked, so the registered callback only receives indices inside
    // the list.
    if (sceneIndex < 0 || static_cast<std::size_t>(sceneIndex) >= scenes_.size()) {
        engine::LogError("CUtils: no scene with index " + std::to_string(sceneIndex) + " (" +
                         std::to_string(scenes_.size()) + " known); nothing is loaded");
        return;
    }
    if (useScreenFader && faderGoto_) {
        faderGoto_(sceneIndex);
        return;
    }
    if (!engine::World::HasCurrent()) return;
    engine::World::Current().LoadScene(scenes_[static_cast<std::size_t>(sceneIndex)]);
}

void CUtils::ReloadScene(bool useScreenFader) {
    const int index = ActiveSceneIndex();
    if (index < 0 && engine::World::HasCurrent() && !useScreenFader) {
        // A scene outside the list can still be reloaded as itself.
        engine::World::Current().ReloadScene();
        return;
    }
    // With the fader, a scene outside the list arrives here as -1, which LoadScene logs without
    // loading anything.
    LoadScene(index, useScreenFader);
}

void CUtils::SetScreenFaderGoto(std::function<void(int)> gotoScene) {
    faderGoto_ = std::move(gotoScene);
}

}  // namespace shell
