#pragma once

#include "engine/core/Behaviour.h"
#include "engine/ui/Geometry.h"

namespace engine {

class RectTransform;

// Clips what lies below its object to the object's rectangle on screen: every descendant's
// graphics draw only inside it (the object's own graphics are not clipped), and presses
// outside it do not reach them. Masks inside masks clip to the overlap of their rectangles; a
// rotated mask clips to its bounding box on screen. A descendant's drawing follows the mask
// as it moves, since a change of the mask's geometry reaches everything below it.
class RectMask : public Behaviour {
  public:
    RectMask();
    ~RectMask() override;

  protected:
    void OnEnable() override;
    void OnDisable() override;
};

// The part of the screen (pixels, origin top-left) that the enabled masks above `rect` leave
// to it: false when no mask is above it, else true with `visible` set (empty when the masks
// leave nothing). Walks the tree; the renderer and hit tests use their retained copy.
bool MaskedScreenRect(const RectTransform& rect, Rect& visible);

}  // namespace engine
