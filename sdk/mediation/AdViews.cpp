/*
 * Builds the two kinds of test ad as trees of UI objects and runs them while they are up. A Build
 * function makes the tree and leaves refs to the parts that change later in the view; the view's
 * methods test each ref for null before they use it. The banner computes its whole layout from the
 * screen whenever that changes, while the full-screen ad keeps a fixed layout and only refits its
 * safe area. Results leave through the callbacks, which the owner has to set before it calls
 * Begin.
 */
#include "sdk/mediation/AdViews.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/platform/Log.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Screen.h"
#include "engine/ui/UiBuild.h"

namespace sdk::mediation::detail {
namespace {

namespace ui = engine::ui;
using engine::Color;
using engine::GameObject;
using engine::Rect;
using engine::TextAnchor;
using engine::Vec2;

// Neutral colours that sit with any of the game's themes.
constexpr Color kStrip = Color::Hex(0xF4F5F7);
constexpr Color kStripEdge = Color::Hex(0xD3D7DE);
constexpr Color kInk = Color::Hex(0x1E2227);
constexpr Color kMuted = Color::Hex(0x5A6270);
constexpr Color kNavy = Color::Hex(0x2B4C7E);
constexpr Color kAmber = Color::Hex(0xF5B82E);
constexpr Color kBackdrop = Color::Hex(0x1E2227);
constexpr Color kBackdropText = Color::Hex(0xB8BEC8);
constexpr Color kTrack = Color::Hex(0x3A4049);
constexpr Color kWhite = engine::colors::kWhite;

// Stands in for a screen that reports no usable dpi; at 160 one device-independent unit is exactly
// one pixel.
constexpr float kDefaultDpi = 160.0f;
// Pixels per device-independent unit is dpi / 160; a banner is 50 units high.
constexpr float kBannerDpiDivisor = 3.2026143f;
// The width of the banner's content when Configure was given no width above 0.
constexpr float kBannerCreativeDp = 320.0f;

constexpr const char* kPromoTitle = "Ninefold \xE2\x80\x94 daily puzzles";
constexpr const char* kPromoBody = "A fresh Sudoku every day, from Easy to Expert.";
constexpr const char* kTestAd = "Test ad";

// Which cells of the little 3 x 3 logo carry a digit, and which are highlighted.
constexpr const char* kLogoDigits[9] = {"5", "", "3", "", "9", "", "7", "", "1"};
// Index 4 is row 1, column 1, so the cell in the middle is the amber one.
constexpr bool kLogoAccent[9] = {false, false, false, false, true, false, false, false, false};

// The size is relative to the anchors. With both anchors at one point it is the full size; with
// anchors spread apart it is added to the span between them, so the banner's edge line takes a
// width of 0 and is still as wide as the strip.
void Set(engine::RectTransform& rt, Vec2 anchorMin, Vec2 anchorMax, Vec2 pivot, Vec2 position,
         Vec2 size) {
    rt.SetAnchors(anchorMin, anchorMax);
    rt.SetPivot(pivot);
    rt.SetSizeDelta(size);
    rt.SetAnchoredPosition(position);
}

// For decoration only: with the raycast target off, a tap on the shape goes through to whatever
// lies behind it. Graphics here that have to catch taps are made with ui::AddImage directly.
engine::Image& Fill(GameObject& object, Color color,
                    engine::ShapeKind shape = engine::ShapeKind::Rectangle, float radius = 0.0f) {
    engine::Image& image = ui::AddImage(object, color, shape, radius);
    image.SetRaycastTarget(false);
    return image;
}

// The logo of the house promotion: a rounded tile holding a 3 x 3 block of cells.
struct Logo {
    // Good only as long as the tile lives, so a view that keeps the logo stores a Ref made from it
    // and not the Logo itself.
    engine::RectTransform& tile;
    std::vector<engine::Ref<engine::RectTransform>> cells;
    std::vector<engine::Ref<engine::Label>> digits;
};

// Leaves the tile and cells without sizes or corner radii, so LayoutLogo has to follow. The cells
// are pushed row by row from the top left, the order LayoutLogo counts on when it turns an index
// into a column and a row.
Logo BuildLogo(GameObject& parent) {
    GameObject& tile = ui::CreateChild(parent, "HouseLogo");
    Fill(tile, kNavy, engine::ShapeKind::RoundedRectangle, 0.0f);
    Logo logo{*tile.GetComponent<engine::RectTransform>(), {}, {}};
    for (int i = 0; i < 9; ++i) {
        GameObject& cell = ui::CreateChild(tile, "Cell" + std::to_string(i));
        Fill(cell, kLogoAccent[i] ? kAmber : kWhite, engine::ShapeKind::RoundedRectangle, 0.0f);
        logo.cells.push_back(engine::MakeRef(cell.GetComponent<engine::RectTransform>()));
        GameObject& digit = ui::CreateChild(cell, "Digit");
        ui::Stretch(digit);
        logo.digits.push_back(engine::MakeRef(
            &ui::AddLabel(digit, kLogoDigits[i], 10.0f, kNavy, TextAnchor::MiddleCenter, true)));
    }
    return logo;
}

// Sizes the logo's tile and cells for a tile of `side` units.
void LayoutLogo(engine::RectTransform& tile,
                const std::vector<engine::Ref<engine::RectTransform>>& cells, float side) {
    // Three cells and two gaps take 0.78 + 0.14 = 0.92 of the side, and the rest is split between
    // the two margins. For a side of 420 that gives cells of 109.2, gaps of 29.4 and an inset of
    // 16.8.
    const float cell = side * 0.26f, gap = side * 0.07f;
    const float inset = (side - 3.0f * cell - 2.0f * gap) * 0.5f;
    if (auto* image = tile.GetComponent<engine::Image>()) image->SetCornerRadius(side * 0.16f);
    for (std::size_t i = 0; i < cells.size(); ++i) {
        engine::RectTransform* rt = cells[i].get();
        // A cell that is gone is skipped but still counted, so the others keep their places.
        if (rt == nullptr) continue;
        const float col = static_cast<float>(i % 3), row = static_cast<float>(i / 3);
        // Anchored to the tile's top-left corner with y growing upwards, hence the minus. For a
        // side of 420, index 5 is column 2, row 1 and lands at x = 16.8 + 2 * 138.6 = 294 and y =
        // -155.4.
        Set(*rt, {0, 1}, {0, 1}, {0, 1},
            {inset + col * (cell + gap), -(inset + row * (cell + gap))}, {cell, cell});
        if (auto* image = rt->GetComponent<engine::Image>()) image->SetCornerRadius(cell * 0.18f);
        if (auto* label = rt->gameObject().GetComponentInChildren<engine::Label>(true)) {
            label->SetFontSize(cell * 0.62f);
        }
    }
}

engine::Label& Text(GameObject& parent, const std::string& name, const std::string& text,
                    float size, Color color, TextAnchor align = TextAnchor::MiddleCenter,
                    bool bold = false) {
    GameObject& object = ui::CreateChild(parent, name);
    return ui::AddLabel(object, text, size, color, align, bold);
}

}  // namespace

float BannerHeightPixels(float dpi) {
    // Zero, negative and infinite values fall back to the default, and so does NaN, which fails
    // the first comparison. A dpi of 160 then gives a height of about 49.96 pixels and 320 about
    // 99.92.
    const float known = dpi > 0.0f && std::isfinite(dpi) ? dpi : kDefaultDpi;
    return known / kBannerDpiDivisor;
}

// --- banner -----------------------------------------------------------------------------------

void BannerAdView::Configure(BannerPosition position, float widthDp) {
    position_ = position;
    widthDp_ = widthDp;
    // An inactive banner only stores the values; OnEnable lays it out with them when it is
    // switched on.
    if (isActiveAndEnabled()) Layout();
}

void BannerAdView::LateUpdate() {
    // Layout stores the generation it worked from, so a frame on an unchanged screen costs a
    // single comparison.
    if (screenSeen_ != engine::Screen::generation()) Layout();
}

void BannerAdView::Layout() {
    const engine::Screen& screen = engine::Screen::Current();
    // Noted before the null check on the strip, so a view without its strip does not try again
    // every frame.
    screenSeen_ = engine::Screen::generation();
    // The canvas counts pixels with the origin at the bottom-left, as the safe area does.
    const Rect safe = screen.SafeArea();
    const float h = BannerHeightPixels(screen.dpi);
    const float pixelsPerDp = (screen.dpi > 0.0f ? screen.dpi : kDefaultDpi) / 160.0f;
    engine::RectTransform* strip = strip_.get();
    if (strip == nullptr) return;
    // For a safe area from y = 100 to 1900 and a height of 50, the top banner starts at 1850 and
    // the bottom one at 100. Either way it stays clear of what lies outside the safe area.
    const float y = position_ == BannerPosition::TopCenter ? safe.yMax() - h : safe.y;
    Set(*strip, {0, 0}, {0, 0}, {0, 0}, {safe.x, y}, {safe.width, h});

    // A hairline on the side that faces the game.
    const float line = std::max(1.0f, std::round(h / 64.0f));
    if (engine::RectTransform* edge = edge_.get()) {
        // 0 is the strip's lower side and 1 its upper side: a top banner has the line below it, a
        // bottom banner above. A strip 100 pixels high gets round(1.5625) = 2 pixels, and a very
        // low one still gets 1.
        const float at = position_ == BannerPosition::TopCenter ? 0.0f : 1.0f;
        Set(*edge, {0, at}, {1, at}, {0.5f, at}, {}, {0, line});
    }

    const float creativeDp = widthDp_ > 0.0f ? widthDp_ : kBannerCreativeDp;
    // At 320 dpi a unit is 2 pixels, so the default content is 640 pixels wide; on a safe area
    // only 400 wide it is cut to 400 and does not stick out of the strip.
    const float width = std::min(safe.width, creativeDp * pixelsPerDp);
    if (engine::RectTransform* creative = creative_.get()) {
        Set(*creative, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {}, {width, h});
    }
    // The two insets and the logo add up to 0.14 + 0.72 + 0.14 = 1 times the height, so the logo
    // has the same margin on its left, top and bottom.
    const float inset = h * 0.14f, side = h * 0.72f;
    if (engine::RectTransform* logo = logo_.get()) {
        Set(*logo, {0, 0.5f}, {0, 0.5f}, {0, 0.5f}, {inset, 0}, {side, side});
        LayoutLogo(*logo, logoCells_, side);
    }
    // Logo with a margin on both sides, which comes to exactly h: the text starts as far in as the
    // banner is high.
    const float left = inset * 2.0f + side;
    if (engine::RectTransform* title = title_.get()) {
        title->SetAnchors({0, 0.5f}, {1, 0.5f});
        title->SetPivot({0, 0});
        // Offsets count from the strip's middle line. The title reaches from 0.02 h below it to
        // 0.40 h above, and the badge starts 0.08 h below, which leaves 0.06 h between them.
        title->SetOffsetMin({left, -h * 0.02f});
        title->SetOffsetMax({-inset, h * 0.40f});
        if (engine::Label* label = titleLabel_.get()) label->SetFontSize(h * 0.28f);
    }
    if (engine::RectTransform* badge = badge_.get()) {
        engine::Label* label = badgeLabel_.get();
        // The font size has to be set before the width is measured, or the badge would be fitted
        // to the size of the previous layout.
        if (label != nullptr) label->SetFontSize(h * 0.19f);
        const float measured = label != nullptr ? label->preferredWidth() : 0.0f;
        // Text width plus 0.15 h of padding on each side. Without a label or a measured width it
        // falls back to 1.15 h: at h = 100 a text of 70 gives 100, an unmeasured one 115.
        const float badgeWidth = measured > 0.0f ? measured + h * 0.3f : h * 1.15f;
        Set(*badge, {0, 0.5f}, {0, 0.5f}, {0, 1}, {left, -h * 0.08f}, {badgeWidth, h * 0.3f});
        if (auto* image = badge->GetComponent<engine::Image>()) image->SetCornerRadius(h * 0.08f);
    }
}

engine::Rect BannerAdView::screenRect() const {
    const engine::RectTransform* strip = strip_.get();
    // A hidden banner gives a default rectangle, so callers do not take its last place for space
    // still covered.
    if (strip == nullptr || !strip->gameObject().activeInHierarchy()) return {};
    return strip->screenRect();
}

void BannerAdView::Click() {
    if (onClick) onClick();
}

BannerAdView& BuildBannerAd(engine::World& world) {
    GameObject& canvas = ui::CreateCanvas(world, "AdBannerCanvas", kBannerCanvasOrder);
    auto* scaler = canvas.GetComponent<engine::CanvasScaler>();
    // With constant pixel size and a factor of 1, one canvas unit is one screen pixel. Layout
    // computes in pixels and depends on this.
    scaler->SetUiScaleMode(engine::CanvasScaler::ScaleMode::ConstantPixelSize);
    scaler->SetScaleFactor(1.0f);
    world.DontDestroyOnLoad(canvas);
    // Switched off before the view is added, so OnEnable, and Layout with it, waits until the
    // strip and its parts exist and the banner is really shown.
    canvas.SetActive(false);
    BannerAdView& view = canvas.AddComponent<BannerAdView>();

    GameObject& strip = ui::CreateChild(canvas, "AdBanner");
    engine::Image& background = ui::AddImage(strip, kStrip);
    engine::Button& button = strip.AddComponent<engine::Button>();
    button.SetTargetGraphic(&background);
    // The handler holds a ref and not the view itself, so a tap that arrives after the view is
    // gone does nothing.
    button.onClick.Add([ref = engine::MakeRef(&view)] {
        if (BannerAdView* v = ref.get()) v->Click();
    });
    view.strip_ = engine::MakeRef(strip.GetComponent<engine::RectTransform>());

    GameObject& edge = ui::CreateChild(strip, "Edge");
    Fill(edge, kStripEdge);
    view.edge_ = engine::MakeRef(edge.GetComponent<engine::RectTransform>());

    GameObject& creative = ui::CreateChild(strip, "Creative");
    view.creative_ = engine::MakeRef(creative.GetComponent<engine::RectTransform>());
    Logo logo = BuildLogo(creative);
    view.logo_ = engine::MakeRef(&logo.tile);
    view.logoCells_ = std::move(logo.cells);

    // The font sizes given here and for the badge are only starting values; Layout replaces them
    // with fractions of the banner's height.
    engine::Label& title =
        Text(creative, "LabelAdTitle", kPromoTitle, 20.0f, kInk, TextAnchor::LowerLeft, true);
    view.titleLabel_ = engine::MakeRef(&title);
    view.title_ = engine::MakeRef(title.gameObject().GetComponent<engine::RectTransform>());

    GameObject& badge = ui::CreateChild(creative, "TestAdBadge");
    Fill(badge, kAmber, engine::ShapeKind::RoundedRectangle, 4.0f);
    GameObject& badgeText = ui::CreateChild(badge, "Label");
    ui::Stretch(badgeText);
    view.badgeLabel_ = engine::MakeRef(
        &ui::AddLabel(badgeText, kTestAd, 12.0f, kInk, TextAnchor::MiddleCenter, true));
    view.badge_ = engine::MakeRef(badge.GetComponent<engine::RectTransform>());
    return view;
}

// --- full screen ------------------------------------------------------------------------------

bool FullScreenAdView::closeVisible() const {
    const GameObject* button = closeButton_.get();
    // The button's own switch serves as the state: it is off after the build, ShowClose turns it
    // on, and nothing here turns it off again.
    return button != nullptr && button->activeSelf();
}

std::string FullScreenAdView::countdownText() const {
    const engine::Label* label = countdownLabel_.get();
    return label != nullptr ? label->text() : std::string();
}

// A time of 0 or less takes effect inside this call. A rewarded ad then runs onRewardEarned before
// Begin returns, so the owner must have its callbacks and its own records in place first.
void FullScreenAdView::Begin(double closeSeconds, double rewardSeconds) {
    FitSafeArea();
    if (format_ == AdFormat::Rewarded) {
        // Leaving early is allowed; it only costs the reward.
        ShowClose();
        if (rewardSeconds > 0.0) {
            // The handle is kept so that SkipToEnd can stop the routine.
            countdown_ = StartRoutine(Countdown(rewardSeconds));
        } else {
            EarnReward();
        }
        return;
    }
    if (closeSeconds > 0.0) {
        closeTimer_ = StartRoutine(CloseAfter(closeSeconds));
    } else {
        ShowClose();
    }
}

engine::Routine FullScreenAdView::CloseAfter(double seconds) {
    co_await engine::WaitRealSeconds{seconds};
    ShowClose();
}

// Waits in steps that end on whole seconds left. For 2.5 seconds it shows 3 for half a second,
// then 2 and 1 for a second each, with the bar at 0, 0.2 and 0.6, and then earns the reward. The
// refs are read again in each pass, since the parts may go during a wait.
engine::Routine FullScreenAdView::Countdown(double seconds) {
    const int whole = static_cast<int>(std::ceil(seconds));
    double left = seconds;
    for (int shown = whole; shown >= 1; --shown) {
        if (engine::Label* label = countdownLabel_.get()) {
            label->SetText("Reward in " + std::to_string(shown) + " s");
        }
        if (engine::RectTransform* fill = progressFill_.get()) {
            // The right anchor is the share of the track that is filled. The division holds
            // because Begin starts this routine only for times above 0.
            fill->SetAnchorMax({static_cast<float>((seconds - left) / seconds), 1.0f});
        }
        // Up to the next whole second, so the text changes on the second.
        const double step = left - static_cast<double>(shown - 1);
        co_await engine::WaitRealSeconds{step};
        left -= step;
    }
    EarnReward();
}

void FullScreenAdView::ShowClose() {
    if (GameObject* button = closeButton_.get()) button->SetActive(true);
}

void FullScreenAdView::EarnReward() {
    // Both the end of the countdown and SkipToEnd lead here. The flag is set before the callback
    // runs, so the reward is given once even if the handler comes back in.
    if (rewardEarned_) return;
    rewardEarned_ = true;
    if (engine::Label* label = countdownLabel_.get()) label->SetText("Reward earned");
    if (engine::RectTransform* fill = progressFill_.get()) fill->SetAnchorMax({1.0f, 1.0f});
    ShowClose();
    if (onRewardEarned) onRewardEarned();
}

bool FullScreenAdView::PressClose() {
    // The close button, the back key and the tests share this path. closed_ is set before onClose,
    // so a second press while the view is being taken down returns false and does not report
    // another close.
    if (closed_ || !closeVisible()) return false;
    closed_ = true;
    if (onClose) onClose();
    return true;
}

void FullScreenAdView::SkipToEnd() {
    if (format_ == AdFormat::Rewarded) {
        // Stopped first, or the countdown would go on and write its remaining seconds over the
        // final text.
        StopRoutine(countdown_);
        EarnReward();
    } else {
        StopRoutine(closeTimer_);
        ShowClose();
    }
}

void FullScreenAdView::Click() {
    // A closed ad may still exist for the rest of the frame; taps on it no longer count.
    if (!closed_ && onClick) onClick();
}

// Up until closed, or until it goes with the SDK's shutdown at the end of this frame.
bool FullScreenAdView::Up() const {
    return !closed_ && !gameObject().isPendingDestroy();
}

void FullScreenAdView::Update() {
    // The press is used up even while the close button is hidden; it is then only logged, and the
    // ad stays.
    if (TakeBack() && !PressClose())
        engine::Log("MediationAds: back key taken; the ad cannot be closed yet");
}

void FullScreenAdView::LateUpdate() {
    if (screenSeen_ != engine::Screen::generation()) FitSafeArea();
}

void FullScreenAdView::FitSafeArea() {
    screenSeen_ = engine::Screen::generation();
    const engine::Screen& screen = engine::Screen::Current();
    if (engine::RectTransform* area = safeArea_.get()) {
        // Anchors are fractions of the parent, so the fit holds at any scale of the canvas.
        area->SetAnchors(screen.SafeAreaAnchorMin(), screen.SafeAreaAnchorMax());
    }
}

// Returns an ad that is already up but idle: no timer runs and the close button is hidden until
// the caller has set the callbacks and called Begin.
FullScreenAdView& BuildFullScreenAd(engine::World& world, AdFormat format) {
    // The game's reference screen, always wholly inside the window.
    GameObject& canvas = ui::CreateCanvas(world, "AdFullScreenCanvas", kFullScreenCanvasOrder,
                                          {1080.0f, 1920.0f}, 0.0f);
    canvas.GetComponent<engine::CanvasScaler>()->SetScreenMatchMode(
        engine::ScreenMatchMode::Expand);
    world.DontDestroyOnLoad(canvas);
    FullScreenAdView& view = canvas.AddComponent<FullScreenAdView>();
    view.format_ = format;
    // The button handlers capture this in place of the view, so a late tap finds null and is
    // dropped.
    auto self = engine::MakeRef(&view);

    // Covers the whole screen and takes every tap that misses the ad's own controls.
    GameObject& root = ui::CreateChild(canvas, "AdFullScreen");
    ui::Stretch(root);
    ui::AddImage(root, kBackdrop);

    GameObject& area = ui::CreateChild(root, "SafeArea");
    ui::Stretch(area);
    view.safeArea_ = engine::MakeRef(area.GetComponent<engine::RectTransform>());

    // The mark that this is a test ad, and which kind.
    GameObject& badge = ui::CreateChild(area, "TestAdBadge");
    ui::Place(badge, {0, 1}, {0, 1}, {0, 1}, {48, -68}, {220, 84});
    Fill(badge, kAmber, engine::ShapeKind::RoundedRectangle, 42.0f);
    GameObject& badgeText = ui::CreateChild(badge, "Label");
    ui::Stretch(badgeText);
    ui::AddLabel(badgeText, kTestAd, 42.0f, kInk, TextAnchor::MiddleCenter, true);

    engine::Label& kind =
        Text(area, "LabelAdKind", format == AdFormat::Rewarded ? "rewarded" : "interstitial", 42.0f,
             kBackdropText, TextAnchor::MiddleLeft);
    // The badge ends at 48 + 220 = 268, so this text starts 28 units after it, in the same row.
    ui::Place(kind.gameObject(), {0, 1}, {0, 1}, {0, 1}, {296, -68}, {420, 84});

    // Big and in the corner players look for.
    auto close = ui::CreateButton(area, "ButtonAdClose", "\xC3\x97", 88.0f, kWhite, kInk, 68.0f);
    ui::Place(close.button.gameObject(), {1, 1}, {1, 1}, {1, 1}, {-40, -44}, {136, 136});
    close.label.SetBold(true);
    close.button.onClick.Add([self] {
        if (FullScreenAdView* v = self.get()) v->PressClose();
    });
    // PressClose refuses while the button is off, so this also holds back the back key until
    // ShowClose.
    close.button.gameObject().SetActive(false);
    view.closeButton_ = close.button.gameObject().ref();

    // The house promotion.
    GameObject& card = ui::CreateChild(area, "HousePromo");
    ui::Place(card, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 20}, {900, 1160});
    engine::Image& cardImage =
        ui::AddImage(card, kWhite, engine::ShapeKind::RoundedRectangle, 56.0f);
    engine::Button& cardButton = card.AddComponent<engine::Button>();
    cardButton.SetTargetGraphic(&cardImage);
    cardButton.onClick.Add([self] {
        if (FullScreenAdView* v = self.get()) v->Click();
    });

    Logo logo = BuildLogo(card);
    ui::Place(logo.tile.gameObject(), {0.5f, 1}, {0.5f, 1}, {0.5f, 1}, {0, -96}, {420, 420});
    // The tile has a fixed size on this canvas, so one pass is enough; the banner has to repeat it
    // at each layout.
    LayoutLogo(logo.tile, logo.cells, 420.0f);

    engine::Label& title =
        Text(card, "LabelAdTitle", kPromoTitle, 60.0f, kInk, TextAnchor::MiddleCenter, true);
    // Anchored across the card, so the width is 900 - 80 = 820. It starts 566 down, 50 below the
    // logo, which ends at 96 + 420 = 516.
    ui::Place(title.gameObject(), {0, 1}, {1, 1}, {0.5f, 1}, {0, -566}, {-80, 96});
    engine::Label& body = Text(card, "LabelAdBody", kPromoBody, 46.0f, kMuted);
    body.SetWrap(true);
    ui::Place(body.gameObject(), {0, 1}, {1, 1}, {0.5f, 1}, {0, -682}, {-160, 140});

    GameObject& action = ui::CreateChild(card, "CallToAction");
    // Measured from the card's foot: it spans 150 to 286, so its top is 874 down from the card's
    // 1160. The body text ends at 682 + 140 = 822, which leaves 52 units; a taller body needs room
    // made here.
    ui::Place(action, {0.5f, 0}, {0.5f, 0}, {0.5f, 0}, {0, 150}, {560, 136});
    // A picture of a button only. Fill keeps it out of hit tests, so the card behind it is what
    // takes the tap.
    Fill(action, kNavy, engine::ShapeKind::RoundedRectangle, 68.0f);
    GameObject& actionText = ui::CreateChild(action, "Label");
    ui::Stretch(actionText);
    ui::AddLabel(actionText, "Play now", 54.0f, kWhite, TextAnchor::MiddleCenter, true);

    engine::Label& footer =
        Text(card, "LabelAdFooter", "House promotion \xC2\xB7 no ad network", 34.0f, kMuted);
    ui::Place(footer.gameObject(), {0, 0}, {1, 0}, {0.5f, 0}, {0, 56}, {-80, 60});

    // An interstitial gets neither part and its refs stay empty, which is why countdownText
    // returns an empty string for it.
    if (format == AdFormat::Rewarded) {
        engine::Label& countdown =
            Text(area, "LabelAdCountdown", "", 56.0f, kWhite, TextAnchor::MiddleCenter, true);
        ui::Place(countdown.gameObject(), {0, 0}, {1, 0}, {0.5f, 0}, {0, 150}, {-96, 90});
        view.countdownLabel_ = engine::MakeRef(&countdown);

        GameObject& track = ui::CreateChild(area, "RewardProgress");
        ui::Place(track, {0.5f, 0}, {0.5f, 0}, {0.5f, 0}, {0, 104}, {760, 16});
        Fill(track, kTrack, engine::ShapeKind::RoundedRectangle, 8.0f);
        GameObject& fill = ui::CreateChild(track, "Fill");
        // Both anchors start at the track's left end, so the bar has no width; Countdown and
        // EarnReward widen it by moving the right anchor.
        ui::Place(fill, {0, 0}, {0, 1}, {0, 0.5f}, {}, {});
        Fill(fill, kAmber, engine::ShapeKind::RoundedRectangle, 8.0f);
        view.progressFill_ = engine::MakeRef(fill.GetComponent<engine::RectTransform>());
    }
    return view;
}

}  // namespace sdk::mediation::detail
