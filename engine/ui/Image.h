#pragma once

#include "engine/ui/Graphic.h"

namespace engine {

// A flat shape, or an icon drawn in code, filling the object's rectangle.
class Image : public Graphic {
  public:
    ShapeKind shape() const { return shape_; }
    void SetShape(ShapeKind shape) { SetField(shape_, shape); }
    // Canvas units; for rounded rectangles.
    float cornerRadius() const { return cornerRadius_; }
    void SetCornerRadius(float radius) { SetField(cornerRadius_, radius); }
    IconKind icon() const { return icon_; }
    void SetIcon(IconKind icon) { SetField(icon_, icon); }
    // A picture drawn in place of the flat colour (see ShapeCommand::picture); null for none.
    const PicturePtr& picture() const { return picture_; }
    void SetPicture(PicturePtr picture) { SetField(picture_, picture); }

    void Populate(DrawList& list, const GraphicContext& context) const override;

  private:
    ShapeKind shape_ = ShapeKind::Rectangle;
    float cornerRadius_ = 0.0f;
    IconKind icon_ = IconKind::None;
    PicturePtr picture_;
};

}  // namespace engine
