/*
 * Turns an image into one shape command, or none when its effective alpha is zero.
 */
#include "engine/ui/Image.h"

namespace engine {

void Image::Populate(DrawList& list, const GraphicContext& context) const {
    const Color color = EffectiveColor(context);
    if (color.a <= 0.0f) return;
    ShapeCommand shape;
    shape.rect = context.screenRect;
    shape.color = color;
    shape.shape = shape_;
    // The rectangle is already in pixels, so the radius must be scaled too: 10 units at 2 pixels
    // per unit become 20.
    shape.cornerRadius = cornerRadius_ * context.pixelsPerUnit;
    shape.icon = icon_;
    shape.rotationDegrees = context.rotation;
    shape.picture = picture_;
    list.AddShape(shape, context.clip);
}

}  // namespace engine
