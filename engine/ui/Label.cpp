#include "engine/ui/Label.h"

namespace engine {
namespace {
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
    if (colorKnown_)
        label->SetColor(empty ? textColor_.WithAlpha(textColor_.a * 0.5f) : textColor_);
}

}  // namespace engine
