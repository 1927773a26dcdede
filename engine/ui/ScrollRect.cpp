#include "engine/ui/ScrollRect.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/platform/Log.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Screen.h"

namespace engine {
namespace {

// Movements below this many canvas units are float noise, not a scroll: skipping them keeps a
// content that rests at an end from being set again and again.
constexpr float kEpsilon = 1e-3f;
// A release carries the speed of the last tenth of a second of the drag.
constexpr double kVelocityWindow = 0.1;
// A fling ends below this speed (canvas units per second): a third of a unit a frame.
constexpr float kStopSpeed = 20.0f;
// The indicator stays long enough to see and to find on a very long content.
constexpr float kMinIndicatorLength = 48.0f;

float Length(Vec2 v) {
    return std::hypot(v.x, v.y);
}

}  // namespace

void ScrollRect::SetContent(RectTransform* content) {
    if (content != nullptr && content->gameObject().parent() != &gameObject()) {
        LogError("ScrollRect on '" + gameObject().name() + "': the content '" +
                 content->gameObject().name() +
                 "' is not a child of the viewport; make it one first. Nothing scrolls.");
        content = nullptr;
    }
    StopMovement();
    content_ = MakeRef(content);
    seenView_ = seenContent_ = 0;
}

void ScrollRect::SetDecelerationRate(float rate) {
    decelerationRate_ = std::isnan(rate) ? 0.135f : std::clamp(rate, 0.0f, 0.99f);
}

void ScrollRect::SetScrollSensitivity(float units) {
    if (std::isfinite(units)) scrollSensitivity_ = units;
}

void ScrollRect::SetScrollIndicator(RectTransform* handle) {
    indicator_ = MakeRef(handle);
    if (handle != nullptr) {
        handle->SetSizeDelta({});
        handle->SetAnchoredPosition({});
    }
    seenView_ = seenContent_ = 0;  // placed at the next LateUpdate
}

// --- geometry ------------------------------------------------------------------------------

// The content's bounds are taken in the viewport's space from its own transform (the
// viewport is its parent), so a content at rest measures the same every time.
bool ScrollRect::Measure(Bounds& bounds) const {
    const RectTransform* self = GetComponent<RectTransform>();
    RectTransform* content = content_.get();
    if (self == nullptr || content == nullptr || content->gameObject().parent() != &gameObject())
        return false;
    if (LayoutGroup* group = content->GetComponent<LayoutGroup>()) group->EnsureLayout();
    bounds.view = self->rect();
    const Rect r = content->rect();
    const Affine2 local =
        Affine2::Trs(content->localPosition(), content->localRotation(), content->localScale());
    bounds.content = BoundsOf({local.Apply(r.min()), local.Apply({r.x, r.yMax()}),
                               local.Apply(r.max()), local.Apply({r.xMax(), r.y})});
    return true;
}

// A content shorter than the view is taken as long as the view, grown about its pivot, so it
// rests where its pivot puts it; then neither edge may come inside the view's.
Vec2 ScrollRect::Allowed(const Bounds& bounds, Vec2 delta) const {
    const Vec2 pivot = content_ ? content_->pivot() : Vec2{0.5f, 0.5f};
    Vec2 allowed;
    for (int axis = 0; axis < 2; ++axis) {
        if (!axes_[axis]) continue;
        const float viewLo = bounds.view.min()[axis];
        const float viewSize = bounds.view.size()[axis];
        float lo = bounds.content.min()[axis] + delta[axis];
        float size = bounds.content.size()[axis];
        if (size < viewSize) {
            lo -= (viewSize - size) * pivot[axis];
            size = viewSize;
        }
        float fix = 0.0f;
        if (lo > viewLo) {
            fix = viewLo - lo;
        } else if (lo + size < viewLo + viewSize) {
            fix = viewLo + viewSize - (lo + size);
        }
        allowed[axis] = delta[axis] + fix;
        if (std::fabs(allowed[axis]) < kEpsilon) allowed[axis] = 0.0f;
    }
    return allowed;
}

Vec2 ScrollRect::MoveContent(Vec2 delta) {
    Bounds bounds;
    if (!std::isfinite(delta.x) || !std::isfinite(delta.y) || !Measure(bounds)) return {};
    const Vec2 moved = Allowed(bounds, delta);
    if (moved == Vec2{}) return moved;
    RectTransform* content = content_.get();
    content->SetAnchoredPosition(content->anchoredPosition() + moved);
    bounds.content.x += moved.x;
    bounds.content.y += moved.y;
    ShowPosition(bounds);
    return moved;
}

bool ScrollRect::ToLocal(Vec2 screenPixel, Vec2& local) const {
    const RectTransform* self = GetComponent<RectTransform>();
    if (self == nullptr) return false;
    const Canvas* canvas = self->canvas();
    const Vec2 world = canvas != nullptr
                           ? canvas->ScreenToCanvas(screenPixel)
                           : Vec2{screenPixel.x, Screen::Current().height - screenPixel.y};
    return self->InverseTransformPoint(world, local);
}

bool ScrollRect::CanScroll(int axis) const {
    Bounds bounds;
    return axis >= 0 && axis < 2 && axes_[axis] && Measure(bounds) &&
           bounds.content.size()[axis] > bounds.view.size()[axis] + kEpsilon;
}

Vec2 ScrollRect::normalizedPosition() const {
    Vec2 position{0.0f, 1.0f};
    Bounds bounds;
    if (!Measure(bounds)) return position;
    for (int axis = 0; axis < 2; ++axis) {
        const float travel = bounds.content.size()[axis] - bounds.view.size()[axis];
        if (!axes_[axis] || !(travel > kEpsilon)) continue;
        const float n = (bounds.view.min()[axis] - bounds.content.min()[axis]) / travel;
        position[axis] = std::clamp(n, 0.0f, 1.0f);
    }
    return position;
}

void ScrollRect::SetNormalizedPosition(Vec2 position) {
    StopMovement();
    Bounds bounds;
    if (!Measure(bounds)) return;
    Vec2 delta;
    for (int axis = 0; axis < 2; ++axis) {
        const float travel = bounds.content.size()[axis] - bounds.view.size()[axis];
        if (!axes_[axis] || !(travel > kEpsilon) || std::isnan(position[axis])) continue;
        const float n = std::clamp(position[axis], 0.0f, 1.0f);
        delta[axis] = bounds.view.min()[axis] - n * travel - bounds.content.min()[axis];
    }
    MoveContent(delta);
}

void ScrollRect::SetVerticalNormalizedPosition(float y) {
    SetNormalizedPosition({normalizedPosition().x, y});
}

void ScrollRect::ScrollTo(const RectTransform& target) {
    StopMovement();
    const RectTransform* self = GetComponent<RectTransform>();
    Bounds bounds;
    if (self == nullptr || !Measure(bounds)) return;
    Corners corners = target.worldCorners();
    for (Vec2& p : corners) {
        if (!self->InverseTransformPoint(p, p)) return;
    }
    const Rect shown = BoundsOf(corners);
    Vec2 delta;
    // Along x the left edge wins, along y the top edge, when the target is the larger.
    if (shown.xMax() > bounds.view.xMax()) delta.x = bounds.view.xMax() - shown.xMax();
    if (shown.x + delta.x < bounds.view.x) delta.x = bounds.view.x - shown.x;
    if (shown.y < bounds.view.y) delta.y = bounds.view.y - shown.y;
    if (shown.yMax() + delta.y > bounds.view.yMax()) delta.y = bounds.view.yMax() - shown.yMax();
    MoveContent(delta);
}

// The indicator's handle covers the share of the track that the view is of the content, at
// the place the view is at.
void ScrollRect::ShowPosition(const Bounds& bounds) {
    RectTransform* handle = indicator_.get();
    if (handle == nullptr) return;
    GameObject* parent = handle->gameObject().parent();
    GameObject& track =
        parent != nullptr && parent != &gameObject() ? *parent : handle->gameObject();
    const float travel = bounds.content.height - bounds.view.height;
    const bool show = axes_[1] && travel > kEpsilon;
    track.SetActive(show);
    if (!show) return;
    const RectTransform* trackRect = handle->parentRect();
    const float trackLength = trackRect != nullptr ? trackRect->rect().height : 0.0f;
    float share = bounds.view.height / bounds.content.height;
    if (trackLength > 0.0f)
        share = std::max(share, std::min(1.0f, kMinIndicatorLength / trackLength));
    const float n = std::clamp((bounds.view.y - bounds.content.y) / travel, 0.0f, 1.0f);
    const float lo = (1.0f - share) * n;
    handle->SetAnchors({0.0f, lo}, {1.0f, lo + share});
}

// --- input ---------------------------------------------------------------------------------

void ScrollRect::OnInitializePotentialDrag(const PointerEventData&) {
    StopMovement();
}

// The drag takes the pointer from where it crossed the threshold, so the content moves by
// what the pointer moved past it: no jump at the start, and no part of the drag lost.
void ScrollRect::OnBeginDrag(const PointerEventData& data) {
    RectTransform* content = content_.get();
    const Vec2 moved = data.position - data.pressPosition;
    const float distance = Length(moved);
    const float threshold = std::min(EventSystem::DragThresholdPixels(), distance);
    const Vec2 crossed =
        distance > 0.0f ? data.pressPosition + moved * (threshold / distance) : data.position;
    if (content == nullptr || !ToLocal(crossed, pointerStart_)) return;
    StopMovement();
    dragging_ = true;
    contentStart_ = content->anchoredPosition();
    samples_.clear();
    NoteSample();
}

// The content keeps the offset to the pointer it had when the drag began; at an end it stays
// and takes up the pointer again from where it is, so a drag back moves it at once.
void ScrollRect::OnDrag(const PointerEventData& data) {
    RectTransform* content = content_.get();
    Vec2 local;
    if (!dragging_ || content == nullptr || !ToLocal(data.position, local)) return;
    const Vec2 want = contentStart_ + (local - pointerStart_) - content->anchoredPosition();
    const Vec2 moved = MoveContent(want);
    for (int axis = 0; axis < 2; ++axis) {
        if (axes_[axis] && std::fabs(moved[axis] - want[axis]) > kEpsilon) {
            contentStart_ = content->anchoredPosition();
            pointerStart_ = local;
            break;
        }
    }
    NoteSample();
}

void ScrollRect::OnEndDrag(const PointerEventData&) {
    if (!dragging_) return;
    dragging_ = false;
    const RectTransform* content = content_.get();
    const double now = Time::unscaledTime();
    // The oldest sample of the last moments against where the content is at the release: a
    // pointer that rested before lifting gives little or no speed.
    const auto first = std::find_if(samples_.begin(), samples_.end(), [now](const Sample& s) {
        return s.time >= now - kVelocityWindow;
    });
    velocity_ = {};
    if (content != nullptr && first != samples_.end() && now > first->time) {
        velocity_ =
            (content->anchoredPosition() - first->position) / static_cast<float>(now - first->time);
    }
    samples_.clear();
    for (int axis = 0; axis < 2; ++axis) {
        if (!axes_[axis]) velocity_[axis] = 0.0f;
    }
    if (!inertia_ || Length(velocity_) < kStopSpeed) {
        velocity_ = {};
        return;
    }
    fling_ = StartRoutine(Fling());
}

void ScrollRect::OnScroll(const PointerEventData& data) {
    if (dragging_) return;
    StopMovement();
    const Vec2 delta{axes_[0] ? -data.scrollDelta.x * scrollSensitivity_ : 0.0f,
                     axes_[1] ? -data.scrollDelta.y * scrollSensitivity_ : 0.0f};
    MoveContent(delta);
}

void ScrollRect::NoteSample() {
    if (const RectTransform* content = content_.get()) {
        const double now = Time::unscaledTime();
        std::erase_if(samples_, [now](const Sample& s) { return s.time < now - kVelocityWindow; });
        samples_.push_back({now, content->anchoredPosition()});
    }
}

void ScrollRect::StopMovement() {
    if (fling_.valid()) StopRoutine(fling_);
    fling_ = {};
    velocity_ = {};
}

// Slows by the deceleration rate each second of real time (a paused game still scrolls) and
// ends at an end of the content or below the stopping speed.
Routine ScrollRect::Fling() {
    while (true) {
        co_await NextFrame{};
        const float dt = static_cast<float>(Time::unscaledDeltaTime());
        if (!(dt > 0.0f)) continue;
        velocity_ = velocity_ * std::pow(decelerationRate_, dt);
        if (Length(velocity_) < kStopSpeed) break;
        const Vec2 want = velocity_ * dt;
        const Vec2 moved = MoveContent(want);
        for (int axis = 0; axis < 2; ++axis) {
            if (std::fabs(moved[axis] - want[axis]) > kEpsilon) velocity_[axis] = 0.0f;
        }
        if (Length(velocity_) < kStopSpeed) break;
    }
    velocity_ = {};
    fling_ = {};
}

// --- frame -----------------------------------------------------------------------------------

// Only when the viewport or the content changed (a resize, a longer text, a child added) is
// the content kept in range and the indicator placed again.
void ScrollRect::LateUpdate() {
    const RectTransform* self = GetComponent<RectTransform>();
    RectTransform* content = content_.get();
    if (self == nullptr || content == nullptr) return;
    if (LayoutGroup* group = content->GetComponent<LayoutGroup>()) group->EnsureLayout();
    if (self->layoutStamp() == seenView_ && content->layoutStamp() == seenContent_) return;
    Bounds bounds;
    if (Measure(bounds)) {
        const Vec2 fix = Allowed(bounds, {});
        if (fix != Vec2{}) {
            content->SetAnchoredPosition(content->anchoredPosition() + fix);
            bounds.content.x += fix.x;
            bounds.content.y += fix.y;
        }
        ShowPosition(bounds);
    }
    seenView_ = self->layoutStamp();
    seenContent_ = content->layoutStamp();
}

void ScrollRect::OnDisable() {
    StopMovement();
    dragging_ = false;
    samples_.clear();
}

}  // namespace engine
