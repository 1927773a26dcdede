/*
 * Runs a sudoku game from the first frame to the win dialog. A board comes from the save, a level
 * document or a given puzzle, and PutOnBoard applies, stores and draws it. Player actions first
 * ask GameFlow whether entries are taken, then change board_, save it and redraw. The full redraw
 * ends in the completion check, so a win is noticed there and not in the actions. board_ holds the
 * state of play, blocks_ draws it cell by cell, and counters such as hints, mistakes and time live
 * in GameManager. The game's kind must be set before PutOnBoard, which reads it.
 */
#include "game/board/SudokuManager.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

#include "ads/AdNetworksManager.h"
#include "engine/core/Engine.h"
#include "engine/core/World.h"
#include "engine/platform/Json.h"
#include "engine/platform/Log.h"
#include "engine/platform/Prefs.h"
#include "engine/platform/Resources.h"
#include "engine/tween/Animator.h"
#include "engine/tween/Tween.h"
#include "game/board/DailyPuzzle.h"
#include "game/board/GameFlow.h"
#include "game/board/GlobalStats.h"
#include "game/board/Palette.h"
#include "game/board/PuzzleText.h"
#include "game/board/Scoring.h"
#include "game/board/SharedPuzzles.h"
#include "game/board/Statistics.h"
#include "kit/Flows.h"
#include "kit/PrefsManager.h"
#include "services/consent_config/FirebaseRemoteConfigController.h"
#include "services/engagement/RateUsPopupController.h"
#include "services/telemetry/NetworkStatsSender.h"
#include "shell/RewardedVideoButton.h"
#include "shell/Toast.h"

namespace game {
namespace {

constexpr const char* kMovesKey = "moves";
constexpr double kFlashStep = 0.05;

// Gives the start of a level's resource path; the number is appended to it, so level 12 of Medium
// is "Medium/Level_12".
const char* LevelPrefix(GameManager::GameModeType mode) {
    switch (mode) {
        case GameManager::Easy:
            return "Easy/Level_";
        case GameManager::Medium:
            return "Medium/Level_";
        case GameManager::Hard:
            return "Hard/Level_";
        case GameManager::Expert:
            return "Expert/Level_";
    }
    return "Easy/Level_";
}

}  // namespace

// ---- lifecycle ---------------------------------------------------------------------------

void SudokuManager::Awake() {
    intance = this;
}

void SudokuManager::OnDestroy() {
    // Cleared only while it still points here, so a manager that has since taken the place is not
    // lost.
    if (intance == this) intance = nullptr;
}

void SudokuManager::Start() {
    StartRoutine(StartUp());
}

// Builds the cells, lets them start, then continues the saved game or asks for a difficulty.
engine::Routine SudokuManager::StartUp() {
    SetupSudokuObjects();
    UpdateUI();
    const double started = engine::Time::time();
    co_await engine::NextFrame{};  // the cells have started
    // A puzzle given at start replaces the saved game, which is then never shown.
    std::optional<DataGame> given = TakeStartingPuzzle();
    if (!given) ShowSavedBoard();
    // Pads the start to 0.1 s counted from `started`: if the frame took 0.03 s, 0.07 s are waited.
    // The max keeps a slow frame from giving a negative wait.
    co_await engine::WaitSeconds{std::max(0.0, 0.1 - (engine::Time::time() - started))};
    firstMistakeDone = GameManager::FirstMistakeDone();
    // A given puzzle wins over the save and over the choice of difficulty, and is played as a
    // custom game.
    if (given) {
        LoadNewPuzzle(*given, GameKind::Custom);
    } else if (!HasGameToContinue()) {
        onChooseDifficulty.Raise();
    } else {
        LoadLastSave();
    }
}

// The board a player continues shows from the second frame on, before the game itself is
// continued; a paused one stays covered, a damaged one shows nothing.
void SudokuManager::ShowSavedBoard() {
    if (!HasGameToContinue() || GameManager::IsGamePause()) return;
    engine::Result<DataGame> saved = GameManager::ReadContinuableGame(false);
    if (!saved) return;  // LoadLastSave reports it
    board_.Apply(*saved);
    // The cells are redrawn directly and not through UpdateAllBlockUI, whose completion check
    // could start a win or ask for an ad before the game is continued.
    for (Block* block : blocks_) block->UpdateUI();
}

// Square board: the board's height follows its width, boxes and cells split it evenly with
// 20 units between boxes and 4 between cells.
void SudokuManager::LateUpdate() {
    engine::RectTransform* board = rt.get();
    if (board == nullptr) return;
    const float width = board->rect().width;
    // The height is set only when it differs, so a board that is already square is not resized
    // every frame.
    if (board->sizeDelta().y != width) board->SetSizeWithCurrentAnchors(1, width);
    // The 20 and the 4 are totals taken off before the split by three: a board 932 wide gives
    // boxes of 304 and cells of 100.
    const float a = (width - 20.0f) / 3.0f;
    const float b = (a - 4.0f) / 3.0f;
    if (engine::GridLayoutGroup* boxes = gridLayout1.get()) boxes->SetCellSize({a, a});
    for (const auto& box : gridLayout2) {
        if (engine::GridLayoutGroup* cells = box.get()) cells->SetCellSize({b, b});
    }
}

// ---- loading -----------------------------------------------------------------------------

void SudokuManager::SetupSudokuObjects() {
    engine::World& world = gameObject().world();
    for (const auto& box : boxPrents) {
        engine::GameObject* container = box.get();
        if (container == nullptr) continue;
        // Children are visited from the last to the first, so removing one cannot shift those
        // still to come; an empty container skips the loop.
        for (std::size_t i = container->childCount(); i-- > 0;) {
            world.Destroy(container->GetChild(i));
        }
    }
    // The old pointers go together with the cells they pointed to, which also lets this method run
    // again on a built board.
    blocks_.clear();
    const engine::Prefab cellTemplate = Block::Template();
    for (int i = 0; i < kCellCount; ++i) {
        engine::GameObject* container = boxPrents[BoxOf(i)].get();
        engine::GameObject& object = world.Instantiate(cellTemplate, container);
        object.SetName(CellName(i));
        Block* block = object.GetComponent<Block>();
        block->index = i;
        block->owner_ = this;
        // Cells are added in board order, so blocks_[i] draws board cell i; selection and flashes
        // index the list by that rule.
        blocks_.push_back(block);
        if (engine::Button* button = block->btn.get()) {
            button->onClick.Clear();
            // The click holds a reference that is looked up when it fires, so a click arriving
            // after the cell is gone does nothing.
            engine::Ref<Block> ref = engine::MakeRef(block);
            button->onClick.Add([this, ref] {
                if (Block* b = ref.get()) OnBlockClick(*b);
            });
        }
    }
}

int SudokuManager::LevelCount(GameManager::GameModeType mode) const {
    // The order must match the values of GameModeType, which index this array. The minimum of 1
    // keeps the remainders taken by this count from dividing by zero.
    const int counts[] = {totalEasyLevel, totalMediumLevel, totalHardLevel, totalExpertLevel};
    return std::max(1, counts[static_cast<int>(mode)]);
}

int SudokuManager::LastLoadedLevel() const {
    return GameManager::LastLoaded(LevelCount(GameManager::GameMode()));
}

// A level is continued only while its number is one of the difficulty's; the other kinds
// have no number.
bool SudokuManager::HasGameToContinue() const {
    if (GameManager::HasToLoadNew() == 1) return false;
    return CurrentGame::Kind() != GameKind::Level || LastLoadedLevel() != -1;
}

void SudokuManager::LoadNewGame() {
    const GameManager::GameModeType mode = GameManager::GameMode();
    // The walk through a difficulty wraps around: with 50 levels, 49 is followed by 0. A last
    // level of -1, meaning none, also leads to 0.
    const int level = (LastLoadedLevel() + 1) % LevelCount(mode);
    GameManager::SetHasToLoadNew(0);
    // A new game starts with at least one hint; a larger stock is left alone.
    if (GameManager::Hints() == 0) GameManager::SetHints(1);
    LoadGame(mode, level);
    if (!GameManager::TutorialDone()) onWalkthroughWanted.Raise();
    GlobalStats::SetGamesThisDay(GlobalStats::GamesThisDay() + 1);
    // Lets AfterCompletion count the win of this game; while the flag is set, a completed board is
    // not counted again.
    GlobalStats::SetIsGameCompleted(false);
    ads::AdNetworksManager::Current()->ShowInterstitial("");
}

// A level document, checked as a whole; nothing on the board changes for a bad one.
std::optional<DataGame> SudokuManager::ReadLevel(GameManager::GameModeType mode, int level) {
    const std::string path = LevelPrefix(mode) + std::to_string(level);
    engine::Result<std::string> text = engine::Resources::LoadText(path);
    if (!text) {
        engine::LogError("level " + path + ": " + text.error());
        return std::nullopt;
    }
    engine::Result<DataGame> game = ReadBoardDocument(*text);
    if (!game) {
        engine::LogError("level " + path + " " + game.error());
        return std::nullopt;
    }
    return std::move(game).value();
}

void SudokuManager::LoadGame(GameManager::GameModeType mode, int level) {
    engine::Log("LoadGame");
    // The counters of the last game are cleared before the board goes up, because PutOnBoard draws
    // the labels from them.
    GameManager::SetGameTime(0.0f);
    GameManager::SetMistakes(0);
    GameManager::SetHintsUsed(0);
    _ResetMovesCache();
    onHeaderChanged.Raise();
    engine::Log(GameManager::GameModeName(GameManager::GameMode()) + " Level  " +
                std::to_string(level));
    // A missing or broken document: the next levels of the difficulty, each tried once.
    const int count = LevelCount(mode);
    if (level < 0 || level >= count) {
        engine::LogError("no level " + std::to_string(level) + " among " + std::to_string(count) +
                         "; loading level 0");
        level = 0;
    }
    for (int tried = 0; tried < count; ++tried) {
        // With 5 levels and a start at 3, the order is 3, 4, 0, 1, 2. The sum is made in a wider
        // type so that it cannot overflow before the remainder is taken.
        const int candidate = static_cast<int>((static_cast<long long>(level) + tried) % count);
        if (std::optional<DataGame> game = ReadLevel(mode, candidate)) {
            // Set before PutOnBoard, which stores the level number only for this kind. Both this
            // and the statistics wait until a document has been read, so a bad one starts no game.
            CurrentGame::SetKind(GameKind::Level);
            PutOnBoard(*game, candidate, false);  // a load from a resource is played at once
            Statistics::GameStarted(mode);
            return;
        }
    }
    engine::LogError("no playable level of " + GameManager::GameModeName(mode) +
                     "; the board is left as it was");
}

// The counterpart of LoadNewGame for a puzzle that is handed in: the same bookkeeping around it,
// but no level is chosen and the walk through the levels does not move.
void SudokuManager::LoadNewPuzzle(const DataGame& game, GameKind kind) {
    GameManager::SetHasToLoadNew(0);
    if (GameManager::Hints() == 0) GameManager::SetHints(1);
    PlayPuzzle(game, kind);
    if (!GameManager::TutorialDone()) onWalkthroughWanted.Raise();
    GlobalStats::SetGamesThisDay(GlobalStats::GamesThisDay() + 1);
    GlobalStats::SetIsGameCompleted(false);
    ads::AdNetworksManager::Current()->ShowInterstitial("");
}

void SudokuManager::PlayPuzzle(const DataGame& game, GameKind kind) {
    engine::Log("LoadPuzzle");
    GameManager::SetGameTime(0.0f);
    GameManager::SetMistakes(0);
    GameManager::SetHintsUsed(0);
    _ResetMovesCache();
    // The kind comes before the header event and PutOnBoard, so that listeners can read the new
    // kind and the -1 passed below is not stored as a level number.
    CurrentGame::SetKind(kind);
    onHeaderChanged.Raise();
    PutOnBoard(game, -1, false);
    // A daily starts a game of its difficulty; a custom puzzle counts nowhere, but the game it
    // replaces was left unfinished all the same.
    if (kind == GameKind::Daily) {
        Statistics::GameStarted(GameManager::GameMode());
    } else if (const int open = Statistics::Read().open; open >= 0) {
        Statistics::GameLost(static_cast<GameManager::GameModeType>(open));
    }
}

// A game continued paused shows the pause dialog and gets no sweep.
void SudokuManager::LoadGame(const DataGame& game, int index) {
    PutOnBoard(game, index, GameManager::IsGamePause());
}

// The path shared by new, restarted and continued games. `index` counts only for a level; `paused`
// decides whether the opening sweep runs.
void SudokuManager::PutOnBoard(const DataGame& game, int index, bool paused) {
    GameFlow* gameFlow = GameFlow::Current();
    if (gameFlow != nullptr) gameFlow->BeginGame(!paused, paused);  // ends the last game's routines
    HideWinDialog();
    board_.Apply(game);
    UpdateUI();
    UpdateAllBlockUI();
    GameManager::SetSavedGame(game);
    // Daily and custom games leave the stored number alone, so the player's place among the levels
    // outlasts them.
    if (CurrentGame::Kind() == GameKind::Level) GameManager::SetLastLoaded(index);
    board_.ClearUndo();
    // Redrawn again now that the history is cleared: the redraw compares CanRedo with the last
    // known value and raises onRedoChanged if it differs.
    UpdateAllBlockUI();
    if (!paused && gameFlow != nullptr) gameFlow->RunForGame(PlayNewGameAnimation());
}

void SudokuManager::HideWinDialog() {
    engine::CanvasGroup* dialog = gameCompletedDailog.get();
    if (dialog == nullptr) return;
    // A fade still running would raise the alpha again after it is set to 0. Raycasts go off as
    // well, since an invisible dialog could still catch taps.
    engine::Tween::Cancel(*dialog);
    dialog->SetAlpha(0.0f);
    dialog->SetBlocksRaycasts(false);
    dialog->SetInteractable(false);
}

void SudokuManager::RestartGame() {
    engine::Log("RestartGame");
    _ResetMovesCache();
    ads::AdNetworksManager::Current()->ShowInterstitial("");
    if (const GameKind kind = CurrentGame::Kind(); kind != GameKind::Level) {
        GlobalStats::SetIsGameCompleted(false);
        // A daily or custom puzzle has no level document to read again, so its fresh board is made
        // from the one in play.
        PlayPuzzle(FreshBoard(board_.ToDataGame()), kind);
        return;
    }
    const int level = LastLoadedLevel();
    if (level < 0) {
        // Nothing valid to restart: let the player choose, as on a first start.
        onChooseDifficulty.Raise();
        return;
    }
    // The puzzle is played afresh, so winning it again counts again.
    GlobalStats::SetIsGameCompleted(false);
    LoadGame(GameManager::GameMode(), level);
}

void SudokuManager::LoadLastSave() {
    // A board that cannot be continued is kept for a person to look at and a new game is
    // asked for; the level walk of the difficulty stays where it was.
    engine::Result<DataGame> saved = GameManager::ReadContinuableGame(true);
    if (!saved) {
        onChooseDifficulty.Raise();
        return;
    }
    // The number matters only when the saved game is a level; for other kinds PutOnBoard ignores
    // it.
    LoadGame(*saved, LastLoadedLevel());
    if (GameManager::IsGamePause()) ads::AdNetworksManager::Current()->ShowInterstitial("");
}

Block* SudokuManager::CurrentSelected() {
    std::optional<int> selected = board_.Selected();
    // The size check covers a selection made on the board while the cells are not built yet.
    return selected && *selected < static_cast<int>(blocks_.size()) ? blocks_[*selected] : nullptr;
}

// ---- player actions ------------------------------------------------------------------------

bool SudokuManager::TakesEntry() const {
    // Without a flow no entry is taken. Callers rely on this: after a true result they may use
    // GameFlow::Current() without a null check.
    const GameFlow* gameFlow = GameFlow::Current();
    return gameFlow != nullptr && gameFlow->AcceptsEntry();
}

void SudokuManager::OnBlockClick(Block& block) {
    if (!TakesEntry()) return;
    board_.Select(block.index);
    UpdateAllBlockUI();
}

void SudokuManager::DeSelectAll() {
    board_.DeSelectAll();
}

void SudokuManager::MoveSelection(int dRow, int dColumn) {
    if (!TakesEntry()) return;
    const std::optional<int> selected = board_.Selected();
    // 40 is the centre cell, row 4 and column 4 counted from 0. With nothing selected, the first
    // move selects it whatever the direction; later moves stop at the edges and do not wrap.
    const int from = selected.value_or(40);
    const int row = selected ? std::clamp(RowOf(from) + dRow, 0, 8) : RowOf(from);
    const int column = selected ? std::clamp(ColumnOf(from) + dColumn, 0, 8) : ColumnOf(from);
    board_.Select(row * 9 + column);
    UpdateAllBlockUI();
}

void SudokuManager::PencilClick() {
    if (!TakesEntry()) return;
    PencilOn = !PencilOn;
    UpdateUI();
    UpdateAllBlockUI();
    GameManager::PlaySound(PencilOn ? pencilOnClip : pencilOffClip);
}

void SudokuManager::SetNumber(int i) {
    if (!TakesEntry() || i < 1 || i > 9) return;
    const std::optional<int> selected = board_.Selected();
    if (!selected || !board_.IsEditable(*selected)) return;
    // The entry, the mistake it may be and the saved board are stored together.
    engine::Prefs::Batch batch;
    if (PencilOn) {
        GameManager::PlaySound(editNoteClip);
        (void)board_.ToggleNote(*selected, i);  // editable and 1-9: always a change
    } else if (board_.EnterDigit(*selected, i, GameManager::AutoRemoveNotes())) {
        GameManager::PlaySound(editValueClip);
        // Judged before the completed units are looked for: a wrong digit adds a mistake and may
        // end the game here.
        CheckForNumer();
        CheckForAnimations();
    }
    SaveSudoku();
    UpdateAllBlockUI();
}

void SudokuManager::EraserClick() {
    if (!TakesEntry()) return;
    const std::optional<int> selected = board_.Selected();
    // When nothing was erased, there is neither a redraw nor a save.
    if (!selected || !board_.Erase(*selected)) return;
    UpdateAllBlockUI();
    SaveSudoku();
}

void SudokuManager::OnUndoAction() {
    if (!TakesEntry()) return;
    const std::optional<int> first = board_.Undo();
    if (!first) return;
    // Selecting the cell that Undo returns takes the player to the place of the change.
    board_.Select(*first);
    UpdateAllBlockUI();
    SaveSudoku();
}

void SudokuManager::OnRedoAction() {
    if (!TakesEntry()) return;
    const std::optional<int> first = board_.Redo();
    if (!first) return;
    board_.Select(*first);
    UpdateAllBlockUI();
    SaveSudoku();
}

void SudokuManager::FillNotes() {
    if (!TakesEntry() || !board_.FillNotes()) return;
    GameManager::PlaySound(editNoteClip);
    SaveSudoku();
    UpdateAllBlockUI();
}

// Shows the reasoning for a hint without spending one. The cell is kept in explained_, and
// FinishExplain later spends the hint on it through GetHint.
void SudokuManager::Explain() {
    if (!TakesEntry()) return;
    if (GameManager::Hints() == 0) {
        if (shell::RewardedVideoButton* button = rewardedVideoButton.get()) button->OnClick();
        return;
    }
    const Explanation explanation = game::Explain(board_);
    // An explanation without a cell is still raised, but it must leave no earlier cell behind for
    // FinishExplain to fill.
    explained_.reset();
    if (explanation.cell >= 0) {
        const GameFlow* gameFlow = GameFlow::Current();
        explained_ = PendingHint{explanation.cell, gameFlow ? gameFlow->session() : 0};
        board_.Select(explanation.cell);
        UpdateAllBlockUI();
    }
    onExplained.Raise(explanation);
}

void SudokuManager::FinishExplain() {
    // Taking the pending hint out clears it, so a second call does nothing. The session must still
    // match, or an explanation from an earlier game would fill a cell of the present one.
    const std::optional<PendingHint> pending = std::exchange(explained_, std::nullopt);
    const GameFlow* gameFlow = GameFlow::Current();
    if (!pending || !TakesEntry() || gameFlow->session() != pending->session) return;
    // Selected again because GetHint works on the selection, which may have moved since the
    // explanation was shown.
    board_.Select(pending->cell);
    GetHint();
}

void SudokuManager::GetHint() {
    if (!TakesEntry()) return;
    if (GameManager::Hints() == 0) {
        if (shell::RewardedVideoButton* button = rewardedVideoButton.get()) button->OnClick();
        return;
    }
    const std::optional<int> selected = board_.Selected();
    if (!selected) {
        shell::Toast::ShowMessage(kSelectCellToast, kSelectCellSeconds);
        return;
    }
    if (!board_.IsEditable(*selected)) return;
    const Cell& cell = board_.cell(*selected);
    // A cell that already holds its solution costs no hint.
    if (cell.num == cell.andNum) return;
    // The hint spent and the digit it put in are stored together.
    engine::Prefs::Batch batch;
    GameManager::SetHints(GameManager::Hints() - 1);
    GameManager::SetHintsUsed(GameManager::HintsUsed() + 1);
    UpdateUI();
    (void)board_.RevealSolution(*selected, GameManager::AutoRemoveNotes());  // checked above
    // A revealed digit can complete a row, column or box just as an entered one can.
    CheckForAnimations();
    SaveSudoku();
    UpdateAllBlockUI();
}

void SudokuManager::GiveOneFreeHint() {
    if (GameManager::Hints() == 0) GameManager::SetHints(1);
}

void SudokuManager::DebugGame() {
    GameManager::SetHints(100);
    // Fills cells 0 to 74 and leaves the last six, 75 to 80, to be played by hand. The 100 hints
    // cover the 75 calls.
    for (int i = 0; i <= 74; ++i) {
        board_.Select(i);
        GetHint();
    }
}

void SudokuManager::SaveSudoku() {
    GameManager::SetSavedGame(board_.ToDataGame());
}

// ---- completed-units cache ---------------------------------------------------------------

void SudokuManager::_CheckLoad() {
    // Read from the preferences on first use; the empty optional means "not read yet", which
    // differs from a list that was read and has no units.
    if (_completed) return;
    _completed = SplitMoves(kit::PrefsManager::GetString(kMovesKey, ""));
}

void SudokuManager::_CntBlock(const PeerList& list) {
    _CheckLoad();
    const std::string id = UnitIdentifier(list);
    if (std::find(_completed->begin(), _completed->end(), id) != _completed->end()) return;
    // A frame later, so the move that completed the unit still sees it as unscored.
    engine::Ref<SudokuManager> self = engine::MakeRef(this);
    kit::Flows::ActionDelayed([self, id] {
        SudokuManager* manager = self.get();
        if (manager == nullptr) return;
        // A reset between the two frames empties the optional, so the list is read again before it
        // is used.
        manager->_CheckLoad();
        manager->_completed->push_back(id);
        kit::PrefsManager::SetString(kMovesKey, JoinMoves(*manager->_completed));
    });
}

// True while the unit is not on the list yet, that is, while it can still score.
bool SudokuManager::IsScoredBlock(const PeerList& list) {
    _CheckLoad();
    const std::string id = UnitIdentifier(list);
    return std::find(_completed->begin(), _completed->end(), id) == _completed->end();
}

void SudokuManager::_ResetMovesCache() {
    // Both copies are cleared: with only the cached one gone, _CheckLoad would read the old units
    // back.
    _completed.reset();
    kit::PrefsManager::SetString(kMovesKey, "");
}

// ---- judging and completion ----------------------------------------------------------------

void SudokuManager::CheckForNumer() {
    const std::optional<int> selected = board_.Selected();
    if (!selected) return;
    const Cell& cell = board_.cell(*selected);
    if (cell.num == cell.andNum) return;
    // The count rises for each wrong entry, even a repeat in the same cell, and correcting the
    // cell does not lower it.
    GameManager::SetMistakes(GameManager::Mistakes() + 1);
    if (!firstMistakeDone) {
        onFirstMistake.Raise(*selected);
        firstMistakeDone = true;
    }
    UpdateUI();
    // The lose screen follows the phase; a loss the phase refuses changes nothing.
    if (GameManager::Mistakes() > 2) {
        if (GameFlow* gameFlow = GameFlow::Current()) gameFlow->Lose();
    }
}

// More than a question: a completed row is also queued for the list of scored units. The column
// and box versions work in the same way.
bool SudokuManager::IsLineCompleted() {
    const PeerList& row = PeersOf(CurrentSelectedIndex()).row;
    if (!board_.IsUnitCompleted(row)) return false;
    _CntBlock(row);
    return true;
}

bool SudokuManager::IsColumCompleted() {
    const PeerList& col = PeersOf(CurrentSelectedIndex()).col;
    if (!board_.IsUnitCompleted(col)) return false;
    _CntBlock(col);
    return true;
}

bool SudokuManager::IsBoxCompleted() {
    const PeerList& box = PeersOf(CurrentSelectedIndex()).box;
    if (!board_.IsUnitCompleted(box)) return false;
    _CntBlock(box);
    return true;
}

bool SudokuManager::IsReportingAmount() {
    if (_isReportingAmountSet) return _isReportingAmount;
    auto* remote = services::FirebaseRemoteConfigController::instance();
    // Until the remote values have arrived the answer is false and is not kept, so the fetched
    // value can still take effect; after that the first answer stays.
    if (remote == nullptr || !remote->isUpdated()) return false;
    _isReportingAmount = remote->GetValue<bool>("is_reporting_amount", false);
    _isReportingAmountSet = true;
    return _isReportingAmount;
}

bool SudokuManager::IsSubmitScoreInMidgame() {
    auto* remote = services::FirebaseRemoteConfigController::instance();
    return remote != nullptr && remote->GetValue<bool>("submit_score_in_midgame", false);
}

void SudokuManager::CheckForAnimations() {
    const Peers& peers = PeersOf(CurrentSelectedIndex());
    bool r = false, b = false, c = false;
    if (IsLineCompleted()) {
        // Asked right after the unit was queued, and still true on its first completion because
        // the list grows a frame later. A unit completed again flashes but no longer scores.
        r = IsScoredBlock(peers.row);
        RunForGame(PlayListAnimation(peers.row));
    }
    if (IsBoxCompleted()) {
        b = IsScoredBlock(peers.box);
        RunForGame(PlayListAnimation(peers.box));
    }
    if (IsColumCompleted()) {
        c = IsScoredBlock(peers.col);
        RunForGame(PlayListAnimation(peers.col));
    }
    if (IsReportingAmount()) {
        if (const std::optional<UnitAmount> amount = AmountFor(r, b, c)) {
            engine::Log(amount->line);
            services::NetworkStatsSender::SubmitAmount(amount->amount, true);
        }
        // Amounts and scores exclude each other: while amounts are reported, no score is sent from
        // here, even if this move earned no amount.
        return;
    }
    const int scored = UnitCount(r, b, c);
    if (scored > 0 && IsSubmitScoreInMidgame())
        services::NetworkStatsSender::SubmitScore(scored, true);
}

void SudokuManager::BlockAnimUpperBg(int index) {
    // Callers may flash before the cells are built; such an index is ignored.
    if (index < 0 || index >= static_cast<int>(blocks_.size())) return;
    engine::Image* cover = blocks_[index]->upperBg.get();
    if (cover == nullptr) return;
    const Theme& theme = CurrentPalette();
    // A cell can lie in two flashing units. Stopping its running tween lets the second flash start
    // from the dark colour without the first one disabling the cover midway.
    engine::Tween::Cancel(*cover);
    cover->SetEnabled(true);
    cover->SetColor(theme.darkColor);
    engine::Ref<engine::Image> ref = engine::MakeRef(cover);
    engine::Tween::Colour(
        *cover, engine::MakeProperty(*cover, &engine::Image::color, &engine::Image::SetColor),
        theme.boxNormalColor, 0.5)
        .OnComplete([ref] {
            // A flash that ends under the pause keeps the cover: the cells stay hidden.
            const GameFlow* gameFlow = GameFlow::Current();
            if (gameFlow != nullptr && gameFlow->CellsHidden()) return;
            if (engine::Image* c = ref.get()) c->SetEnabled(false);
        });
}

// The list is taken by value because the routine outlives the call that started it. The selected
// cell flashes first, then the list in its order, 0.05 s apart.
engine::Routine SudokuManager::PlayListAnimation(PeerList list) {
    BlockAnimUpperBg(CurrentSelectedIndex());
    co_await engine::WaitSeconds{kFlashStep};
    for (int cell : list) {
        BlockAnimUpperBg(cell);
        co_await engine::WaitSeconds{kFlashStep};
    }
}

// Covers the new board while it runs: the flow keeps entries and the clock off until it ends,
// and a pause during it holds.
engine::Routine SudokuManager::PlayNewGameAnimation() {
    for (int row = 0; row < 9; ++row) {
        for (int column = 0; column < 9; ++column) BlockAnimUpperBg(row * 9 + column);
        // One row per step, so the nine rows take 0.45 s. The last covers are still fading when
        // the sweep is declared over.
        co_await engine::WaitSeconds{kFlashStep};
    }
    if (GameFlow* gameFlow = GameFlow::Current()) gameFlow->EndSweep();
}

void SudokuManager::RunForGame(engine::Routine routine) {
    // Sequences belong to the flow, which ends them when another game begins; without a flow they
    // are dropped.
    if (GameFlow* gameFlow = GameFlow::Current()) gameFlow->RunForGame(std::move(routine));
}

engine::Routine SudokuManager::ShowGameOverPopup(bool newBestTime) {
    // Read before DeSelectAll, which clears the selection the rings spread from.
    const int centre = CurrentSelectedIndex();
    const int cRow = RowOf(centre), cCol = ColumnOf(centre);
    board_.DeSelectAll();
    auto flash = [this](int row, int column) {
        if (row >= 0 && row < 9 && column >= 0 && column < 9) BlockAnimUpperBg(row * 9 + column);
    };
    // Distance 8 is the farthest any cell can be, as from one corner to the opposite one. From the
    // centre the rings leave the board after 4, and `flash` skips the cells outside.
    for (int k = 0; k <= 8; ++k) {
        // The square ring at distance k: top and bottom edges, then left and right edges.
        for (int column = cCol - k; column <= cCol + k; ++column) {
            flash(cRow - k, column);
            flash(cRow + k, column);
        }
        for (int row = cRow - k; row <= cRow + k; ++row) {
            flash(row, cCol - k);
            flash(row, cCol + k);
        }
        co_await engine::WaitSeconds{kFlashStep};
    }
    co_await engine::WaitSeconds{0.7};
    if (engine::CanvasGroup* dialog = gameCompletedDailog.get()) {
        engine::Tween::Fade(*dialog,
                            engine::MakeProperty(*dialog, &engine::CanvasGroup::alpha,
                                                 &engine::CanvasGroup::SetAlpha),
                            1.0f, 0.1);
        // Input is let through only now, once the rings have finished; HideWinDialog takes it away
        // again for the next game.
        dialog->SetBlocksRaycasts(true);
        dialog->SetInteractable(true);
    }
    if (engine::Animator* animator = gameCompletedAnimator.get()) animator->Play("GameOver");
    GameManager::PlaySound(gameWinClip);
    onWinShown.Raise();
    if (engine::Label* l = timeLbl.get())
        l->SetText(GameManager::GetTimeString(GameManager::GameTime()));
    if (engine::Label* l = bestTimeLbl.get()) {
        l->SetText(CurrentGame::Kind() == GameKind::Custom
                       ? "-"
                       : GameManager::GetTimeString(GameManager::HighScoreTime()));
    }
    if (engine::Label* l = modeLbl.get()) l->SetText(CurrentGame::FullTitle());
    // Passed in and not worked out here, because the record has already been overwritten with this
    // game's time.
    if (engine::GameObject* mark = newBestMark.get()) mark->SetActive(newBestTime);
    if (engine::Label* l = mistakesLbl.get())
        l->SetText(std::to_string(GameManager::Mistakes()) + "/3");
    if (engine::Label* l = hintsUsedLbl.get()) l->SetText(std::to_string(GameManager::HintsUsed()));
    services::RateUsPopupController::ShowReviewCheck(true, 0.0f);
    ads::AdNetworksManager::Current()->ShowInterstitial("");
}

// ---- redraws -----------------------------------------------------------------------------

void SudokuManager::UpdateAllBlockUI() {
    for (Block* block : blocks_) block->UpdateUI();
    onCellsRedrawn.Raise();
    // Compared with the last known value, so listeners hear of a change and not of every redraw.
    if (CanRedo() != couldRedo_) {
        couldRedo_ = CanRedo();
        onRedoChanged.Raise();
    }
    AfterCompletion();
}

// The completion check that ends every full redraw: count a won game once and start the
// win sequence, or else ask for the in-play interstitial at most once a frame.
void SudokuManager::AfterCompletion() {
    if (blocks_.empty()) return;
    if (!board_.IsGameCompleted()) {
        const double now = engine::Time::time();
        // The time stays the same within a frame, so the two redraws in PutOnBoard lead to one
        // request.
        if (now != timeAdCheck) {
            timeAdCheck = now;
            ads::AdNetworksManager::instance()->_ShowInterstitial(nullptr, "midgame", false, false);
        }
        return;
    }
    // One win per game: the flow takes it only from play (or a board continued complete).
    GameFlow* gameFlow = GameFlow::Current();
    if (gameFlow == nullptr || !gameFlow->Win()) return;
    // A custom puzzle has no difficulty to count it under or to hold its time.
    const GameKind kind = CurrentGame::Kind();
    if (kind == GameKind::Daily) {
        if (const std::optional<int> day = CurrentGame::DailyDay()) DailyRecord::MarkSolved(*day);
    }
    // The stored flag keeps a finished board that is continued later from counting twice. A
    // daily's day is marked outside this check.
    if (!GlobalStats::IsGameCompleted() && kind != GameKind::Custom) {
        const int score = CountWonGame(GameManager::GameMode());
        engine::Log("Completed " + std::to_string(GlobalStats::GamesCompleted()) + " games");
        // The whole score goes out at the win only when neither way of reporting during play is
        // on, since those have already sent their units.
        if (!IsSubmitScoreInMidgame() && !IsReportingAmount()) {
            services::NetworkStatsSender::SubmitScore(score, true);
        }
        GlobalStats::SetIsGameCompleted(true);
        Statistics::GameWon(GameManager::GameMode(), GameManager::GameTime());
    }
    const bool newBestTime = kind != GameKind::Custom && RecordBestTime();
    gameFlow->RunForGame(ShowGameOverPopup(newBestTime));
}

// At the win itself, for the difficulty won: the sequence that shows it may be cut short by a
// new game, which must not take the record with it.
bool SudokuManager::RecordBestTime() {
    // Compared before the record is replaced; the result also decides whether the win dialog shows
    // the new-best mark.
    if (!IsNewBestTime(GameManager::GameTime(), GameManager::HighScoreTime())) return false;
    GameManager::SetHighScoreTime(GameManager::GameTime());
    if (IsReportingAmount()) {
        engine::Log(kBestTimeAmount.line);
        services::NetworkStatsSender::SubmitAmount(kBestTimeAmount.amount, true);
    }
    return true;
}

void SudokuManager::UpdateUI() {
    if (engine::Image* pencil = pencilImage.get())
        pencil->SetColor(PencilOn ? activeColor : deactiveColor);
    if (engine::GameObject* badge = pencilOnBadge.get(); badge && badge->activeSelf() != PencilOn)
        badge->SetActive(PencilOn);
    const int hints = GameManager::Hints();
    // The hint count and the video icon take turns: at zero hints the icon shows, matching GetHint
    // and Explain, which then click the rewarded video button.
    if (engine::GameObject* stock = hintCountObj.get()) stock->SetActive(hints != 0);
    if (engine::GameObject* video = hintAdIconObj.get()) video->SetActive(hints == 0);
    if (engine::Label* label = hintCount.get()) label->SetText(std::to_string(hints));
    if (engine::Label* label = mistakesCount.get()) {
        label->SetText("Mistakes: " + std::to_string(GameManager::Mistakes()) + "/3 ");
    }
    if (engine::Label* label = timeLbl.get())
        label->SetText(GameManager::GetTimeString(GameManager::GameTime()));
    onHeaderChanged.Raise();
}

}  // namespace game
