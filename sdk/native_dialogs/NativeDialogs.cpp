/*
 * Draws alerts, rate dialogs and a busy indicator on the host's canvas and routes the answers back
 * to their callbacks. Both kinds of dialog are turned into one CardContent, which OpenCard
 * measures, lays out and adds to open_. A button, a tap on the veil or the back key ends in Close,
 * which finds the dialog by id, removes it and runs one callback. The busy indicator is a single
 * separate object on a lower layer, with a routine that turns its dots. Colours are applied by
 * Repaint from the current look, not while the parts are built.
 */
#include "sdk/native_dialogs/NativeDialogs.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>

#include "engine/core/GameObject.h"
#include "engine/platform/Application.h"
#include "engine/platform/Log.h"
#include "engine/ui/UiBuild.h"

namespace sdk::native_dialogs {
namespace {

namespace ui = engine::ui;
using engine::Color;
using engine::GameObject;
using engine::Vec2;

// Canvas units of the reference portrait screen (1080 wide): an alert takes about four
// fifths of a phone's width, its buttons are a thumb's height.
constexpr float kCardWidth = 860.0f;
constexpr float kPad = 64.0f;
// 860 - 2 * 64 = 732 units for texts and full-width buttons.
constexpr float kContentWidth = kCardWidth - 2.0f * kPad;
constexpr float kTitleSize = 58.0f;
constexpr float kMessageSize = 44.0f;
constexpr float kSmallestTextSize = 30.0f;
constexpr float kTitleGap = 24.0f;
constexpr float kButtonsGap = 56.0f;
constexpr float kButtonHeight = 128.0f;
constexpr float kButtonGap = 20.0f;
constexpr float kButtonTextSize = 46.0f;
constexpr float kButtonTextPad = 36.0f;
constexpr float kBottomPad = 48.0f;
constexpr float kScreenMargin = 96.0f;
constexpr float kStarsSize = 84.0f;
constexpr float kStarsGap = 16.0f;
constexpr const char* kStars = "\xE2\x98\x85\xE2\x98\x85\xE2\x98\x85\xE2\x98\x85\xE2\x98\x85";

constexpr float kPreloaderWidth = 640.0f;
constexpr float kPreloaderContent = kPreloaderWidth - 2.0f * kPad;
constexpr float kSpinnerGap = 40.0f;
constexpr float kSpinnerSize = 128.0f;
constexpr float kDotSize = 20.0f;
constexpr int kDots = 12;
constexpr double kSpinStep = 0.9 / kDots;  // one turn in 0.9 s

constexpr double kFadeSeconds = 0.16;

// Children of the host's canvas: the busy indicator is drawn beneath every dialog.
constexpr const char* kBusyLayer = "BusyLayer";
constexpr const char* kDialogLayer = "DialogLayer";

using surface::TextHeight;
using surface::TextWidth;

}  // namespace

void NativeDialogs::Awake() {
    if (!Register("NativeDialogs")) return;
    // Made in this order so the busy indicator is drawn beneath whatever opens after it.
    Layer(kBusyLayer);
    Layer(kDialogLayer);
}

void NativeDialogs::OnDestroy() {
    Unregister();
}

// The top dialog answers the back key; the busy indicator only takes it, as the system's
// does, so the press never also counts towards leaving the game.
void NativeDialogs::Update() {
    // One press closes one dialog, the newest. TakeBack stands first in the condition so that it
    // is called even when no dialog is open.
    if (TakeBack() && !open_.empty()) Close(open_.back()->id, -1);
}

void NativeDialogs::Open(NativeDialog dialog) {
    CardContent content;
    content.kind = Kind::Alert;
    content.rootName = names::kAlert;
    content.titleName = names::kAlertTitle;
    content.messageName = names::kAlertMessage;
    content.title = dialog.title();
    content.message = dialog.message();
    // Counts from 0 in the order the buttons were added, the same index that OpenCard passes to
    // Close.
    int index = 0;
    for (const NativeDialog::Button& button : dialog.buttons()) {
        content.buttons.push_back(
            {names::kAlertButtonPrefix + std::to_string(index++), button.text, button.callback});
    }
    content.onDismiss = dialog.dismissCallback();
    OpenCard(std::move(content));
}

void NativeDialogs::Open(NativeRateDialog dialog) {
    CardContent content;
    content.kind = Kind::Rate;
    content.rootName = names::kRate;
    content.titleName = names::kRateTitle;
    content.messageName = names::kRateMessage;
    content.title = std::move(dialog.title);
    content.message = std::move(dialog.message);
    // The address and the callback move into the closure, because the dialog parameter is gone by
    // the time the button is tapped.
    auto rate = [url = std::move(dialog.storeUrl), onRate = std::move(dialog.onRate)] {
        // A refused address is logged by OpenURL; the player's choice still counts.
        (void)engine::Application::OpenURL(url);
        if (onRate) onRate();
    };
    // The order matters: the first button gets the prominent style, and with three of them they
    // are stacked from top to bottom.
    content.buttons.push_back({names::kRateButton, std::move(dialog.rateText), std::move(rate)});
    content.buttons.push_back(
        {names::kDeclineButton, std::move(dialog.declineText), std::move(dialog.onDecline)});
    content.buttons.push_back(
        {names::kRemindButton, std::move(dialog.remindText), std::move(dialog.onRemind)});
    content.onDismiss = std::move(dialog.onDismiss);
    OpenCard(std::move(content));
}

// A veil over the app and a card centred on it, laid out top to bottom for its texts: title,
// message, then the buttons (two short ones side by side, otherwise one under another).
void NativeDialogs::OpenCard(CardContent content) {
    auto dialog = std::make_unique<OpenDialog>();
    // Ids count up and are not handed out again by this host, so a late tap on a closed dialog
    // cannot reach a newer one.
    const std::uint64_t id = nextId_++;
    dialog->id = id;
    dialog->kind = content.kind;
    dialog->title = content.title;
    dialog->message = content.message;
    engine::Log("NativeDialogs: showing \"" + content.title + "\"");

    // The handlers hold a Ref instead of a bare this, and do nothing if the host has gone before
    // they run.
    engine::Ref<NativeDialogs> self = engine::MakeRef(this);
    GameObject& root = surface::CreateVeiledRoot(Layer(kDialogLayer), content.rootName,
                                                 dialog->painted, [self, id] {
                                                     if (NativeDialogs* host = self.get())
                                                         host->Close(id, -1);
                                                 });
    dialog->root = root.ref();

    // Heights first: the card grows with its texts, the message shrinks if the screen is short.
    const auto* canvasRect = gameObject().GetComponent<engine::RectTransform>();
    // Falls back to the reference height while the canvas has no usable size, which also keeps the
    // limits below positive.
    const float screenHeight = canvasRect != nullptr && canvasRect->rect().height > 0.0f
                                   ? canvasRect->rect().height
                                   : 1920.0f;
    const bool rate = content.kind == Kind::Rate;
    // The row is 1.2 times the glyph size: 84 * 1.2 + 16 = 116.8 units including the gap.
    const float starsHeight = rate ? kStarsSize * 1.2f + kStarsGap : 0.0f;
    const float titleHeight = TextHeight(content.title, kTitleSize, true, kContentWidth);
    // The gap separates two texts, so it is left out when either is missing.
    const float titleGap = !content.title.empty() && !content.message.empty() ? kTitleGap : 0.0f;

    const std::size_t count = content.buttons.size();
    const float halfWidth = (kContentWidth - kButtonGap) / 2.0f;
    // Half the content is (732 - 20) / 2 = 356 units, and the padding takes 72 of it, so both
    // texts must fit in 284 at full size. One longer text stacks both buttons; text is not shrunk
    // to keep them side by side.
    const bool sideBySide =
        count == 2 &&
        std::all_of(content.buttons.begin(), content.buttons.end(), [&](const auto& b) {
            return TextWidth(b.text, kButtonTextSize, true) + 2.0f * kButtonTextPad <= halfWidth;
        });
    const std::size_t rows = sideBySide ? 1 : count;
    // One row takes 128 + 56 = 184 units, three take 3 * 128 + 2 * 20 + 56 = 480. Zero rows is
    // handled apart because rows is unsigned and rows - 1 would wrap round.
    const float buttonsHeight =
        rows == 0 ? 0.0f : rows * kButtonHeight + (rows - 1) * kButtonGap + kButtonsGap;
    const float bottomPad = count == 0 ? kPad : kBottomPad;

    const float fixed = kPad + starsHeight + titleHeight + titleGap + buttonsHeight + bottomPad;
    // On a 1920-unit screen the card may be 1920 - 2 * 96 = 1728 high. If the parts other than the
    // message already need more, their height becomes the limit, so title and buttons are not
    // squeezed.
    const float tallest = std::max(screenHeight - 2.0f * kScreenMargin, fixed);
    float messageSize = kMessageSize;
    float messageHeight = TextHeight(content.message, messageSize, false, kContentWidth);
    // Steps down from 44 to no less than 30 and measures again each time, since a smaller size may
    // also wrap into fewer lines. A message still too tall at 30 gets only the room that is left.
    while (fixed + messageHeight > tallest && messageSize - 2.0f >= kSmallestTextSize) {
        messageSize -= 2.0f;
        messageHeight = TextHeight(content.message, messageSize, false, kContentWidth);
    }
    const float cardHeight = std::min(fixed + messageHeight, tallest);

    GameObject& card = ui::CreateChild(root, "Card");
    ui::Place(card, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {}, {kCardWidth, cardHeight});
    // The card takes the taps the veil would otherwise turn into a dismissal.
    engine::Image& cardImage = ui::AddImage(card, {}, engine::ShapeKind::RoundedRectangle);
    dialog->painted.Add(cardImage, Part::Card);

    // Runs down the card from its top edge. Each part present adds its height and gap, in the same
    // amounts that went into fixed.
    float top = kPad;
    if (rate) {
        GameObject& stars =
            ui::CreateTopRow(card, "LabelNativeRateStars", top, kContentWidth, kStarsSize * 1.2f);
        engine::Label& label = ui::AddLabel(stars, kStars, kStarsSize, {});
        dialog->painted.Add(label, Part::Accent);
        top += starsHeight;
    }
    if (!content.title.empty()) {
        GameObject& title =
            ui::CreateTopRow(card, content.titleName, top, kContentWidth, titleHeight);
        engine::Label& label = ui::AddLabel(title, content.title, kTitleSize, {},
                                            engine::TextAnchor::MiddleCenter, true);
        label.SetWrap(true);
        dialog->painted.Add(label, Part::Title);
        top += titleHeight + titleGap;
    }
    if (!content.message.empty()) {
        // The buttons keep their place at the bottom even when a long message was cut short.
        const float room = cardHeight - top - buttonsHeight - bottomPad;
        GameObject& message = ui::CreateTopRow(card, content.messageName, top, kContentWidth, room);
        engine::Label& label = ui::AddLabel(message, content.message, messageSize, {});
        label.SetWrap(true);
        dialog->painted.Add(label, Part::Message);
    }

    // The first button is the one the dialog offers; the others are quieter.
    float buttonTop = cardHeight - bottomPad - (buttonsHeight - (rows > 0 ? kButtonsGap : 0.0f));
    // Buttons are placed from the bottom up: a 600-unit card with one row puts its top at 600 - 48
    // - 128 = 424. Side by side, their centres lie (356 + 20) / 2 = 188 units left and right of
    // the middle.
    for (std::size_t k = 0; k < count; ++k) {
        ButtonSpec& b = content.buttons[k];
        const float width = sideBySide ? halfWidth : kContentWidth;
        const float x =
            sideBySide ? (k == 0 ? -1.0f : 1.0f) * (halfWidth + kButtonGap) / 2.0f : 0.0f;
        const float y = sideBySide ? buttonTop : buttonTop + k * (kButtonHeight + kButtonGap);
        float textSize = kButtonTextSize;
        // Shrinks from 46 in steps of 2 and stops at 30, even if the text is still too wide there.
        while (TextWidth(b.text, textSize, true) + 2.0f * kButtonTextPad > width &&
               textSize - 2.0f >= kSmallestTextSize) {
            textSize -= 2.0f;
        }
        ui::ButtonParts parts = surface::CreateSurfaceButton(
            card, b.name, b.text, textSize, kButtonHeight, k == 0, dialog->painted);
        // Anchored to the card's top centre, where y points up, hence the minus sign for a
        // distance measured downwards.
        ui::Place(parts.button.gameObject(), {0.5f, 1.0f}, {0.5f, 1.0f}, {0.5f, 1.0f}, {x, -y},
                  {width, kButtonHeight});
        const int index = static_cast<int>(k);
        parts.button.onClick.Add([self, id, index] {
            if (NativeDialogs* host = self.get()) host->Close(id, index);
        });
        // These three lists run in parallel and are filled together: entry k of each belongs to
        // the button that answers with index k. Close relies on that.
        dialog->buttons.push_back(engine::MakeRef(&parts.button));
        dialog->callbacks.push_back(std::move(b.callback));
        dialog->texts.push_back(std::move(b.text));
    }
    dialog->onDismiss = std::move(content.onDismiss);

    // Must come before Repaint, which reaches the new parts through open_; they were built with
    // empty colours.
    open_.push_back(std::move(dialog));
    Repaint();
    StartRoutine(surface::FadeIn(root.ref(), kFadeSeconds, surface::PopCard));
}

// Closes the dialog with that id, wherever it stands in the list. A button index outside the
// callbacks, such as the -1 from the veil and the back key, counts as a dismissal.
void NativeDialogs::Close(std::uint64_t id, int button) {
    auto it = std::find_if(open_.begin(), open_.end(), [id](const auto& d) { return d->id == id; });
    if (it == open_.end()) return;  // already closed: a second tap in the same frame
    // Taken out of the list and kept alive here until the end. The callback can then open or close
    // dialogs, changing open_, without destroying the function that is running.
    std::unique_ptr<OpenDialog> dialog = std::move(*it);
    open_.erase(it);
    surface::RemoveNow(dialog->root);
    const bool dismissed = button < 0 || button >= static_cast<int>(dialog->callbacks.size());
    engine::Log(
        "NativeDialogs: \"" + dialog->title + "\" " +
        (dismissed ? std::string("dismissed") : "answered \"" + dialog->texts[button] + "\""));
    // Run last: the callback may well show the next dialog.
    const std::function<void()>& callback =
        dismissed ? dialog->onDismiss : dialog->callbacks[button];
    // An empty callback is allowed: the button then just closes the dialog.
    if (callback) callback();
}

// The card's height depends on its texts, so showing it again removes the old indicator and builds
// a new one, which starts its spinner and fade afresh.
void NativeDialogs::ShowPreloader(std::string title, std::string message) {
    preloaderTitle_ = std::move(title);
    preloaderMessage_ = std::move(message);
    // Shown again: the same indicator with the new texts.
    if (preloader_ != nullptr) HidePreloader();
    preloader_ = std::make_unique<Preloader>();

    // The veil has no handler: taps stop there.
    GameObject& root =
        surface::CreateVeiledRoot(Layer(kBusyLayer), names::kPreloader, preloader_->painted);
    preloader_->root = root.ref();

    const float titleHeight = TextHeight(preloaderTitle_, kTitleSize, true, kPreloaderContent);
    const float messageHeight =
        TextHeight(preloaderMessage_, kMessageSize, false, kPreloaderContent);
    // Absent texts add neither height nor gap. With a title of 70 and a message of 53 units: 64 +
    // 128 + 40 + 70 + 12 + 53 + 64 = 431.
    const float height = kPad + kSpinnerSize + (titleHeight > 0.0f ? kSpinnerGap : 0.0f) +
                         titleHeight +
                         (messageHeight > 0.0f ? kTitleGap * 0.5f + messageHeight : 0.0f) + kPad;
    GameObject& card = ui::CreateChild(root, "Card");
    ui::Place(card, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {}, {kPreloaderWidth, height});
    engine::Image& cardImage = ui::AddImage(card, {}, engine::ShapeKind::RoundedRectangle);
    preloader_->painted.Add(cardImage, Part::Card);

    // Twelve dots on a ring; a bright head runs round with a fading tail.
    GameObject& spinner = ui::CreateTopRow(card, names::kSpinner, kPad, kSpinnerSize, kSpinnerSize);
    // Radius to the dots' centres, (128 - 20) / 2 = 54, so their outer edges just touch the
    // spinner's square.
    const float ring = (kSpinnerSize - kDotSize) / 2.0f;
    for (int k = 0; k < kDots; ++k) {
        // Dot 0 sits at the top and the angle falls with k, so the numbering runs clockwise: dot 3
        // is at angle 0, on the right.
        const double angle = std::numbers::pi / 2.0 - 2.0 * std::numbers::pi * k / kDots;
        GameObject& dot = ui::CreateChild(spinner, "Dot" + std::to_string(k));
        ui::Place(dot, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f},
                  {static_cast<float>(ring * std::cos(angle)),
                   static_cast<float>(ring * std::sin(angle))},
                  {kDotSize, kDotSize});
        preloader_->dots.push_back(
            engine::MakeRef<engine::Graphic>(&ui::AddImage(dot, {}, engine::ShapeKind::Circle)));
    }
    float top = kPad + kSpinnerSize + kSpinnerGap;
    if (titleHeight > 0.0f) {
        GameObject& title =
            ui::CreateTopRow(card, names::kPreloaderTitle, top, kPreloaderContent, titleHeight);
        engine::Label& label = ui::AddLabel(title, preloaderTitle_, kTitleSize, {},
                                            engine::TextAnchor::MiddleCenter, true);
        label.SetWrap(true);
        preloader_->painted.Add(label, Part::Title);
        top += titleHeight + kTitleGap * 0.5f;
    }
    if (messageHeight > 0.0f) {
        GameObject& message =
            ui::CreateTopRow(card, names::kPreloaderMessage, top, kPreloaderContent, messageHeight);
        engine::Label& label = ui::AddLabel(message, preloaderMessage_, kMessageSize, {});
        label.SetWrap(true);
        preloader_->painted.Add(label, Part::Message);
    }
    engine::Log("NativeDialogs: busy indicator \"" + preloaderTitle_ + "\" shown");
    Repaint();
    StartRoutine(surface::FadeIn(root.ref(), kFadeSeconds, surface::PopCard));
    // The handle is kept so that HidePreloader can stop this very routine; otherwise the old one
    // could go on turning the next indicator.
    preloader_->spin = StartRoutine(Spin());
}

// Does nothing when no indicator is up. The routine is stopped and the objects removed before the
// reset, because both are reached through preloader_.
void NativeDialogs::HidePreloader() {
    if (preloader_ == nullptr) return;
    StopRoutine(preloader_->spin);
    surface::RemoveNow(preloader_->root);
    preloader_.reset();
    engine::Log("NativeDialogs: busy indicator hidden");
}

// Finds the layer by name or makes it, stretched over the canvas. A layer's place in the drawing
// order is settled when it is first made.
GameObject& NativeDialogs::Layer(const char* name) {
    if (GameObject* layer = gameObject().FindChild(name)) return *layer;
    GameObject& layer = ui::CreateChild(gameObject(), name);
    ui::Stretch(layer);
    return layer;
}

// Paints every open dialog and the indicator, so it serves both new parts and a changed look. The
// spinner comes after its card because its dots are not in the painted list.
void NativeDialogs::Repaint() {
    for (auto& dialog : open_) dialog->painted.Paint(look());
    if (preloader_ != nullptr) {
        preloader_->painted.Paint(look());
        PaintSpinner();
    }
}

// Needs an existing preloader_; both callers check that first.
void NativeDialogs::PaintSpinner() {
    const Color accent = look().accent;
    for (int k = 0; k < kDots; ++k) {
        engine::Graphic* dot = preloader_->dots[k].get();
        if (dot == nullptr) continue;
        // How many places the dot trails the head, with kDots added to keep the remainder from
        // going negative. At step 2, dot 0 is 2 behind and gets 0.8 of the accent's alpha; dot 3
        // is 11 behind and gets the floor of 0.18.
        const int behind = (preloader_->step - k + kDots) % kDots;
        dot->SetColor(accent.WithAlpha(accent.a * std::max(0.18f, 1.0f - behind * 0.1f)));
    }
}

// Moves the head one dot every 0.9 / 12 = 0.075 s of real time. The pointer is tested after each
// wait, since the indicator may have been hidden meanwhile.
engine::Routine NativeDialogs::Spin() {
    for (;;) {
        co_await engine::WaitRealSeconds{kSpinStep};
        if (preloader_ == nullptr) co_return;
        preloader_->step = (preloader_->step + 1) % kDots;
        PaintSpinner();
    }
}

// The component is owned by the canvas object, and its layers become children of that same object.
NativeDialogs& CreateNativeDialogs(GameObject& canvas) {
    return canvas.AddComponent<NativeDialogs>();
}

}  // namespace sdk::native_dialogs
