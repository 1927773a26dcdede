/*
 * Reads and writes settings and game state straight through the preferences, so static callers
 * share one store and no copy can go stale. Values that select a key, a level or a board are
 * checked on reading, and a bad one is logged and answered with a fallback or an error.
 * Per-difficulty values depend on the stored GameMode, which must be set before they are read or
 * written. The screen object supplies the shared audio source that PlaySound uses and turns two
 * quick back presses into a quit.
 */
#include "game/board/GameManager.h"

#include <cmath>
#include <cstdio>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/platform/Application.h"
#include "engine/platform/Json.h"
#include "engine/platform/Log.h"
#include "engine/platform/Prefs.h"
#include "game/board/Board.h"
#include "game/board/BoardText.h"
#include "shell/Toast.h"

namespace game {

using engine::Prefs;

// Static because PlaySound is called without an object; FetchAudioSource fills it from the screen
// object.
engine::Ref<engine::AudioSource> GameManager::audioSource;

namespace {

bool GetBool(const char* key, bool defaultValue) {
    // The default applies only to an absent key. A stored 2 reads as false even where the default
    // is true.
    return Prefs::GetInt(key, defaultValue ? 1 : 0) == 1;
}

void SetBool(const char* key, bool value) {
    Prefs::SetInt(key, value ? 1 : 0);
}

bool IsGameMode(int value) {
    // Takes a plain int so a stored number can be tested before it is cast. The difficulties must
    // stay contiguous from Easy, with kGameModeCount one past the last.
    return value >= GameManager::Easy && value < GameManager::kGameModeCount;
}

// Whether the missing audio source was reported already, so a scene without one logs once.
bool reportedNoAudioSource = false;

}  // namespace

// Changing a returned text also changes the keys built from it, and the levels and best times
// stored under the old keys would no longer be found.
std::string GameManager::GameModeName(GameModeType mode) {
    switch (mode) {
        case Easy:
            return "Easy";
        case Medium:
            return "Medium";
        case Hard:
            return "Hard";
        case Expert:
            return "Expert";
    }
    return std::to_string(static_cast<int>(mode));
}

// --- switches ------------------------------------------------------------------------------

bool GameManager::IsGamePause() {
    // With the default of true, TickClock adds nothing until something has stored the flag as
    // false.
    return GetBool(KEY_IS_GAME_PAUSE, true);
}
void GameManager::SetIsGamePause(bool paused) {
    SetBool(KEY_IS_GAME_PAUSE, paused);
}
bool GameManager::HighlightDuplicate() {
    return GetBool(KEY_HIGHLIGHT_DUPLICATE, true);
}
void GameManager::SetHighlightDuplicate(bool on) {
    SetBool(KEY_HIGHLIGHT_DUPLICATE, on);
}
bool GameManager::HighlightIdenticalNumbers() {
    return GetBool(KEY_HIGHLIGHT_IDENTICAL, true);
}
void GameManager::SetHighlightIdenticalNumbers(bool on) {
    SetBool(KEY_HIGHLIGHT_IDENTICAL, on);
}
bool GameManager::AutoRemoveNotes() {
    return GetBool(KEY_AUTO_REMOVE_NOTES, true);
}
void GameManager::SetAutoRemoveNotes(bool on) {
    SetBool(KEY_AUTO_REMOVE_NOTES, on);
}
bool GameManager::ShowDigitsLeft() {
    return GetBool(KEY_SHOW_DIGITS_LEFT, true);
}
void GameManager::SetShowDigitsLeft(bool on) {
    SetBool(KEY_SHOW_DIGITS_LEFT, on);
}
bool GameManager::IsSound() {
    return GetBool(KEY_IS_SOUND, true);
}
void GameManager::SetIsSound(bool on) {
    SetBool(KEY_IS_SOUND, on);
}
bool GameManager::TutorialDone() {
    return GetBool(KEY_TUTORIAL_DONE, false);
}
void GameManager::SetTutorialDone(bool done) {
    SetBool(KEY_TUTORIAL_DONE, done);
}
bool GameManager::FirstMistakeDone() {
    return GetBool(KEY_FIRST_MISTAKE_DONE, false);
}
void GameManager::SetFirstMistakeDone(bool done) {
    SetBool(KEY_FIRST_MISTAKE_DONE, done);
}

// --- the current game ----------------------------------------------------------------------

GameManager::GameModeType GameManager::GameMode() {
    const int stored = Prefs::GetInt(KEY_GAME_MODE, Easy);
    if (!IsGameMode(stored)) {
        // Every per-difficulty key and level folder hangs off this value, so an unknown one
        // must not leak further; the stored value stays for inspection.
        engine::LogError("GameManager: stored GameMode " + std::to_string(stored) +
                         " is not a difficulty; using Easy");
        return Easy;
    }
    return static_cast<GameModeType>(stored);
}

void GameManager::SetGameMode(GameModeType mode) {
    // A refused value leaves the previous difficulty stored, so later per-difficulty reads and
    // writes still go to that one.
    if (!IsGameMode(mode)) {
        engine::LogError("GameManager: refusing GameMode " +
                         std::to_string(static_cast<int>(mode)));
        return;
    }
    Prefs::SetInt(KEY_GAME_MODE, mode);
}

float GameManager::GameTime() {
    return Prefs::GetFloat(KEY_GAME_TIME, 0.0f);
}
void GameManager::SetGameTime(float seconds) {
    Prefs::SetFloat(KEY_GAME_TIME, seconds);
}
int GameManager::Hints() {
    return Prefs::GetInt(KEY_HINTS, 3);
}
void GameManager::SetHints(int hints) {
    Prefs::SetInt(KEY_HINTS, hints);
}
int GameManager::Mistakes() {
    return Prefs::GetInt(KEY_MISTAKES, 0);
}
void GameManager::SetMistakes(int mistakes) {
    Prefs::SetInt(KEY_MISTAKES, mistakes);
}
int GameManager::HintsUsed() {
    return Prefs::GetInt(KEY_HINTS_USED, 0);
}
void GameManager::SetHintsUsed(int hints) {
    Prefs::SetInt(KEY_HINTS_USED, hints);
}

std::string GameManager::LastLoadedKey(GameModeType mode) {
    // For Hard this gives "LastLoaded_Hard", while HighScoreKey gives "HighScoreHard": that prefix
    // has no underscore.
    return KEY_LAST_LOADED_PREFIX + GameModeName(mode);
}

std::string GameManager::HighScoreKey(GameModeType mode) {
    return KEY_HIGH_SCORE_PREFIX + GameModeName(mode);
}

int GameManager::LastLoaded() {
    const std::string key = LastLoadedKey(GameMode());
    const int stored = Prefs::GetInt(key, -1);
    // -1 is the regular value for no level yet and passes without a log; only numbers below it are
    // reported.
    if (stored < -1) {
        engine::LogError("GameManager: stored " + key + " " + std::to_string(stored) +
                         " is not a level; reading none");
        return -1;
    }
    return stored;
}

int GameManager::LastLoaded(int levelCount) {
    const int level = LastLoaded();
    // With 50 levels, 49 is accepted and 50 reads as -1. A count of 0 turns a stored 0 into -1 as
    // well, while a -1 from the other overload passes through unlogged.
    if (level >= levelCount) {
        engine::LogError("GameManager: stored " + LastLoadedKey(GameMode()) + " " +
                         std::to_string(level) + " is not below the " + std::to_string(levelCount) +
                         " levels; reading none");
        return -1;
    }
    return level;
}
void GameManager::SetLastLoaded(int level) {
    // Files the level under the difficulty stored right now. When both change, SetGameMode has to
    // come first, or the level overwrites the one of the previous difficulty.
    Prefs::SetInt(LastLoadedKey(GameMode()), level);
}
int GameManager::HasToLoadNew() {
    return Prefs::GetInt(KEY_HAS_TO_LOAD_NEW, 0);
}
void GameManager::SetHasToLoadNew(int value) {
    Prefs::SetInt(KEY_HAS_TO_LOAD_NEW, value);
}

float GameManager::HighScoreTime() {
    // Finite times below the sentinel compare as better than it, so a first win needs no special
    // case in a less-than test.
    return Prefs::GetFloat(HighScoreKey(GameMode()), kNoHighScore);
}

void GameManager::SetHighScoreTime(float seconds) {
    Prefs::SetFloat(HighScoreKey(GameMode()), seconds);
}

engine::Result<DataGame> GameManager::ReadSavedGame() {
    // No stored game is a success with an empty board, not an error; callers that need a playable
    // board go through ReadContinuableGame.
    if (!Prefs::HasKey(KEY_SAVED_GAME)) return DataGame{};
    engine::Result<DataGame> game =
        engine::json::FromText<DataGame>(Prefs::GetString(KEY_SAVED_GAME));
    if (!game) return engine::Error{"saved game does not parse: " + game.error()};
    return game;
}

engine::Result<DataGame> GameManager::ReadContinuableGame(bool keepDamaged) {
    engine::Result<DataGame> saved = ReadSavedGame();
    // Joins both ways to fail, text that does not parse and a board that is not valid, into one
    // status. ValidateBoard runs only when there is a parsed board to give it.
    const engine::Status valid =
        saved ? ValidateBoard(*saved) : engine::Status(engine::Error{saved.error()});
    if (valid) return saved;
    // Without keepDamaged the call has no side effects, so it can be used merely to ask whether a
    // game can be continued.
    if (keepDamaged) {
        const std::string text = Prefs::GetString(KEY_SAVED_GAME);
        engine::LogError("the saved board cannot be continued (" + valid.error() +
                         "); it is kept under '" + KEY_DAMAGED_SAVE + "'");
        // There is one slot for a damaged save: a later one replaces the earlier copy. The text
        // under KEY_SAVED_GAME itself is not touched here.
        Prefs::SetString(KEY_DAMAGED_SAVE, text);
    }
    return engine::Error{valid.error()};
}

DataGame GameManager::SavedGame() {
    // Parsing is the only check made here; a board that parses but is not playable is returned as
    // it is.
    engine::Result<DataGame> game = ReadSavedGame();
    if (!game) {
        engine::LogError("GameManager: " + game.error() + "; reading an empty board");
        return DataGame{};
    }
    return std::move(game).value();
}

void GameManager::SetSavedGame(const DataGame& game) {
    Prefs::SetString(KEY_SAVED_GAME, BoardText(game));
}

// --- the clock and time text ---------------------------------------------------------------

bool GameManager::TickClock() {
    // Looks at the stored flag, which GameFlow writes from the phase alone. A cover does not set
    // it, so a caller that wants the clock to stand still under a menu has to ask
    // GameFlow::ClockRuns first.
    if (IsGamePause()) return false;
    // The total is read from the store and written back on each tick, so a run that ends abruptly
    // does not depend on a final save of a counter in memory.
    SetGameTime(GameTime() + 1.0f);
    return true;
}

std::string GameManager::GetTimeString(float seconds) {
    // Doubles hold every whole number a float can, so even the "no best time" sentinel
    // formats without overflow.
    const double t = (std::isnan(seconds) || seconds < 0.0f) ? 0.0 : std::floor(seconds);
    // For 3725.9 seconds, t is 3725: hours are 1, minutes are 62 modulo 60, which is 2, and
    // seconds are 5, giving "01 : 02 : 05".
    const double hours = std::floor(t / 3600.0);
    const double minutes = std::fmod(std::floor(t / 60.0), 60.0);
    const double secs = std::fmod(t, 60.0);
    // Even the largest finite float fits: divided by 3600 it has 35 digits, and the minutes,
    // seconds, separators and terminator add 11 characters.
    char buffer[80];
    if (hours >= 1.0) {
        std::snprintf(buffer, sizeof buffer, "%02.0f : %02.0f : %02.0f", hours, minutes, secs);
    } else {
        std::snprintf(buffer, sizeof buffer, "%02.0f : %02.0f", minutes, secs);
    }
    return buffer;
}

// --- sound ---------------------------------------------------------------------------------

void GameManager::PlaySound(const engine::AudioClipPtr& clip) {
    // Tested before the sound switch, so a clip that was not set is reported even when the player
    // has sound off.
    if (!clip) {
        engine::LogError("sound File not set");
        return;
    }
    if (!IsSound()) return;
    engine::AudioSource* source = audioSource.get();
    if (source == nullptr) {
        // Only the log is limited to once; the source is looked up again on each call, so effects
        // start playing as soon as one is found.
        if (!reportedNoAudioSource) {
            engine::LogError("GameManager: no audio source, sound effects are not played");
            reportedNoAudioSource = true;
        }
        return;
    }
    source->PlayOneShot(clip);
}

// --- screen object -------------------------------------------------------------------------

void GameManager::FetchAudioSource() {
    // When the object has no source, the shared reference is left as it was. A found source also
    // rearms the missing-source log.
    if (auto* source = GetComponent<engine::AudioSource>()) {
        audioSource = engine::MakeRef(source);
        reportedNoAudioSource = false;
    }
}

void GameManager::Awake() {
    FetchAudioSource();
}

void GameManager::Start() {
    // The scene may add the audio source after this component.
    if (!audioSource) FetchAudioSource();
    // Reported only after the second attempt, because a source missing in Awake may still have
    // been added by now.
    if (!audioSource) engine::LogError("GameManager: no AudioSource on '" + name() + "'");
}

// After every Update, so a dialog or panel that took the press keeps it from arming the quit.
void GameManager::LateUpdate() {
    if (engine::Input::backPressed()) OnBackPressed();
}

void GameManager::OnBackPressed() {
    // Unscaled: a time scale of 0 (a full-screen ad, a paused animation) must not turn every
    // press into a quit.
    const float now = static_cast<float>(engine::Time::unscaledTime());
    // A first press at 100 s shows the toast, and another at 102.5 s quits, since the gap is not
    // more than 2.5; at 102.6 s it would show the toast again. The initial -10 makes a press right
    // after start-up count as a first one.
    if (now - lastPressedTime > kBackPressWindow) {
        shell::Toast::ShowMessage(kQuitToast, kToastSeconds);
        lastPressedTime = now;
    } else {
        engine::Log("GameManager: back pressed twice, quitting");
        engine::Application::Quit();
    }
}

}  // namespace game
