#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Event.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Color.h"
#include "engine/ui/GridLayoutGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/RectTransform.h"
#include "game/board/Block.h"
#include "game/board/Board.h"
#include "game/board/Explain.h"
#include "game/board/GameKind.h"
#include "game/board/GameManager.h"

namespace engine {
class Animator;
}
namespace shell {
class RewardedVideoButton;
}

namespace game {

// The board controller: builds the 81 cells, loads, restarts and continues puzzles, applies
// every player action through the board's rules, judges entries, scores completed units,
// runs the flashes and the win sequence, and redraws the cells and the bar above them.
class SudokuManager : public engine::Behaviour {
  public:
    static inline SudokuManager* intance = nullptr;

    // --- scene wiring (set before the object starts) -------------------------------------
    std::array<engine::Ref<engine::GameObject>, 9> boxPrents;  // box containers, box order
    int totalEasyLevel = 1;
    int totalMediumLevel = 1;
    int totalHardLevel = 1;
    int totalExpertLevel = 1;

    engine::Ref<engine::Image> pencilImage;
    engine::Ref<engine::GameObject> pencilOnBadge;  // shown while pencil mode is on
    engine::Color activeColor = engine::colors::kBlack;
    engine::Color deactiveColor = engine::colors::kBlack;
    engine::Ref<engine::Label> hintCount;
    engine::Ref<engine::GameObject> hintCountObj;
    engine::Ref<engine::GameObject> hintAdIconObj;
    engine::Ref<engine::Label> mistakesCount;
    engine::Ref<engine::Label> timeLbl;  // the win dialog's time, also set by the bar redraw
    engine::Ref<engine::Label> bestTimeLbl;
    engine::Ref<engine::Label> modeLbl;
    // The win card's record mark (shown when the time is a new best), its mistakes and the
    // hints spent.
    engine::Ref<engine::GameObject> newBestMark;
    engine::Ref<engine::Label> mistakesLbl;
    engine::Ref<engine::Label> hintsUsedLbl;
    engine::Ref<engine::CanvasGroup> gameCompletedDailog;
    engine::Ref<engine::Animator> gameCompletedAnimator;
    engine::Ref<shell::RewardedVideoButton> rewardedVideoButton;

    engine::AudioClipPtr editNoteClip, editValueClip, pencilOnClip, pencilOffClip, gameWinClip;

    // Square board: the board, the grid of nine boxes and each box's grid of cells.
    engine::Ref<engine::RectTransform> rt;
    engine::Ref<engine::GridLayoutGroup> gridLayout1;
    std::array<engine::Ref<engine::GridLayoutGroup>, 9> gridLayout2;

    // Shown when a hint is asked for with no cell to put it in.
    static constexpr const char* kSelectCellToast = "Select a cell first";
    static constexpr float kSelectCellSeconds = 1.5f;

    // --- state -----------------------------------------------------------------------------
    bool PencilOn = false;
    bool firstMistakeDone = false;
    double timeAdCheck = -1.0;

    Board& board() { return board_; }
    const std::vector<Block*>& blocks() const { return blocks_; }

    // Loading.
    void SetupSudokuObjects();
    void LoadNewGame();
    void LoadGame(GameManager::GameModeType mode, int level);
    void LoadGame(const DataGame& game, int index);
    // A daily or custom puzzle as a new game: like a new level, but the level walk of the
    // difficulty stays where it is.
    void LoadNewPuzzle(const DataGame& game, GameKind kind);
    void RestartGame();
    void LoadLastSave();
    // Whether start-up continues the stored game rather than asking for a difficulty.
    bool HasGameToContinue() const;
    Block* CurrentSelected();
    int CurrentSelectedIndex() const { return board_.CurrentSelectedIndex(); }

    // Player actions.
    void OnBlockClick(Block& block);
    void DeSelectAll();
    void PencilClick();
    void SetNumber(int i);
    void EraserClick();
    void OnUndoAction();
    // Puts back what the last undo took away; a new move clears what there is to redo.
    // Nothing is judged again: a mistake was counted when it was made, a hint when spent.
    void OnRedoAction();
    bool CanRedo() const { return !board_.redoList().empty(); }
    // Every empty cell gets all its candidates as notes, in one undo step.
    void FillNotes();
    void GetHint();
    // The teaching hint: finds the next step and selects the cell it fills, then tells the
    // screens (onExplained). With no hints left it offers the video, as GetHint does.
    void Explain();
    // The explanation was read: its digit goes in through GetHint, at the same cost. Nothing
    // when it had no digit, or the game it was made for is no longer the one played.
    void FinishExplain();
    void GiveOneFreeHint();
    void DebugGame();
    // Keyboard: moves the selection by a row or column, starting at the centre.
    void MoveSelection(int dRow, int dColumn);

    void SaveSudoku();

    // Completed-units cache ("moves").
    void _CheckLoad();
    void _CntBlock(const PeerList& list);
    bool IsScoredBlock(const PeerList& list);
    void _ResetMovesCache();

    // Judging and completion.
    void CheckForNumer();
    bool IsLineCompleted();
    bool IsColumCompleted();
    bool IsBoxCompleted();
    bool IsGameCompleted() const { return board_.IsGameCompleted(); }
    void CheckForAnimations();
    void BlockAnimUpperBg(int index);

    // Redraws.
    void UpdateAllBlockUI();
    void UpdateUI();

    bool IsReportingAmount();
    bool IsSubmitScoreInMidgame();

    // The board takes a tap, slide, key or tool only while its game is played and nothing
    // covers it (GameFlow); every player action above checks this first.
    bool TakesEntry() const;

    // --- what the screens follow (the board knows no screen) -------------------------------
    // Start-up with no game to continue: a difficulty must be chosen (the locked menu).
    engine::Event<> onChooseDifficulty;
    // A new game of a player who has not finished the walkthrough.
    engine::Event<> onWalkthroughWanted;
    // The first wrong digit of this run, at this cell.
    engine::Event<int> onFirstMistake;
    // The header's difficulty or clock may have changed.
    engine::Event<> onHeaderChanged;
    // The win sequence has shown its dialog.
    engine::Event<> onWinShown;
    // The cells were redrawn: what follows the board's digits (the pad) looks again.
    engine::Event<> onCellsRedrawn;
    // Explain found this; FinishExplain completes it.
    engine::Event<const Explanation&> onExplained;
    // Undo or redo changed what there is to redo.
    engine::Event<> onRedoChanged;

  protected:
    void Awake() override;
    void Start() override;
    void LateUpdate() override;
    void OnDestroy() override;

  private:
    engine::Routine StartUp();
    engine::Routine PlayListAnimation(PeerList list);
    engine::Routine PlayNewGameAnimation();
    engine::Routine ShowGameOverPopup(bool newBestTime);
    int LevelCount(GameManager::GameModeType mode) const;
    // LastLoaded of the stored difficulty, -1 unless it is one of that difficulty's levels.
    int LastLoadedLevel() const;
    std::optional<DataGame> ReadLevel(GameManager::GameModeType mode, int level);
    // Puts a puzzle that is not a level on the board afresh (new game or restart).
    void PlayPuzzle(const DataGame& game, GameKind kind);
    void AfterCompletion();
    void ShowSavedBoard();
    // Puts a record on the cells as the current game; the flow stores the pause flag. `index`
    // becomes the difficulty's last loaded level when the game is a level.
    void PutOnBoard(const DataGame& game, int index, bool paused);
    // True when the time was a new best (and is now stored).
    bool RecordBestTime();
    void HideWinDialog();
    // Starts a routine of the current game (it ends with the game).
    void RunForGame(engine::Routine routine);

    // The cell an explanation will fill, in the game (flow session) it was made for.
    struct PendingHint {
        int cell = -1;
        int session = 0;
    };

    Board board_;
    std::optional<PendingHint> explained_;
    bool couldRedo_ = false;
    std::vector<Block*> blocks_;
    std::optional<std::vector<std::string>> _completed;
    static inline bool _isReportingAmount = false;
    static inline bool _isReportingAmountSet = false;
};

}  // namespace game
