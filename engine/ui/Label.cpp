/*
 * Measures text for layout and turns it into draw commands. A change of text redraws the label
 * and, where the parent's layout group depends on child sizes, marks that group dirty. InputField
 * draws nothing itself: it pushes its text or placeholder, with a matching colour, into a label.
 */
#include "engine/ui/Label.h"

#include "engine/core/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/RectTransform.h"

namespace engine {
namespace {
// Not owned: whoever sets it must keep it alive. While it is null, labels report zero sizes.
TextMeasurer* g_measurer = nullptr;
}

void Label::SetTextMeasurer(TextMeasurer* measurer) {
    g_measurer = measurer;
}
TextMeasurer* Label::textMeasurer() {
    return g_measurer;
}

float Label::preferredWidth() const {
    if (g_measurer == nullptr || text_.empty()) return 0.0f;
    return g_measurer->Measure(text_, fontSize_, bold_, 0.0f).x;
}

void Label::SetText(std::string text) {
    if (text == text_) return;
    text_ = std::move(text);
    SizeChanged();
}

void Label::SizeChanged() {
    SetDirty();
    if (const GameObject* parent = gameObject().parent()) {
        LayoutGroup* group = parent->GetComponent<LayoutGroup>();
        if (group != nullptr && group->UsesChildSizes()) group->SetDirty();
    }
}

// Measured in pixels at the canvas's scale, as the renderer draws and wraps it, so the lines
// counted here are the lines drawn.
LayoutSizes Label::LayoutSizesAlong(int axis) const {
    LayoutSizes sizes;
    if (g_measurer == nullptr || text_.empty()) return sizes;
    const RectTransform* rt = rectTransform();
    const Canvas* canvas = rt != nullptr ? rt->canvas() : nullptr;
    const float scale = canvas != nullptr ? canvas->scaleFactor() : 1.0f;
    // Written this way round to reject NaN as well as zero, since the result is divided by the
    // scale below.
    if (!(scale > 0.0f)) return sizes;
    // Only the height depends on wrapping, so the label's width must be final before its height is
    // asked for.
    const float wrapWidth = axis == 1 && wrap_ && rt != nullptr ? rt->rect().width * scale : 0.0f;
    const Vec2 size = g_measurer->Measure(text_, fontSize_ * scale, bold_, wrapWidth);
    // Back to canvas units: at scale 0.5 a 48 unit font is measured at 24 pixels, and a width of
    // 60 pixels is reported as 120.
    sizes.preferred = size[axis] / scale;
    return sizes;
}

void Label::Populate(DrawList& list, const GraphicContext& context) const {
    const Color color = EffectiveColor(context);
    if (color.a <= 0.0f || text_.empty()) return;
    TextCommand text;
    text.rect = context.screenRect;
    text.text = text_;
    text.fontSize = fontSize_ * context.pixelsPerUnit;
    text.color = color;
    text.alignment = alignment_;
    text.wrap = wrap_;
    text.bold = bold_;
    list.AddText(std::move(text), context.clip);
}

void InputField::SetText(std::string text) {
    text_ = std::move(text);
    Refresh();
}

void InputField::SetPlaceholder(std::string placeholder) {
    placeholder_ = std::move(placeholder);
    Refresh();
}

void InputField::SetTextComponent(Label* label) {
    label_ = MakeRef(label);
    if (label != nullptr) {
        // Read before Refresh, which may write the faded placeholder colour into the label.
        textColor_ = label->color();
        colorKnown_ = true;
    }
    Refresh();
}

void InputField::Refresh() {
    Label* label = label_.get();
    if (label == nullptr) return;
    const bool empty = text_.empty();
    label->SetText(empty ? placeholder_ : text_);
    // Starts from the saved colour, not the label's current one, so repeated refreshes do not fade
    // it further: an alpha of 0.8 gives 0.4 each time.
    if (colorKnown_)
        label->SetColor(empty ? textColor_.WithAlpha(textColor_.a * 0.5f) : textColor_);
}

}  // namespace engine
