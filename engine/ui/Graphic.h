#pragma once

#include "engine/core/Behaviour.h"
#include "engine/ui/Color.h"
#include "engine/ui/DrawList.h"

namespace engine {

class RectTransform;

// What a graphic needs to turn itself into draw commands.
struct GraphicContext {
    Rect screenRect;        // the object's rectangle in pixels (unrotated size, centred)
    float rotation = 0.0f;  // degrees, clockwise on screen
    float pixelsPerUnit = 1.0f;
    float alpha = 1.0f;  // canvas groups' alpha, multiplied down the tree
    Rect clip;           // empty: none
};

// Something drawn on a canvas. A graphic with raycastTarget catches pointer presses for
// itself and its parents. Setters that change what is drawn mark the object's draw item, so
// only changed graphics are drawn again.
class Graphic : public Behaviour {
  public:
    Graphic();
    ~Graphic() override;

    const Color& color() const { return color_; }
    void SetColor(const Color& color);
    // Multiplied onto the colour when drawn: buttons tint their graphic while pressed
    // without touching the colour the game set.
    const Color& tint() const { return tint_; }
    void SetTint(const Color& tint);
    bool raycastTarget() const { return raycastTarget_; }
    void SetRaycastTarget(bool on) { raycastTarget_ = on; }

    RectTransform* rectTransform() const;

    // Appends this graphic's commands; an invisible graphic appends none.
    virtual void Populate(DrawList& list, const GraphicContext& context) const = 0;

  protected:
    void OnEnable() override { SetDirty(); }
    void OnDisable() override { SetDirty(); }
    // What it draws changed: its object's draw item is drawn again.
    void SetDirty() const;
    template <class T>
    void SetField(T& field, const T& value) {
        if (field == value) return;
        field = value;
        SetDirty();
    }

    Color EffectiveColor(const GraphicContext& context) const {
        return {color_.r * tint_.r, color_.g * tint_.g, color_.b * tint_.b,
                color_.a * tint_.a * context.alpha};
    }

  private:
    Color color_ = colors::kWhite;
    Color tint_ = colors::kWhite;
    bool raycastTarget_ = true;
};

}  // namespace engine
