#pragma once

#include <string>

#include "engine/ui/Graphic.h"
#include "engine/ui/LayoutElement.h"

namespace engine {

// A text label. Sizes are canvas units; the renderer draws them at the canvas's scale.
// Labels do not catch pointer presses unless asked to. To a layout group that controls its
// children's sizes a label reports its text's size: the width of its longest line, and the
// height of its lines (a wrapping label's at its current width, so a vertical group that sets
// the widths first gives it as many lines as it needs).
class Label : public Graphic, public LayoutSource {
  public:
    Label() { SetRaycastTarget(false); }

    const std::string& text() const { return text_; }
    void SetText(std::string text);
    float fontSize() const { return fontSize_; }
    void SetFontSize(float size) { SetSizing(fontSize_, size); }
    TextAnchor alignment() const { return alignment_; }
    void SetAlignment(TextAnchor alignment) { SetField(alignment_, alignment); }
    bool wrap() const { return wrap_; }
    void SetWrap(bool wrap) { SetSizing(wrap_, wrap); }
    bool bold() const { return bold_; }
    void SetBold(bool bold) { SetSizing(bold_, bold); }

    // The width the text needs on one line, in canvas units (0 without a text measurer).
    float preferredWidth() const;

    void Populate(DrawList& list, const GraphicContext& context) const override;
    LayoutSizes LayoutSizesAlong(int axis) const override;

    // The renderer's measurer, shared by every label; tests may set a stand-in.
    static void SetTextMeasurer(TextMeasurer* measurer);
    static TextMeasurer* textMeasurer();

  private:
    // What it draws and the size it needs changed: its item redraws and a parent group that
    // sizes its children lays out again.
    void SizeChanged();
    template <class T>
    void SetSizing(T& field, const T& value) {
        if (field == value) return;
        field = value;
        SizeChanged();
    }

    std::string text_;
    float fontSize_ = 48.0f;
    TextAnchor alignment_ = TextAnchor::MiddleCenter;
    bool wrap_ = false;
    bool bold_ = false;
};

// A field that shows a text, or a greyed placeholder while the text is empty. It shows;
// typing is not supported.
class InputField : public Behaviour {
  public:
    const std::string& text() const { return text_; }
    void SetText(std::string text);
    void SetPlaceholder(std::string placeholder);
    // The label that shows the text; a child made by the owner.
    void SetTextComponent(Label* label);

  private:
    void Refresh();
    std::string text_;
    std::string placeholder_;
    Ref<Label> label_;
    Color textColor_ = colors::kBlack;
    bool colorKnown_ = false;
};

}  // namespace engine
