#pragma once

#include "engine/core/Behaviour.h"

namespace engine {

class RectTransform;

// Sizes its object to what the layout group on the same object needs: along each fitted
// axis the object's size becomes the group's preferred (or minimum) size, children, padding
// and spacing included, growing from its pivot. Fitting is part of the group's lazy layout:
// a child that changes size or text refits it at the next geometry query. Without a layout
// group on the object it does nothing.
class ContentSizeFitter : public Behaviour {
  public:
    enum class FitMode { Unconstrained, MinSize, PreferredSize };

    ContentSizeFitter();
    ~ContentSizeFitter() override;

    FitMode horizontalFit() const { return fit_[0]; }
    void SetHorizontalFit(FitMode mode) { Set(0, mode); }
    FitMode verticalFit() const { return fit_[1]; }
    void SetVerticalFit(FitMode mode) { Set(1, mode); }

    // Sets the size of `rect` (its own object's) on the fitted axes; true when it changed.
    bool Fit(RectTransform& rect) const;

  protected:
    void OnEnable() override { Changed(); }
    void OnDisable() override { Changed(); }

  private:
    void Set(int axis, FitMode mode);
    void Changed();

    FitMode fit_[2] = {FitMode::Unconstrained, FitMode::Unconstrained};
};

}  // namespace engine
