/*
 * Builds, paints, measures and animates the surfaces that hosts put on screen, and decides which
 * host gets a back press. A surface starts as a transparent veiled root, its graphics are gathered
 * in PaintedParts so a new look can recolour them, and FadeIn then reveals it. Hosts that have
 * joined share one process-wide list, which TakeBack compares by canvas order.
 */
#include "sdk/surface/Surface.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/tween/Ease.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiBuild.h"

namespace sdk::surface {
namespace {

// Holds plain pointers that do not keep a host alive, so a host must leave before it is destroyed.
std::vector<const HostBase*>& Hosts() {
    static std::vector<const HostBase*> hosts;
    return hosts;
}

}  // namespace

void HostBase::Join() {
    // Joining twice keeps a single entry, which lets a host register again.
    if (std::find(Hosts().begin(), Hosts().end(), this) == Hosts().end()) Hosts().push_back(this);
}

void HostBase::Leave() {
    std::erase(Hosts(), this);
}

int HostBase::Order() const {
    // The nearest canvas counts, starting at the host's own object and walking up; without one the
    // order is 0.
    for (const engine::GameObject* object = &gameObject(); object != nullptr;
         object = object->parent()) {
        if (const auto* canvas = object->GetComponent<engine::Canvas>())
            return canvas->effectiveSortingOrder();
    }
    return 0;
}

// Has an effect despite being const: a true result claims the press, so asking again before the
// claim is lifted gives false.
bool HostBase::TakeBack() const {
    using engine::Input;
    using engine::KeyCode;
    if (!Up() || Input::backClaimed()) return false;
    if (!Input::GetKeyDown(KeyCode::Escape) && !Input::GetKeyDown(KeyCode::Back)) return false;
    const int order = Order();
    for (const HostBase* other : Hosts()) {
        // Only a strictly higher order blocks. With orders 10 and 20 both up, the host at 10
        // yields; at equal orders the first to ask takes the press.
        if (other != this && other->Up() && other->Order() > order) return false;
    }
    Input::ClaimBack();
    return true;
}

void PaintedParts::Add(engine::Ref<engine::Graphic> graphic, engine::SurfacePart part) {
    entries_.push_back({std::move(graphic), part});
}

void PaintedParts::Paint(const engine::SurfaceLook& look, const Adjust& adjust) const {
    for (const Entry& entry : entries_) {
        engine::Graphic* graphic = entry.graphic.get();
        // Destroyed graphics are skipped but their entries stay, so painting again later is
        // harmless.
        if (graphic == nullptr) continue;
        const engine::Color& colour = engine::SurfaceColour(look, entry.part);
        graphic->SetColor(adjust ? adjust(entry.part, colour) : colour);
        if (entry.part == engine::SurfacePart::Card) {
            // A card drawn by something other than an Image takes the colour only.
            if (auto* image = dynamic_cast<engine::Image*>(graphic))
                image->SetCornerRadius(look.cornerRadius);
        }
    }
}

engine::GameObject& CreateVeiledRoot(engine::GameObject& parent, const char* name,
                                     PaintedParts& painted, std::function<void()> onOutside) {
    engine::GameObject& root = engine::ui::CreateChild(parent, name);
    engine::ui::Stretch(root);
    root.AddComponent<engine::CanvasGroup>().SetAlpha(0.0f);
    engine::GameObject& scrim = engine::ui::CreateChild(root, "Scrim");
    engine::ui::Stretch(scrim);
    engine::Image& veil = engine::ui::AddImage(scrim, {});
    painted.Add(veil, engine::SurfacePart::Scrim);
    if (onOutside) {
        auto& outside = scrim.AddComponent<engine::Button>();
        outside.SetTargetGraphic(&veil);
        outside.pressedTint = engine::colors::kWhite;  // the veil does not flash
        outside.onClick.Add(std::move(onOutside));
    }
    return root;
}

engine::ui::ButtonParts CreateSurfaceButton(engine::GameObject& parent, const std::string& name,
                                            const std::string& text, float textSize, float height,
                                            bool primary, PaintedParts& painted) {
    engine::ui::ButtonParts parts =
        engine::ui::CreateButton(parent, name, text, textSize, {}, {}, height / 2.0f);
    parts.label.SetBold(true);
    painted.Add(parts.background,
                primary ? engine::SurfacePart::Accent : engine::SurfacePart::Tonal);
    painted.Add(parts.label,
                primary ? engine::SurfacePart::AccentText : engine::SurfacePart::TonalText);
    return parts;
}

void RemoveNow(const engine::Ref<engine::GameObject>& root) {
    if (engine::GameObject* object = root.get()) {
        // Deactivated first, so hiding does not depend on when the destruction takes effect.
        object->SetActive(false);
        object->world().Destroy(*object);
    }
}

float TextHeight(const std::string& text, float size, bool bold, float width) {
    // Without this, the estimate below would reserve one line for empty text.
    if (text.empty()) return 0.0f;
    if (engine::TextMeasurer* measurer = engine::Label::textMeasurer())
        return measurer->Measure(text, size, bold, width * 0.95f).y;
    // For 40 characters at size 20 in a width of 300, 400 / 300 rounds up to 2 lines, giving a
    // height of 48.
    const float lines = std::max(1.0f, std::ceil(text.size() * size * 0.5f / width));
    return lines * size * 1.2f;
}

float TextWidth(const std::string& text, float size, bool bold) {
    if (engine::TextMeasurer* measurer = engine::Label::textMeasurer())
        return measurer->Measure(text, size, bold, 0.0f).x;
    return text.size() * size * 0.5f;
}

engine::Routine FadeIn(engine::Ref<engine::GameObject> root, double seconds, Shape shape) {
    // Unscaled time keeps the fade running while the game's time scale is zero.
    const double start = engine::Time::unscaledTime();
    for (;;) {
        // Looked up again after every wait, since the surface may be destroyed between frames.
        engine::GameObject* object = root.get();
        if (object == nullptr) co_return;
        const double elapsed = engine::Time::unscaledTime() - start;
        // A duration of zero or less finishes in the first step and avoids the division. Halfway
        // through, t is 0.5 and the cubic ease-out already gives 0.875.
        const float t =
            seconds > 0.0 ? static_cast<float>(std::clamp(elapsed / seconds, 0.0, 1.0)) : 1.0f;
        const float eased = engine::EaseValue(engine::Ease::OutCubic, t);
        if (auto* group = object->GetComponent<engine::CanvasGroup>()) group->SetAlpha(eased);
        if (shape) shape(*object, eased);
        // Tested after applying the step, so the surface always gets its final alpha and shape
        // before the routine ends.
        if (t >= 1.0f) co_return;
        co_await engine::NextFrame{};
    }
}

void PopCard(engine::GameObject& root, float eased) {
    engine::GameObject* card = root.FindChild("Card");
    if (card == nullptr) return;
    if (auto* rect = card->GetComponent<engine::RectTransform>()) {
        // Eased 0 gives 0.94, 0.5 gives 0.97 and 1 gives full size.
        const float scale = 0.94f + 0.06f * eased;
        rect->SetLocalScale({scale, scale});
    }
}

}  // namespace sdk::surface
