#pragma once

#include <array>
#include <string>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "game/board/Board.h"

namespace engine {
struct Prefab;
}

namespace game {

class SudokuManager;

// One cell on screen. Its contents live in the board controller's Board (the rules work on
// them without any screen); the cell draws them and takes the taps.
class Block : public engine::Behaviour {
  public:
    // The board position, 0–80; the object is named with it ("00" … "80").
    int index = 0;

    engine::Ref<engine::Image> bg;               // background
    engine::Ref<engine::Image> upperBg;          // cover: pause and flashes
    engine::Ref<engine::Label> lbl;              // the digit
    engine::Ref<engine::Image> wrongMark;        // underlines a wrong entry, beyond its colour
    engine::Ref<engine::GameObject> hintParent;  // the notes, shown while empty
    std::array<engine::Ref<engine::Label>, 9> hintLbl;
    engine::Ref<engine::Button> btn;

    std::string GetName() const;
    const Cell& data() const;
    Cell& data();
    int num() const { return data().num; }
    bool selected() const { return data().selected; }
    bool canEdit() const { return data().canEdit; }
    int andNum() const { return data().andNum; }

    DataBlock GetDataBlock() const { return Board::ToDataBlock(data()); }
    void SetDataBlock(const DataBlock& record);

    bool IsRigthInput() const;
    bool IsWoungInput() const;
    bool IsIdenticalNumber() const;
    // The half of IsIdenticalNumber that is about the digit: the switch is on and this cell
    // holds the selected cell's digit. Such a cell is drawn apart from a mere peer.
    bool HoldsSelectedDigit() const;

    void UpdateUI();
    void UpdateHint();

    // The cell's look: a flat square with a digit, a 3 × 3 grid of notes and a cover.
    static engine::Prefab Template();

  protected:
    void Start() override;

  private:
    friend class SudokuManager;
    SudokuManager* owner_ = nullptr;
};

}  // namespace game
