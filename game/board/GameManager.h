#pragma once

#include <string>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/platform/Result.h"
#include "game/board/DataRecords.h"

namespace game {

// The game's stored settings and the state of the current game, each a static property over
// one preference key (read: default when the key was never written). As a screen object it
// also plays the sound effects and handles the back key.
class GameManager : public engine::Behaviour {
  public:
    // The names double as display texts and as suffixes of the per-difficulty keys.
    enum GameModeType : int { Easy = 0, Medium = 1, Hard = 2, Expert = 3 };
    static constexpr int kGameModeCount = 4;
    // "Easy", "Medium", "Hard", "Expert"; a value outside the enumeration gives its number.
    static std::string GameModeName(GameModeType mode);

    // Preference keys, verbatim.
    static constexpr const char* KEY_IS_GAME_PAUSE = "isGamePause";
    static constexpr const char* KEY_HIGHLIGHT_DUPLICATE = "HighlightDuplicate";
    static constexpr const char* KEY_HIGHLIGHT_IDENTICAL = "HighlightIdenticalNumbers";
    static constexpr const char* KEY_AUTO_REMOVE_NOTES = "AutoRemoveNotes";
    static constexpr const char* KEY_IS_SOUND = "isSound";
    static constexpr const char* KEY_SHOW_DIGITS_LEFT = "ShowDigitsLeft";
    static constexpr const char* KEY_TUTORIAL_DONE = "isTutorial";
    static constexpr const char* KEY_FIRST_MISTAKE_DONE = "mistakeDone";
    static constexpr const char* KEY_GAME_MODE = "GameMode";
    static constexpr const char* KEY_GAME_TIME = "GameTime";
    static constexpr const char* KEY_HINTS = "Hints";
    static constexpr const char* KEY_MISTAKES = "Mistakes";
    static constexpr const char* KEY_HINTS_USED = "HintsUsed";
    static constexpr const char* KEY_LAST_LOADED_PREFIX = "LastLoaded_";
    static constexpr const char* KEY_HAS_TO_LOAD_NEW = "LoadNew_";
    static constexpr const char* KEY_SAVED_GAME = "savedGame";
    static constexpr const char* KEY_DAMAGED_SAVE = "savedGame_damaged";
    static constexpr const char* KEY_HIGH_SCORE_PREFIX = "HighScore";

    // The best time of a difficulty not yet won: the largest finite float.
    static constexpr float kNoHighScore = 3.4028235e38f;

    // --- switches (stored 1/0, true exactly when the stored integer is 1) ----------------
    static bool IsGamePause();  // default true
    static void SetIsGamePause(bool paused);
    static bool HighlightDuplicate();  // default true
    static void SetHighlightDuplicate(bool on);
    static bool HighlightIdenticalNumbers();  // default true
    static void SetHighlightIdenticalNumbers(bool on);
    static bool AutoRemoveNotes();  // default true
    static void SetAutoRemoveNotes(bool on);
    static bool IsSound();  // default true
    static void SetIsSound(bool on);
    // Each pad key shows how many of its digit are still to place.
    static bool ShowDigitsLeft();  // default true
    static void SetShowDigitsLeft(bool on);
    static bool TutorialDone();  // default false
    static void SetTutorialDone(bool done);
    static bool FirstMistakeDone();  // default false
    static void SetFirstMistakeDone(bool done);

    // --- the current game ------------------------------------------------------------------
    // A stored value outside the enumeration is logged and read as Easy.
    static GameModeType GameMode();
    static void SetGameMode(GameModeType mode);
    static float GameTime();  // seconds of unpaused play
    static void SetGameTime(float seconds);
    static int Hints();  // default 3
    static void SetHints(int hints);
    static int Mistakes();
    static void SetMistakes(int mistakes);
    // Hints spent on the current game, for the win card; a new or restarted game starts at 0.
    static int HintsUsed();
    static void SetHintsUsed(int hints);
    // Last level loaded in the difficulty stored under "GameMode" at the moment of the call;
    // -1 when none yet. A stored negative other than -1 is logged and reads as -1.
    static int LastLoaded();
    // The same, for a difficulty of `levelCount` levels: a stored level that is not below the
    // count (the documents changed, or the store was edited) is logged and reads as -1 too.
    // Walks over the levels read it through here, so a stored value never indexes past them.
    static int LastLoaded(int levelCount);
    static void SetLastLoaded(int level);
    // 1 after a win or a loss: the next start opens the new-game menu.
    static int HasToLoadNew();
    static void SetHasToLoadNew(int value);
    // The saved board; an empty board (no blocks) when none is stored or the stored text
    // does not parse (that is logged; the stored text is left as it is).
    static DataGame SavedGame();
    static void SetSavedGame(const DataGame& game);
    // The saved board, or why the stored text is not one. An absent key reads as the empty
    // board, as in SavedGame.
    static engine::Result<DataGame> ReadSavedGame();
    // The saved board when it can be continued (it parses and is playable), else why not.
    // With `keepDamaged` a stored text that cannot be continued is first copied under
    // KEY_DAMAGED_SAVE and logged, so the new game saved over it later loses nothing.
    static engine::Result<DataGame> ReadContinuableGame(bool keepDamaged);
    // Best completion time in seconds of the current difficulty; kNoHighScore when none.
    static float HighScoreTime();
    static void SetHighScoreTime(float seconds);

    // The preference keys of the per-difficulty properties for `mode`.
    static std::string LastLoadedKey(GameModeType mode);
    static std::string HighScoreKey(GameModeType mode);

    // --- the clock and time text ---------------------------------------------------------
    // One pass of the game clock, run once per second of real time by the main menu: adds a
    // second to GameTime unless the game is paused. True when it did (refresh the label).
    static bool TickClock();
    // "mm : ss", or "hh : mm : ss" from one hour on (hours take as many digits as needed).
    // Fractions of a second are dropped; negative or NaN input is written as 0.
    static std::string GetTimeString(float seconds);

    // --- sound -----------------------------------------------------------------------------
    // Plays `clip` once over earlier effects when sound is on. A missing clip logs
    // "sound File not set".
    static void PlaySound(const engine::AudioClipPtr& clip);

    // The audio source of the GameManager screen object, taken from that object at start-up.
    static engine::Ref<engine::AudioSource> audioSource;

    // Engine seconds (unscaled) of the last back-key press that showed the toast.
    float lastPressedTime = -10.0f;

    // More than this many seconds since the last press: the press shows the toast again.
    static constexpr float kBackPressWindow = 2.5f;
    static constexpr float kToastSeconds = 1.5f;
    static constexpr const char* kQuitToast = "Press back again to quit game";

  protected:
    void Awake() override;
    void Start() override;
    void LateUpdate() override;

  private:
    void FetchAudioSource();
    void OnBackPressed();
};

}  // namespace game
