/*
 * Builds a veil over the whole screen with a status pill in its middle, and returns it hidden for
 * the caller to switch on. The veil is both the backdrop and the target of a button, so taps land
 * on it. Colours come from the theme painter; only the veil needs a function of its own, to stay
 * translucent. While the layer is active, a small behaviour on it hides the pill whenever a native
 * dialog is showing.
 */
#include "scene/VpnLooks.h"

#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/UiBuild.h"
#include "game/screens/ThemePainter.h"
#include "sdk/native_dialogs/NativeDialogs.h"
#include "services/telemetry/VpnCheckerController.h"

namespace scene {
namespace {

namespace ui = engine::ui;
using engine::GameObject;
using engine::TextAnchor;
using Role = game::ThemeRole;
using services::VpnCheckerController;

// Enough of the game shows through to say it is there, not enough to play it.
constexpr float kVeilAlpha = 0.82f;
// Pill sizes are in canvas units, on a canvas made with a 1080 by 1920 reference.
constexpr float kPillWidth = 740.0f;
constexpr float kPillHeight = 112.0f;
constexpr float kOutline = 3.0f;
constexpr float kDotSize = 26.0f;
constexpr float kTextSize = 40.0f;

// The status pill gives way to a native dialog: the dialog says what the check needs.
class VpnStatusFollowsDialogs final : public engine::Behaviour {
  public:
    // The object to hide and show. This behaviour has to sit on another object, here the layer: on
    // the pill itself, its updates would stop with the first hiding and the pill would never come
    // back.
    engine::Ref<GameObject> pill;

  protected:
    void LateUpdate() override {
        GameObject* p = pill.get();
        if (p == nullptr) return;
        const auto* dialogs = sdk::native_dialogs::NativeDialogs::instance();
        // Without a dialogs instance there can be nothing to give way to, so the pill stays
        // visible.
        const bool shown = dialogs == nullptr || !dialogs->IsShowing();
        // Touches the object only when the state really changes, not on every frame.
        if (p->activeSelf() != shown) p->SetActive(shown);
    }
};

}  // namespace

GameObject& BuildVpnLayer(GameObject& checkerObject, game::ThemePainter& colours) {
    engine::World& world = checkerObject.world();
    GameObject& canvas = ui::CreateCanvas(world, VpnCheckerController::kCanvasName,
                                          VpnCheckerController::kCanvasOrder, {1080, 1920}, 0.0f);
    canvas.GetComponent<engine::CanvasScaler>()->SetScreenMatchMode(
        engine::ScreenMatchMode::Expand);
    canvas.SetParent(&checkerObject);

    GameObject& layer = ui::CreateChild(canvas, VpnCheckerController::kLayerName);
    ui::Stretch(layer);
    engine::Image& veil = ui::AddImage(layer, {});
    // A plain role would give the veil the theme's own opacity, so the alpha is applied again each
    // time the painter calls this. The Ref lets the callback outlive the image harmlessly.
    colours.Follow(layer, [ref = engine::MakeRef(&veil)](const game::Theme& theme) {
        if (engine::Image* image = ref.get())
            image->SetColor(game::ColourOf(theme, Role::Background).WithAlpha(kVeilAlpha));
    });
    layer.AddComponent<engine::CanvasGroup>();
    // No click handler is attached here; the button goes back to the caller as part of the layer.
    auto& button = layer.AddComponent<engine::Button>();
    button.SetTargetGraphic(&veil);
    button.pressedTint = {1.0f, 1.0f, 1.0f, 1.0f};  // the veil does not flicker under a tap

    // In the middle of the screen, over the board it keeps the player from; a thin outline
    // keeps the card apart from a veil of nearly its own colour.
    GameObject& pill = ui::CreateChild(layer, "VpnStatus");
    ui::Place(pill, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {}, {kPillWidth, kPillHeight});
    // The outline is a full-size shape lying behind a smaller fill, and what shows around the fill
    // is the border. Its radius of 56 is half the height, giving round ends.
    engine::Image& outline =
        ui::AddImage(pill, {}, engine::ShapeKind::RoundedRectangle, kPillHeight / 2.0f);
    colours.Add(outline, Role::BoxLines);
    // The outline, the fill and the dot ignore raycasts, so a tap on them reaches the veil behind.
    outline.SetRaycastTarget(false);
    GameObject& fill = ui::CreateChild(pill, "Fill");
    ui::Stretch(fill, {kOutline, kOutline, kOutline, kOutline});
    // The radius shrinks by the outline's width, 56 - 3 = 53, which keeps the border equally thick
    // around the curved ends.
    engine::Image& pillFill =
        ui::AddImage(fill, {}, engine::ShapeKind::RoundedRectangle, kPillHeight / 2.0f - kOutline);
    colours.Add(pillFill, Role::Card);
    pillFill.SetRaycastTarget(false);

    GameObject& dot = ui::CreateChild(pill, "Dot");
    // The dot's centre is 64 from the pill's left edge, so it spans 51 to 77, clear of the text
    // that starts at 104.
    ui::Place(dot, {0.0f, 0.5f}, {0.0f, 0.5f}, {0.5f, 0.5f}, {64.0f, 0.0f}, {kDotSize, kDotSize});
    engine::Image& dotFill = ui::AddImage(dot, {}, engine::ShapeKind::Circle);
    colours.Add(dotFill, Role::Accent);
    dotFill.SetRaycastTarget(false);

    GameObject& text = ui::CreateChild(pill, "LabelVpnStatus");
    ui::Stretch(text, {104.0f, 40.0f, 0.0f, 0.0f});
    engine::Label& label = ui::AddLabel(text, "Checking your connection\xE2\x80\xA6", kTextSize, {},
                                        TextAnchor::MiddleLeft);
    colours.Add(label, Role::CardText);

    layer.AddComponent<VpnStatusFollowsDialogs>().pill = pill.ref();
    // Hidden only after the pill reference is set, so the behaviour has its target when the layer
    // is first shown.
    layer.SetActive(false);
    return layer;
}

}  // namespace scene
