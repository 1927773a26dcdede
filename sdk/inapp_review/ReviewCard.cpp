/*
 * Builds and runs the rating card. Open lays out the veil, panel, stars and buttons and keeps what
 * the card needs in one OpenCard record owned by open_. Taps come back through callbacks to
 * ChooseStars, Submit or NotNow, and the back key reaches NotNow through Update. Both ways out
 * meet in Close, which empties open_, removes the card and clears the operation's waiting_ flag,
 * so that isDone turns true for the launching code. A non-null open_ is the one sign that a card
 * is up.
 */
#include "sdk/inapp_review/ReviewCard.h"

#include <algorithm>
#include <utility>

#include "engine/core/GameObject.h"
#include "engine/platform/Application.h"
#include "engine/platform/Log.h"
#include "engine/ui/UiBuild.h"
#include "sdk/inapp_review/ReviewManager.h"
#include "sdk/inapp_review/Script.h"

namespace sdk::inapp_review {
namespace {

namespace ui = engine::ui;
using engine::GameObject;
using engine::Vec2;

// Canvas units of the reference portrait screen (1080 wide), as the platform's other cards.
constexpr float kCardWidth = 860.0f;
constexpr float kPad = 64.0f;
// 860 less 64 on each side leaves 732 units for texts, stars and buttons.
constexpr float kContentWidth = kCardWidth - 2.0f * kPad;
constexpr float kTitleSize = 58.0f;
constexpr float kMessageSize = 42.0f;
constexpr float kTitleGap = 20.0f;
constexpr float kStarsGap = 44.0f;
constexpr float kStarSize = 124.0f;  // a thumb's width per star
constexpr float kStarSpacing = 14.0f;
constexpr float kStarGlyphSize = 100.0f;
constexpr float kCaptionSize = 36.0f;
constexpr float kCaptionHeight = 56.0f;
constexpr float kButtonsGap = 44.0f;
constexpr float kButtonHeight = 128.0f;
constexpr float kButtonGap = 20.0f;
constexpr float kButtonTextSize = 46.0f;
constexpr float kBottomPad = 48.0f;
constexpr double kFadeSeconds = 0.16;
constexpr const char* kStar = "\xE2\x98\x85";  // ★

// What each number of stars says, under the stars.
constexpr const char* kCaptions[] = {"Tap a star to rate", "Hated it", "Disliked it", "It's OK",
                                     "Liked it",           "Loved it"};

using surface::TextHeight;

}  // namespace

void ReviewCardHost::Awake() {
    Register("InAppReview");
}

// Does not go through Close: the operation is released, but no rating is recorded and nothing is
// logged.
void ReviewCardHost::OnDestroy() {
    Unregister();
    // A launch still waiting ends: the card it waited for is gone.
    if (open_ != nullptr && open_->operation) open_->operation->waiting_ = false;
    open_.reset();
}

// The card takes the back key, as the system's sheets do, and closes unrated.
void ReviewCardHost::Update() {
    if (TakeBack()) NotNow();
}

// Lays the card out from the top down: the two texts are measured first, and the rows below them
// and the panel's height follow from that.
void ReviewCardHost::Open(const std::shared_ptr<ReviewOperation>& operation) {
    // waiting_ is still false here and LaunchReviewFlow has set readyAt_ to the present time,
    // which is why isDone is already true for the refused launch.
    if (open_ != nullptr) {
        engine::Log("InAppReview: a review is up already; this launch shows nothing");
        return;  // the operation is done at once
    }
    auto card = std::make_unique<OpenCard>();
    card->operation = operation;
    operation->waiting_ = true;
    // The callbacks hold this reference instead of a raw pointer, so one that runs after the host
    // is gone finds null and does nothing.
    engine::Ref<ReviewCardHost> self = engine::MakeRef(this);

    GameObject& root = surface::CreateVeiledRoot(gameObject(), names::kCard, card->painted, [self] {
        if (ReviewCardHost* host = self.get()) host->NotNow();
    });
    card->root = root.ref();

    const std::string title = "Enjoying " + engine::Application::productName() + "?";
    const std::string message = "Your rating helps other players find the game.";
    const float titleHeight = TextHeight(title, kTitleSize, true, kContentWidth);
    const float messageHeight = TextHeight(message, kMessageSize, false, kContentWidth);
    // With a title 70 high and a message 50 high, the stars start at 64 + 70 + 20 + 50 + 44 = 248,
    // the buttons at 248 + 124 + 56 + 44 = 472, and the panel is 472 + 128 + 48 = 648 high.
    const float starsTop = kPad + titleHeight + kTitleGap + messageHeight + kStarsGap;
    const float buttonsTop = starsTop + kStarSize + kCaptionHeight + kButtonsGap;
    const float height = buttonsTop + kButtonHeight + kBottomPad;

    GameObject& panel = ui::CreateChild(root, "Card");
    ui::Place(panel, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {}, {kCardWidth, height});
    // The card takes the taps the veil would otherwise turn into a dismissal.
    engine::Image& panelImage = ui::AddImage(panel, {}, engine::ShapeKind::RoundedRectangle);
    card->painted.Add(panelImage, Part::Card);

    GameObject& titleObject =
        ui::CreateTopRow(panel, names::kTitle, kPad, kContentWidth, titleHeight);
    engine::Label& titleLabel =
        ui::AddLabel(titleObject, title, kTitleSize, {}, engine::TextAnchor::MiddleCenter, true);
    titleLabel.SetWrap(true);
    card->painted.Add(titleLabel, Part::Title);
    GameObject& messageObject = ui::CreateTopRow(
        panel, names::kMessage, kPad + titleHeight + kTitleGap, kContentWidth, messageHeight);
    engine::Label& messageLabel = ui::AddLabel(messageObject, message, kMessageSize, {});
    messageLabel.SetWrap(true);
    card->painted.Add(messageLabel, Part::Message);

    // 5 * 124 + 4 * 14 = 676, which fits the content width of 732. A larger star or gap must keep
    // within that.
    const float rowWidth = 5.0f * kStarSize + 4.0f * kStarSpacing;
    for (int k = 1; k <= 5; ++k) {
        // Centres run from -338 + 62 = -276 in steps of 138, so star 3 sits at 0 and star 5 at
        // 276.
        const float x = -rowWidth / 2.0f + kStarSize / 2.0f + (k - 1) * (kStarSize + kStarSpacing);
        GameObject& star = ui::CreateTopRow(panel, names::kStarPrefix + std::to_string(k), starsTop,
                                            kStarSize, kStarSize, x);
        // The clear image is the button's target and covers the whole square, not just the glyph.
        // The glyph's colour is left to PaintStars.
        engine::Image& hit = ui::AddImage(star, engine::colors::kClear);
        auto& button = star.AddComponent<engine::Button>();
        button.SetTargetGraphic(&hit);
        GameObject& glyph = ui::CreateChild(star, "Star");
        ui::Stretch(glyph);
        engine::Label& label = ui::AddLabel(glyph, kStar, kStarGlyphSize, {});
        // Star k must land at index k - 1, as PaintStars compares the index with the rating. The
        // stars stay out of painted because their colour depends on the choice.
        card->stars.push_back(engine::MakeRef<engine::Graphic>(&label));
        button.onClick.Add([self, k] {
            if (ReviewCardHost* host = self.get()) host->ChooseStars(k);
        });
    }
    GameObject& caption = ui::CreateTopRow(panel, names::kStarsCaption, starsTop + kStarSize,
                                           kContentWidth, kCaptionHeight);
    engine::Label& captionLabel = ui::AddLabel(caption, kCaptions[0], kCaptionSize, {});
    card->caption = engine::MakeRef<engine::Graphic>(&captionLabel);
    card->painted.Add(card->caption, Part::Message);

    // "Not now" on the left, the offered "Submit" on the right, as the game's own dialogs.
    const float half = (kContentWidth - kButtonGap) / 2.0f;
    const float offset = (half + kButtonGap) / 2.0f;
    ui::ButtonParts notNow = surface::CreateSurfaceButton(
        panel, names::kNotNow, "Not now", kButtonTextSize, kButtonHeight, false, card->painted);
    ui::Place(notNow.button.gameObject(), {0.5f, 1.0f}, {0.5f, 1.0f}, {0.5f, 1.0f},
              {-offset, -buttonsTop}, {half, kButtonHeight});
    notNow.button.onClick.Add([self] {
        if (ReviewCardHost* host = self.get()) host->NotNow();
    });
    ui::ButtonParts submit = surface::CreateSurfaceButton(
        panel, names::kSubmit, "Submit", kButtonTextSize, kButtonHeight, true, card->painted);
    ui::Place(submit.button.gameObject(), {0.5f, 1.0f}, {0.5f, 1.0f}, {0.5f, 1.0f},
              {offset, -buttonsTop}, {half, kButtonHeight});
    submit.button.SetInteractable(false);  // until a star is chosen
    submit.button.onClick.Add([self] {
        if (ReviewCardHost* host = self.get()) host->Submit();
    });
    card->submit = engine::MakeRef(&submit.button);

    // Must come before Repaint, which returns early while open_ is null and would leave the new
    // card unpainted.
    open_ = std::move(card);
    engine::Log("InAppReview: review card shown");
    Repaint();
    StartRoutine(surface::FadeIn(root.ref(), kFadeSeconds, surface::PopCard));
}

// Can be called repeatedly; the last choice counts. The rating does not go back to 0 while the
// card is up, so Submit stays enabled.
void ReviewCardHost::ChooseStars(int stars) {
    if (open_ == nullptr) return;
    // Keeps the rating a valid index into kCaptions, whose entry 0 is the prompt: 0 becomes 1 and
    // 9 becomes 5.
    open_->rating = std::clamp(stars, 1, 5);
    if (engine::Button* submit = open_->submit.get()) submit->SetInteractable(true);
    if (auto* caption = dynamic_cast<engine::Label*>(open_->caption.get()))
        caption->SetText(kCaptions[open_->rating]);
    Repaint();
}

// Checks the rating itself, because a direct call does not pass through the disabled button.
void ReviewCardHost::Submit() {
    if (open_ == nullptr || open_->rating == 0) return;
    Close(true);
}

void ReviewCardHost::NotNow() {
    if (open_ != nullptr) Close(false);
}

// Needs an open card; Submit and NotNow check that before calling.
void ReviewCardHost::Close(bool submitted) {
    // Emptying open_ first makes any nested Submit or NotNow do nothing, while the local record
    // keeps the root, rating and operation alive to the end.
    std::unique_ptr<OpenCard> card = std::move(open_);
    surface::RemoveNow(card->root);
    if (submitted) {
        detail::GetScript().lastRating = card->rating;
        engine::Log("InAppReview: rated " + std::to_string(card->rating) + " of 5");
    } else {
        engine::Log("InAppReview: closed without a rating");
    }
    // Cleared last, so code that sees the operation done finds the card removed and the rating
    // stored.
    if (card->operation) card->operation->waiting_ = false;
}

// Runs when the card opens and after each choice, since the rating decides both the strength of
// Submit's text and which stars are lit.
void ReviewCardHost::Repaint() {
    if (open_ == nullptr) return;
    const bool ready = open_->rating > 0;
    // Submit's text fades with its button while it cannot be pressed.
    open_->painted.Paint(look(), [ready](Part part, const engine::Color& colour) {
        return part == Part::AccentText && !ready ? colour.WithAlpha(colour.a * 0.6f) : colour;
    });
    PaintStars();
}

// With a rating of 3, indexes 0 to 2 get the accent colour and 3 and 4 get starOff.
void ReviewCardHost::PaintStars() {
    const ReviewCardLook& colours = look();
    for (std::size_t k = 0; k < open_->stars.size(); ++k) {
        if (engine::Graphic* star = open_->stars[k].get())
            star->SetColor(static_cast<int>(k) < open_->rating ? colours.accent : colours.starOff);
    }
}

ReviewCardHost& CreateReviewCardHost(GameObject& canvas) {
    return canvas.AddComponent<ReviewCardHost>();
}

}  // namespace sdk::inapp_review
