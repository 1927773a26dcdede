#pragma once

#include "engine/ui/LayoutGroup.h"

namespace engine {

// Places children in cells of a fixed size, filling rows (or columns) from a start corner.
// The block of used cells is aligned inside the padded rect by the child alignment.
class GridLayoutGroup final : public LayoutGroup {
  public:
    enum class Corner { UpperLeft, UpperRight, LowerLeft, LowerRight };
    enum class Axis { Horizontal, Vertical };
    // Flexible: as many columns (or rows) as fit the rect.
    enum class Constraint { Flexible, FixedColumnCount, FixedRowCount };

    Vec2 cellSize() const { return cellSize_; }
    void SetCellSize(Vec2 size) { SetField(cellSize_, size); }
    Vec2 spacing() const { return spacing_; }
    void SetSpacing(Vec2 spacing) { SetField(spacing_, spacing); }
    Corner startCorner() const { return startCorner_; }
    void SetStartCorner(Corner corner) { SetField(startCorner_, corner); }
    Axis startAxis() const { return startAxis_; }
    void SetStartAxis(Axis axis) { SetField(startAxis_, axis); }
    Constraint constraint() const { return constraint_; }
    void SetConstraint(Constraint constraint) { SetField(constraint_, constraint); }
    int constraintCount() const { return constraintCount_; }
    // At least 1.
    void SetConstraintCount(int count) { SetField(constraintCount_, count < 1 ? 1 : count); }

  protected:
    void Arrange(const Rect& rect, const std::vector<RectTransform*>& children) override;

  private:
    Vec2 cellSize_{100.0f, 100.0f};
    Vec2 spacing_{};
    Corner startCorner_ = Corner::UpperLeft;
    Axis startAxis_ = Axis::Horizontal;
    Constraint constraint_ = Constraint::Flexible;
    int constraintCount_ = 2;
};

}  // namespace engine
