/*
 * Holds the arithmetic of the statistics: how a start, a win and a loss change a record, how the
 * record is written to and read from JSON, and how its counts become figures and then texts. The
 * field `open` links the events: CountStart sets it, CountWin clears it when the modes match, and
 * the next CountStart turns one still set into a loss. Counts stop at the int's top instead of
 * wrapping, and a damaged record throws before anything is handed over.
 */
#include "game/board/StatsRecord.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "engine/platform/Json.h"
#include "engine/platform/Log.h"

namespace game {
namespace {

constexpr int kIntTop = std::numeric_limits<int>::max();

// The difficulty names as the store spells them.
std::string ModeKey(int mode) {
    return GameManager::GameModeName(static_cast<GameManager::GameModeType>(mode));
}

// One body serves both JSON kinds. An ordered_json keeps the keys in the order assigned here,
// while a plain json sorts them.
template <class Json>
void Write(Json& j, const StatsRecord& record) {
    j = Json::object();
    j["open"] = record.open;
    j["reset"] = record.reset;
    for (int mode = 0; mode < GameManager::kGameModeCount; ++mode) {
        const DifficultyStats& s = record.modes[mode];
        Json& d = j[ModeKey(mode)];
        d["started"] = s.started;
        d["won"] = s.won;
        d["winSeconds"] = s.winSeconds;
        d["streak"] = s.streak;
        d["bestStreak"] = s.bestStreak;
        d["bestSeconds"] = s.bestSeconds;
    }
}

// A present field read strictly and checked against its lowest value; an absent one keeps
// the default.
template <class T>
void ReadOptional(const nlohmann::json& j, const char* key, T& field, int lowest) {
    auto it = j.find(key);
    if (it == j.end()) return;
    T value;
    try {
        value = engine::json::StrictGet<T>(*it);
    } catch (const engine::json::FieldError& e) {
        // Within passes the key along with the error; from_json does the same with the
        // difficulty's key for the fields nested under it.
        throw e.Within(key);
    }
    // Only whole numbers have a lowest value; for the flag `reset` the argument `lowest` is
    // ignored.
    if constexpr (std::is_same_v<T, int>) {
        if (value < lowest) {
            throw engine::json::FieldError("/" + std::string(key),
                                           "below " + std::to_string(lowest));
        }
    }
    field = value;
}

int SaturatingAdd(int a, int b) {
    // The sum is made in 64 bits, where two ints cannot overflow, and then capped. Only the top is
    // guarded, as the callers add nothing negative.
    return static_cast<int>(std::min<std::int64_t>(std::int64_t{a} + b, kIntTop));
}

// n / d in whole numbers, halves rounded up; d > 0, n >= 0.
std::int64_t RoundedDivision(std::int64_t n, std::int64_t d) {
    // Adding half of the divisor before dividing does the rounding: 7 / 2 gives (14 + 2) / 4 = 4,
    // and 10 / 3 gives (20 + 3) / 6 = 3.
    return (2 * n + d) / (2 * d);
}

}  // namespace

void to_json(nlohmann::json& j, const StatsRecord& record) {
    Write(j, record);
}
void to_json(nlohmann::ordered_json& j, const StatsRecord& record) {
    Write(j, record);
}

void from_json(const nlohmann::json& j, StatsRecord& record) {
    engine::json::detail::ExpectObject(j);
    // Fields go into a local record, so an error halfway leaves the caller's record as it was.
    StatsRecord read;
    ReadOptional(j, "open", read.open, -1);
    // CountStart uses `open` as an index into `modes`, so a value past the last difficulty must
    // not get in.
    if (read.open >= GameManager::kGameModeCount) {
        throw engine::json::FieldError("/open", "not a difficulty: " + std::to_string(read.open));
    }
    ReadOptional(j, "reset", read.reset, 0);
    for (int mode = 0; mode < GameManager::kGameModeCount; ++mode) {
        const std::string key = ModeKey(mode);
        auto it = j.find(key);
        if (it == j.end()) continue;
        DifficultyStats& s = read.modes[mode];
        try {
            engine::json::detail::ExpectObject(*it);
            ReadOptional(*it, "started", s.started, 0);
            ReadOptional(*it, "won", s.won, 0);
            ReadOptional(*it, "winSeconds", s.winSeconds, 0);
            ReadOptional(*it, "streak", s.streak, 0);
            ReadOptional(*it, "bestStreak", s.bestStreak, 0);
            ReadOptional(*it, "bestSeconds", s.bestSeconds, -1);
        } catch (const engine::json::FieldError& e) {
            throw e.Within(key);
        }
    }
    record = read;
}

bool IsGameMode(int mode) {
    if (mode >= 0 && mode < GameManager::kGameModeCount) return true;
    engine::LogError("Statistics: no difficulty " + std::to_string(mode) + "; nothing counted");
    return false;
}

void CountStart(StatsRecord& record, GameManager::GameModeType mode) {
    if (!IsGameMode(mode)) return;
    // Settled before the new start is counted. For a restart both are the same difficulty: its
    // streak drops to 0, then its starts go up by one.
    if (record.open >= 0) CountLoss(record, static_cast<GameManager::GameModeType>(record.open));
    DifficultyStats& s = record.of(mode);
    s.started = SaturatingAdd(s.started, 1);
    record.open = mode;
}

void CountWin(StatsRecord& record, GameManager::GameModeType mode, float seconds) {
    if (!IsGameMode(mode)) return;
    DifficultyStats& s = record.of(mode);
    // Only a matching open game is closed. If Medium is open and an Easy game is won, Easy gains a
    // start and a win, and Medium stays open.
    if (record.open == mode) {
        record.open = -1;
    } else {
        s.started = SaturatingAdd(s.started, 1);
    }
    s.won = SaturatingAdd(s.won, 1);
    const int time = WholeSeconds(seconds);
    s.winSeconds = SaturatingAdd(s.winSeconds, time);
    s.streak = SaturatingAdd(s.streak, 1);
    // Must follow the raised streak, or a new best would lag one win behind.
    s.bestStreak = std::max(s.bestStreak, s.streak);
    // A negative best means none yet, so the first win sets it whatever its time.
    if (s.bestSeconds < 0 || time < s.bestSeconds) s.bestSeconds = time;
}

void CountLoss(StatsRecord& record, GameManager::GameModeType mode) {
    if (!IsGameMode(mode)) return;
    // `open` is left set, so the next CountStart counts this loss again, which only sets the
    // streak to 0 once more.
    record.of(mode).streak = 0;
}

StatsRecord ResetRecord() {
    StatsRecord record;
    record.reset = true;
    return record;
}

int WholeSeconds(float seconds) {
    // Written as a negated comparison so that NaN, which compares false with everything, also
    // gives 0.
    if (!(seconds > 0.0f)) return 0;
    // As a float the int's top rounds up to 2147483648, so any float below it still fits an int
    // after rounding.
    if (seconds >= static_cast<float>(kIntTop)) return kIntTop;
    return static_cast<int>(std::lround(seconds));
}

std::optional<int> WinRatePercent(int won, int started) {
    if (started <= 0) return std::nullopt;
    if (won <= 0) return 0;
    if (won >= started) return 100;
    const auto percent = RoundedDivision(std::int64_t{won} * 100, started);
    // Keeps rounding away from the two ends: 199 of 200 rounds to 100 and becomes 99, 1 of 300
    // rounds to 0 and becomes 1.
    return static_cast<int>(std::clamp<std::int64_t>(percent, 1, 99));
}

std::optional<int> AverageSeconds(int winSeconds, int won) {
    if (won <= 0) return std::nullopt;
    // RoundedDivision needs a numerator of at least 0. For example, 200 seconds over 3 wins give
    // 403 / 6 = 67.
    return static_cast<int>(RoundedDivision(std::max(winSeconds, 0), won));
}

StatsFigures FiguresOf(const StatsRecord& record, GameManager::GameModeType mode,
                       float gameRecord) {
    if (!IsGameMode(mode)) return {};
    const DifficultyStats& s = record.of(mode);
    StatsFigures f;
    f.started = s.started;
    f.won = s.won;
    f.winRate = WinRatePercent(s.won, s.started);
    f.averageSeconds = AverageSeconds(s.winSeconds, s.won);
    f.streak = s.streak;
    f.bestStreak = s.bestStreak;
    if (s.bestSeconds >= 0) f.bestSeconds = s.bestSeconds;
    // The game's record holds the best of wins from before the statistics, until a reset.
    const bool hasGameRecord = gameRecord >= 0.0f && gameRecord < GameManager::kNoHighScore;
    // With a counted best of 95 and a game record of 80.4 the figure is 80; after a reset it is
    // 95.
    if (!record.reset && hasGameRecord) {
        const int fromRecord = WholeSeconds(gameRecord);
        f.bestSeconds = f.bestSeconds ? std::min(*f.bestSeconds, fromRecord) : fromRecord;
    }
    return f;
}

StatsTexts TextsOf(const StatsFigures& f) {
    auto time = [](const std::optional<int>& seconds) {
        return seconds ? GameManager::GetTimeString(static_cast<float>(*seconds))
                       : std::string(kNoFigure);
    };
    StatsTexts t;
    t.started = std::to_string(f.started);
    t.won = std::to_string(f.won);
    t.winRate = f.winRate ? std::to_string(*f.winRate) + "%" : std::string(kNoFigure);
    t.bestTime = time(f.bestSeconds);
    t.averageTime = time(f.averageSeconds);
    t.streak = std::to_string(f.streak);
    t.bestStreak = std::to_string(f.bestStreak);
    return t;
}

}  // namespace game
