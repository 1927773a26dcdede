#include "engine/ui/Graphic.h"

#include "engine/core/GameObject.h"
#include "engine/ui/LayoutStamps.h"
#include "engine/ui/RectTransform.h"

namespace engine {

// A graphic joining or leaving an object changes the commands its draw item holds.
Graphic::Graphic() {
    ui_detail::BumpStructure();
}
Graphic::~Graphic() {
    ui_detail::BumpStructure();
}

void Graphic::SetColor(const Color& color) {
    SetField(color_, color);
}

void Graphic::SetTint(const Color& tint) {
    SetField(tint_, tint);
}

void Graphic::SetDirty() const {
    if (const RectTransform* rect = GetComponent<RectTransform>()) rect->MarkDrawDirty();
}

RectTransform* Graphic::rectTransform() const {
    return GetComponent<RectTransform>();
}

}  // namespace engine
