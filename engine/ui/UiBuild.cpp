/*
 * Builds UI objects in code, with their components already wired to each other. The small helpers
 * create a child with a rect transform, set its geometry and add an image or a label; the button,
 * switch and scroll view makers are composed from them and return references to the parts for
 * further changes. Child order matters throughout, since children are drawn in order and later
 * ones cover earlier ones.
 */
#include "engine/ui/UiBuild.h"

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/platform/Log.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/ContentSizeFitter.h"
#include "engine/ui/LinearLayoutGroup.h"
#include "engine/ui/RectMask.h"
#include "engine/ui/ScrollRect.h"

namespace engine::ui {

GameObject& CreateCanvas(World& world, std::string name, int sortingOrder, Vec2 reference,
                         float matchWidthOrHeight) {
    GameObject& object = world.Create(std::move(name));
    object.AddComponent<RectTransform>();
    Canvas& canvas = object.AddComponent<Canvas>();
    canvas.SetSortingOrder(sortingOrder);
    CanvasScaler& scaler = object.AddComponent<CanvasScaler>();
    scaler.SetUiScaleMode(CanvasScaler::ScaleMode::ScaleWithScreenSize);
    scaler.SetReferenceResolution(reference);
    scaler.SetMatchWidthOrHeight(matchWidthOrHeight);
    return object;
}

GameObject& CreateChild(GameObject& parent, std::string name) {
    GameObject& child = parent.world().Create(std::move(name), &parent);
    child.AddComponent<RectTransform>();
    return child;
}

GameObject& CreateTopRow(GameObject& parent, std::string name, float top, float width,
                         float height, float x) {
    GameObject& object = CreateChild(parent, std::move(name));
    // Anchor and pivot both sit at the middle of the top edge, and y points up, so the distance is
    // negated: top 40 with height 100 covers 40 to 140 units below the parent's top edge. x shifts
    // the row from the parent's centre line.
    Place(object, {0.5f, 1.0f}, {0.5f, 1.0f}, {0.5f, 1.0f}, {x, -top}, {width, height});
    return object;
}

// Adds a rect transform if the object has none. sizeDelta is added to the span between the
// anchors, so it is the plain size when the anchors coincide, while a negative value shrinks a
// stretched side.
RectTransform& Place(GameObject& object, Vec2 anchorMin, Vec2 anchorMax, Vec2 pivot,
                     Vec2 anchoredPosition, Vec2 sizeDelta) {
    RectTransform* rt = object.GetComponent<RectTransform>();
    if (rt == nullptr) rt = &object.AddComponent<RectTransform>();
    rt->SetAnchors(anchorMin, anchorMax);
    rt->SetPivot(pivot);
    rt->SetSizeDelta(sizeDelta);
    rt->SetAnchoredPosition(anchoredPosition);
    return *rt;
}

RectTransform& Stretch(GameObject& object, Padding inset) {
    RectTransform& rt = Place(object, {0, 0}, {1, 1}, {0.5f, 0.5f}, {}, {});
    // The offsets replace the zero position and size set above. The upper corner is measured from
    // the parent's top right, hence the minus signs: a right inset of 10 becomes -10.
    rt.SetOffsetMin({inset.left, inset.bottom});
    rt.SetOffsetMax({-inset.right, -inset.top});
    return rt;
}

Image& AddImage(GameObject& object, Color color, ShapeKind shape, float cornerRadius) {
    Image& image = object.AddComponent<Image>();
    image.SetColor(color);
    image.SetShape(shape);
    image.SetCornerRadius(cornerRadius);
    return image;
}

Label& AddLabel(GameObject& object, std::string text, float fontSize, Color color,
                TextAnchor alignment, bool bold) {
    Label& label = object.AddComponent<Label>();
    label.SetText(std::move(text));
    label.SetFontSize(fontSize);
    label.SetColor(color);
    label.SetAlignment(alignment);
    label.SetBold(bold);
    return label;
}

// The button itself is not placed, so the caller sets its position and size; the caption is
// stretched over it and follows whatever size it gets.
ButtonParts CreateButton(GameObject& parent, std::string name, std::string text, float fontSize,
                         Color background, Color textColor, float cornerRadius) {
    GameObject& object = CreateChild(parent, std::move(name));
    Image& image = AddImage(object, background,
                            cornerRadius > 0 ? ShapeKind::RoundedRectangle : ShapeKind::Rectangle,
                            cornerRadius);
    Button& button = object.AddComponent<Button>();
    button.SetTargetGraphic(&image);
    GameObject& caption = CreateChild(object, "Label");
    Stretch(caption);
    Label& label = AddLabel(caption, std::move(text), fontSize, textColor);
    return {button, image, label};
}

namespace {

// Keeps a switch's knob on the side that matches its toggle.
class SwitchKnob : public Behaviour {
  public:
    Ref<Toggle> toggle;

  protected:
    // The toggle's value is read here instead of being taken from its event, so the knob also
    // follows SetIsOnWithoutNotify, which raises none.
    void LateUpdate() override {
        const Toggle* t = toggle.get();
        RectTransform* rt = GetComponent<RectTransform>();
        if (t == nullptr || rt == nullptr) return;
        const float side = t->isOn() ? 1.0f : 0.0f;
        // Anchor and pivot move to the same side, so the knob keeps 8 units from that edge. On the
        // 150 wide track the 68 wide knob covers 8 to 76 when off and 74 to 142 when on.
        rt->SetAnchors({side, 0.5f}, {side, 0.5f});
        rt->SetPivot({side, 0.5f});
        rt->SetAnchoredPosition({t->isOn() ? -8.0f : 8.0f, 0.0f});
    }
};

}  // namespace

ToggleParts CreateToggle(GameObject& parent, std::string name, Color trackColor, Color onColor,
                         Color knobColor) {
    GameObject& object = CreateChild(parent, std::move(name));
    Place(object, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {}, {150.0f, 84.0f});
    // The radius is half the height of 84, which makes the ends full half circles.
    Image& track = AddImage(object, trackColor, ShapeKind::RoundedRectangle, 42.0f);
    Toggle& toggle = object.AddComponent<Toggle>();
    toggle.SetTargetGraphic(&track);

    GameObject& fillObject = CreateChild(object, "Fill");
    Stretch(fillObject);
    Image& fill = AddImage(fillObject, onColor, ShapeKind::RoundedRectangle, 42.0f);
    fill.SetRaycastTarget(false);
    // Applies the current state at once, so the fill starts hidden because a new toggle is off.
    toggle.SetGraphic(&fill);

    // Created after the fill so that it is drawn over it. A diameter of 68 in a height of 84
    // leaves 8 units above and below, the same as at the sides.
    GameObject& knobObject = CreateChild(object, "Knob");
    Place(knobObject, {0, 0.5f}, {0, 0.5f}, {0, 0.5f}, {8.0f, 0.0f}, {68.0f, 68.0f});
    Image& knob = AddImage(knobObject, knobColor, ShapeKind::Circle);
    knob.SetRaycastTarget(false);
    knobObject.AddComponent<SwitchKnob>().toggle = MakeRef(&toggle);
    return {toggle, track, fill, knob};
}

namespace {

constexpr Color kIndicatorColor{0.0f, 0.0f, 0.0f, 0.28f};
constexpr float kIndicatorWidth = 10.0f;
constexpr float kIndicatorInset = 8.0f;

}  // namespace

ScrollViewParts CreateScrollView(GameObject& parent, std::string name) {
    GameObject& viewport = CreateChild(parent, std::move(name));
    Stretch(viewport);
    GameObject& content = CreateChild(viewport, "Content");
    // Stretched across the viewport's width with no height of its own; the height comes from the
    // size fitter that AddScrollRect adds on finding the layout group.
    Place(content, {0, 1}, {1, 1}, {0.5f, 1}, {}, {});
    auto& layout = content.AddComponent<VerticalLayoutGroup>();
    layout.SetChildControlWidth(true);
    layout.SetChildControlHeight(true);
    layout.SetChildForceExpandWidth(true);
    layout.SetChildForceExpandHeight(false);
    return AddScrollRect(viewport, content);
}

// Components already on the two objects are kept and only the lacking ones are added, but a new
// Scrollbar child is made on each call, so call it once per viewport.
ScrollViewParts AddScrollRect(GameObject& viewport, GameObject& content) {
    if (content.parent() != &viewport) {
        LogError("AddScrollRect: '" + content.name() + "' is not a child of '" + viewport.name() +
                 "'; it is moved there, as a scroll rect scrolls a child of its viewport");
        content.SetParent(&viewport);
    }
    if (viewport.GetComponent<RectTransform>() == nullptr) viewport.AddComponent<RectTransform>();
    RectTransform* rt = content.GetComponent<RectTransform>();
    if (rt == nullptr) rt = &content.AddComponent<RectTransform>();

    // Pinned to the top with its height kept, so it starts showing its top and a content that
    // fits stays where it is.
    const float height = rt->rect().height;
    // With the pivot on the top edge, content that changes height later grows downwards and its
    // top stays put.
    rt->SetPivot({rt->pivot().x, 1.0f});
    rt->SetInsetAndSizeFromParentEdge(RectTransform::Edge::Top, 0.0f, height);
    // Only content with a layout group has a preferred height to follow; other content keeps the
    // height it came with.
    if (content.GetComponent<LayoutGroup>() != nullptr &&
        content.GetComponent<ContentSizeFitter>() == nullptr) {
        content.AddComponent<ContentSizeFitter>().SetVerticalFit(
            ContentSizeFitter::FitMode::PreferredSize);
    }

    if (viewport.GetComponent<RectMask>() == nullptr) viewport.AddComponent<RectMask>();
    // The clear image draws nothing visible but gives the empty space between items a graphic that
    // pointers can hit.
    if (viewport.GetComponent<Graphic>() == nullptr) AddImage(viewport, colors::kClear);

    GameObject& track = CreateChild(viewport, "Scrollbar");
    // Runs along the right edge, 8 units in from it. The negative height takes the inset off both
    // ends: a viewport 1000 high gets a track of 984.
    Place(track, {1, 0}, {1, 1}, {1, 0.5f}, {-kIndicatorInset, 0},
          {kIndicatorWidth, -2 * kIndicatorInset});
    GameObject& handle = CreateChild(track, "Handle");
    Image& indicator =
        AddImage(handle, kIndicatorColor, ShapeKind::RoundedRectangle, kIndicatorWidth / 2);
    indicator.SetRaycastTarget(false);

    ScrollRect* scroll = viewport.GetComponent<ScrollRect>();
    if (scroll == nullptr) scroll = &viewport.AddComponent<ScrollRect>();
    scroll->SetContent(rt);
    scroll->SetScrollIndicator(handle.GetComponent<RectTransform>());
    return {viewport, content, *scroll, indicator};
}

}  // namespace engine::ui
