/*
 * Draws one Sudoku cell from the board's data and builds the object tree it is drawn with.
 * Template creates the children and wires their refs into Block and CellSizer; Start then clears
 * the notes and calls UpdateUI, which turns the Cell, the selection, the settings and the palette
 * into cover, mark, digit or notes, and background. No contents are kept here: data() reaches
 * through owner_ into the shared Board, so owner_ and index must be set first. Start and UpdateUI
 * do nothing without an owner, while the other methods that read the board assume one.
 */
#include "game/board/Block.h"

#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/tween/Tween.h"
#include "engine/ui/GridLayoutGroup.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiBuild.h"
#include "game/board/GameFlow.h"
#include "game/board/GameManager.h"
#include "game/board/Palette.h"
#include "game/board/SudokuManager.h"

namespace game {
namespace {

// A cell's digit and its notes, as fractions of the cell's side. A note fills the height of
// its third of the cell, so it reads at every board size: its ink is over half the digit's.
constexpr float kDigitScale = 0.62f;
constexpr float kNoteScale = 0.34f;

// Keeps the digit and the notes sized to the cell, whatever size the board gets.
class CellSizer : public engine::Behaviour {
  public:
    engine::Ref<engine::Label> digit;
    engine::Ref<engine::GridLayoutGroup> notes;
    std::array<engine::Ref<engine::Label>, 9> noteLabels;

  protected:
    void LateUpdate() override {
        const engine::RectTransform* rt = GetComponent<engine::RectTransform>();
        if (rt == nullptr) return;
        const float size = rt->rect().width;
        // Work is done only when the width changes; size_ starts at -1, so the first real width
        // always counts as a change. A width of 90 gives a digit of 55.8, note slots of 30 by 30
        // and notes of 30.6.
        if (size == size_) return;
        // Stored before the refs are tested, so a label wired later gets no size until the width
        // changes again.
        size_ = size;
        if (engine::Label* l = digit.get()) l->SetFontSize(size * kDigitScale);
        if (engine::GridLayoutGroup* g = notes.get()) g->SetCellSize({size / 3.0f, size / 3.0f});
        for (const auto& ref : noteLabels) {
            if (engine::Label* l = ref.get()) l->SetFontSize(size * kNoteScale);
        }
    }

  private:
    float size_ = -1.0f;
};

}  // namespace

std::string Block::GetName() const {
    return gameObject().name();
}

const Cell& Block::data() const {
    return owner_->board().cell(index);
}
// Hands out the board's own cell, so a write through it changes the game state at once but redraws
// nothing.
Cell& Block::data() {
    return owner_->board().cell(index);
}

// The selected flag is left as it was, and the caller has to call UpdateUI to show the new
// contents.
void Block::SetDataBlock(const DataBlock& record) {
    Cell& cell = data();
    cell.num = record.num;
    cell.canEdit = record.canEdit;
    cell.andNum = record.andNum;
    cell.hintNum = record.hintNum;
}

bool Block::IsRigthInput() const {
    return owner_->board().IsRigthInput(index);
}
bool Block::IsWoungInput() const {
    return owner_->board().IsWoungInput(index);
}

bool Block::HoldsSelectedDigit() const {
    const Board& board = owner_->board();
    const std::optional<int> selected = board.Selected();
    // Zero means empty. Without the n != 0 test below, selecting an empty cell would match every
    // other empty cell on the board.
    const int n = num();
    return selected && GameManager::HighlightIdenticalNumbers() && n != 0 &&
           board.cell(*selected).num == n;
}

bool Block::IsIdenticalNumber() const {
    const Board& board = owner_->board();
    const std::optional<int> selected = board.Selected();
    if (!selected) return false;
    if (HoldsSelectedDigit()) return true;
    // Sharing a box, row or column works both ways, so looking for the selected cell among this
    // cell's peers is enough. This half does not depend on the highlight setting.
    const Peers& peers = PeersOf(index);
    for (const PeerList* list : {&peers.box, &peers.row, &peers.col}) {
        for (int peer : *list) {
            if (peer == *selected) return true;
        }
    }
    return false;
}

void Block::Start() {
    if (owner_ == nullptr) return;
    // Notes put on the board before Start runs are wiped here, so restored notes have to be
    // written after it.
    data().hintNum = {};
    UpdateUI();
}

void Block::UpdateUI() {
    if (owner_ == nullptr) return;
    const Theme& theme = CurrentPalette();
    engine::Image* cover = upperBg.get();
    const GameFlow* gameFlow = GameFlow::Current();
    if (gameFlow != nullptr && gameFlow->CellsHidden()) {
        if (cover != nullptr) {
            cover->SetEnabled(true);
            // A running flash (the new-board sweep runs while paused) ends on this colour.
            if (!engine::Tween::IsTweening(*cover)) cover->SetColor(theme.boxNormalColor);
        }
        // Everything under the cover keeps its last look, so UpdateUI must run again once the
        // cells are no longer hidden.
        return;
    }
    // While a flash is running the cover is left alone, as switching it off would cut the flash
    // short.
    if (cover != nullptr && !engine::Tween::IsTweening(*cover)) cover->SetEnabled(false);

    // With the duplicate setting on, an entry of 7 where andNum is 5 counts as wrong; an empty
    // cell never does. canEdit is not part of this test, so the mark and the digit's colour check
    // it themselves.
    const Cell& cell = data();
    const bool wrongShown =
        GameManager::HighlightDuplicate() && cell.num != 0 && cell.num != cell.andNum;
    if (engine::Image* mark = wrongMark.get()) {
        // The mark tells a wrong entry without its colour, for players who cannot tell red.
        mark->SetEnabled(wrongShown && cell.canEdit);
        mark->SetColor(theme.wroungNumColor);
    }
    if (cell.num != 0) {
        if (engine::GameObject* notes = hintParent.get()) notes->SetActive(false);
        if (engine::Label* label = lbl.get()) {
            label->SetText(std::to_string(cell.num));
            label->SetColor(!cell.canEdit
                                ? theme.defultNumColor
                                : (wrongShown ? theme.wroungNumColor : theme.rightNumColor));
        }
    } else {
        if (engine::GameObject* notes = hintParent.get()) notes->SetActive(true);
        // Notes are refreshed only while the cell is empty; under a digit they are hidden but stay
        // in hintNum.
        UpdateHint();
        if (engine::Label* label = lbl.get()) label->SetText("");
    }

    engine::Image* background = bg.get();
    if (background == nullptr) return;
    const std::optional<int> selected = owner_->board().Selected();
    // The first match wins, so the order is the priority. HoldsSelectedDigit must come before
    // IsIdenticalNumber, which is also true for such cells and would give them the plain peer
    // colour.
    if (cell.selected) {
        background->SetColor(theme.boxSelectedColor);
    } else if (wrongShown && selected && owner_->board().cell(*selected).num == cell.num) {
        background->SetColor(theme.boxWithWorngNum);
    } else if (HoldsSelectedDigit()) {
        background->SetColor(theme.boxIdentical);
    } else if (IsIdenticalNumber()) {
        background->SetColor(theme.boxHighlight);
    } else {
        background->SetColor(theme.boxNormalColor);
    }
}

void Block::UpdateHint() {
    const Theme& theme = CurrentPalette();
    const Cell& cell = data();
    for (int k = 0; k < 9; ++k) {
        engine::Label* label = hintLbl[k].get();
        if (label == nullptr) continue;
        // Slot k stands for digit k + 1, so hintNum[0] shows "1". An unset note gets empty text
        // and its label stays active, which keeps the other notes in their places.
        label->SetText(cell.hintNum[k] ? std::to_string(k + 1) : "");
        label->SetColor(theme.hintNumColor);
    }
}

// The refs are filled in here, but index stays 0 and owner_ null; whoever creates the cell has to
// set both.
engine::Prefab Block::Template() {
    return {"Cell", [](engine::GameObject& root) {
                namespace ui = engine::ui;
                root.AddComponent<engine::RectTransform>();
                engine::Image& background = ui::AddImage(root, engine::colors::kWhite);
                engine::Button& button = root.AddComponent<engine::Button>();
                button.SetTargetGraphic(&background);
                Block& block = root.AddComponent<Block>();
                block.bg = engine::MakeRef(&background);
                block.btn = engine::MakeRef(&button);

                engine::GameObject& digit = ui::CreateChild(root, "Digit");
                ui::Stretch(digit);
                // The font size here, like that of the notes below, only holds until CellSizer
                // first runs.
                engine::Label& label = ui::AddLabel(digit, "", 60, engine::colors::kBlack);
                block.lbl = engine::MakeRef(&label);

                // A bar under the digit, sized with the cell.
                engine::GameObject& underline = ui::CreateChild(root, "WrongMark");
                ui::Place(underline, {0.28f, 0.13f}, {0.72f, 0.19f}, {0.5f, 0.5f}, {}, {});
                engine::Image& mark = ui::AddImage(underline, engine::colors::kBlack,
                                                   engine::ShapeKind::RoundedRectangle, 4.0f);
                // Like the cover, the mark takes no part in hit testing, so a tap on it still
                // reaches the cell's button.
                mark.SetRaycastTarget(false);
                mark.SetEnabled(false);
                block.wrongMark = engine::MakeRef(&mark);

                engine::GameObject& notes = ui::CreateChild(root, "Hints");
                ui::Stretch(notes);
                auto& grid = notes.AddComponent<engine::GridLayoutGroup>();
                grid.SetConstraint(engine::GridLayoutGroup::Constraint::FixedColumnCount);
                // Nine notes in three columns make three rows, which is why CellSizer gives each
                // slot a third of the cell's side.
                grid.SetConstraintCount(3);
                block.hintParent = notes.ref();
                CellSizer& sizer = root.AddComponent<CellSizer>();
                sizer.digit = block.lbl;
                sizer.notes = engine::MakeRef(&grid);
                for (int k = 0; k < 9; ++k) {
                    engine::GameObject& note =
                        ui::CreateChild(notes, "Hint" + std::to_string(k + 1));
                    engine::Label& noteLabel = ui::AddLabel(note, "", 24, engine::colors::kBlack);
                    block.hintLbl[k] = engine::MakeRef(&noteLabel);
                    sizer.noteLabels[k] = block.hintLbl[k];
                }

                engine::GameObject& coverObject = ui::CreateChild(root, "Cover");
                ui::Stretch(coverObject);
                engine::Image& cover = ui::AddImage(coverObject, engine::colors::kWhite);
                cover.SetRaycastTarget(false);
                cover.SetEnabled(false);
                block.upperBg = engine::MakeRef(&cover);
            }};
}

}  // namespace game
