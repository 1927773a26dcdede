#include "scene/GameLayout.h"

#include <algorithm>

#include "ads/BannerOverlay.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UiBuild.h"

namespace scene {
namespace {

using engine::Vec2;

void Put(const engine::Ref<engine::RectTransform>& ref, Vec2 anchor, Vec2 pivot, Vec2 position,
         Vec2 size, float scale = 1.0f) {
    engine::RectTransform* rt = ref.get();
    if (rt == nullptr) return;
    rt->SetLocalScale({scale, scale});
    rt->SetAnchors(anchor, anchor);
    rt->SetPivot(pivot);
    rt->SetSizeDelta(size);
    rt->SetAnchoredPosition(position);
}

// Margin around the board and between the two halves of a landscape screen.
constexpr float kMargin = 80.0f;

}  // namespace

void GameLayout::Start() {
    Arrange();
}

void GameLayout::LateUpdate() {
    const engine::RectTransform* area = canvas.get();
    if (area == nullptr) return;
    const engine::Rect r = area->rect();
    if (r.width != arrangedFor_.x || r.height != arrangedFor_.y ||
        BannerReserve() != arrangedReserve_)
        Arrange();
}

float GameLayout::BannerReserve() const {
    if (!reserveBanner) return 0.0f;
    const engine::RectTransform* area = canvas.get();
    const engine::Canvas* c = area != nullptr ? area->GetComponent<engine::Canvas>() : nullptr;
    const float scale = c != nullptr && c->scaleFactor() > 0.0f ? c->scaleFactor() : 1.0f;
    return ads::AdNetworks::BannerOverlay::BannerHeight() / scale;
}

void GameLayout::Arrange() {
    const engine::RectTransform* area = canvas.get();
    if (area == nullptr) return;
    const engine::Rect r = area->rect();
    arrangedFor_ = {r.width, r.height};
    arrangedReserve_ = BannerReserve();
    landscape_ = r.height > 0.0f && r.width / r.height >= kLandscapeFrom;
    if (landscape_) {
        engine::RectTransform* content = column.get();
        if (content != nullptr) {
            content->SetLocalScale({1, 1});
            content->SetAnchors({0, 0}, {1, 1});
            content->SetPivot({0.5f, 0.5f});
            content->SetOffsetMin({0, bannerAtTop ? 0.0f : arrangedReserve_});
            content->SetOffsetMax({0, bannerAtTop ? -arrangedReserve_ : 0.0f});
        }
        const engine::Rect inner = content != nullptr ? content->rect() : r;
        Landscape({inner.width, inner.height});
    } else {
        Portrait();
    }
}

// The column of the reference screen, centred in the safe area above the banner on taller and
// wider screens, and scaled down as far as the pad needs where that area is shorter.
void GameLayout::Portrait() {
    if (engine::RectTransform* content = column.get()) {
        const engine::GameObject* parent = content->gameObject().parent();
        const engine::RectTransform* parentRt =
            parent != nullptr ? parent->GetComponent<engine::RectTransform>() : nullptr;
        const engine::Rect area = parentRt != nullptr ? parentRt->rect() : canvas->rect();
        const float usable = std::max(1.0f, area.height - arrangedReserve_);
        const float k = std::clamp(usable / kContentHeight, 0.25f, 1.0f);
        const float margin = std::max(0.0f, (usable - 1920.0f * k) / 2.0f);
        content->SetLocalScale({k, k});
        content->SetAnchors({0.5f, 1.0f}, {0.5f, 1.0f});
        content->SetPivot({0.5f, 1.0f});
        // Wider than the reference: the column keeps the reference width, in the middle.
        content->SetSizeDelta({std::min(1080.0f, area.width / k), 1920});
        content->SetAnchoredPosition({0, -(margin + (bannerAtTop ? arrangedReserve_ : 0.0f))});
    }
    const Vec2 top{0.5f, 1.0f};
    if (engine::RectTransform* rt = header.get()) {
        rt->SetLocalScale({1, 1});
        rt->SetAnchors({0, 1}, {1, 1});
        rt->SetPivot(top);
        rt->SetSizeDelta({-80, 150});
        rt->SetAnchoredPosition({0, -40});
    }
    Put(bar, top, top, {0, -210}, {kBoardWidth, 80});
    Put(boardFrame, top, top, {0, -(kBoardTop - kFrame)},
        {kBoardWidth + 2 * kFrame, kBoardWidth + 2 * kFrame});
    Put(board, top, top, {0, -kBoardTop}, {kBoardWidth, kBoardWidth});
    Put(buttonRow, top, top, {0, -(kBoardTop + kBoardWidth + 40)}, {kBoardWidth, 190});
    Put(pad, top, top, {0, -(kBoardTop + kBoardWidth + 250)}, {kBoardWidth, 220});
}

// The board fills the height of the left half; the header, the mistakes, the tools and the
// pad stand in one block in the middle of the right half.
void GameLayout::Landscape(Vec2 area) {
    const float side =
        std::max(200.0f, std::min(area.y - 2 * kMargin, area.x / 2.0f - 2 * kMargin));
    const Vec2 left{0.25f, 0.5f}, right{0.75f, 0.5f}, centre{0.5f, 0.5f}, top{0.5f, 1.0f};
    Put(boardFrame, left, centre, {0, 0}, {side + 2 * kFrame, side + 2 * kFrame});
    Put(board, left, centre, {0, 0}, {side, side});
    // 150 header, 60, 80 mistakes, 60, 190 tools, 40, 220 pad: 800 units by the board's
    // width, centred, and grown with the room the right half has.
    const float room =
        std::min((area.x / 2.0f - kMargin) / kBoardWidth, (area.y - 2 * kMargin) / 800.0f);
    const float k = std::clamp(room, 0.5f, 1.5f);
    Put(header, right, top, {0, 400 * k}, {kBoardWidth, 150}, k);
    Put(bar, right, top, {0, 190 * k}, {kBoardWidth, 80}, k);
    Put(buttonRow, right, top, {0, 50 * k}, {kBoardWidth, 190}, k);
    Put(pad, right, top, {0, -180 * k}, {kBoardWidth, 220}, k);
}

}  // namespace scene
