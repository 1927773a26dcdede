#include "sdk/facebook/FacebookSdkHost.h"

#include <algorithm>
#include <utility>

#include "engine/core/GameObject.h"
#include "engine/platform/Application.h"
#include "engine/platform/Log.h"
#include "engine/ui/UiBuild.h"
#include "sdk/facebook/SdkState.h"

namespace sdk::facebook {
namespace {

namespace ui = engine::ui;
using engine::GameObject;

// Canvas units of the reference portrait screen (1080 wide): a sheet rising from the bottom
// edge, its controls a thumb's height.
constexpr float kContentWidth = 880.0f;
constexpr float kMarkSize = 150.0f;
constexpr float kButtonHeight = 132.0f;
constexpr float kSheetHeight = 1120.0f;
constexpr double kSlideSeconds = 0.22;

// The sheet rises from below the bottom edge as it fades in, its rounded bottom corners
// staying below the edge.
void SlideSheet(GameObject& root, float eased) {
    GameObject* sheet = root.FindChild("Sheet");
    if (sheet == nullptr) return;
    if (auto* rect = sheet->GetComponent<engine::RectTransform>()) {
        const float radius = FacebookSdkHost::look().cornerRadius;
        rect->SetAnchoredPosition({0.0f, -radius - (1.0f - eased) * kSheetHeight});
    }
}

// "your public profile and email address": what the app will read, as the player says it.
std::string Wanted(const std::vector<std::string>& permissions) {
    std::vector<std::string> parts;
    for (const std::string& p :
         permissions.empty() ? std::vector<std::string>{"public_profile"} : permissions) {
        if (p == "public_profile") {
            parts.push_back("public profile");
        } else if (p == "email") {
            parts.push_back("email address");
        } else {
            std::string words = p;
            std::replace(words.begin(), words.end(), '_', ' ');
            parts.push_back(words);
        }
    }
    std::string text = "your ";
    for (std::size_t k = 0; k < parts.size(); ++k) {
        if (k > 0) text += k + 1 == parts.size() ? " and " : ", ";
        text += parts[k];
    }
    return text;
}

std::string FirstName(const std::string& name) {
    return name.substr(0, name.find(' '));
}

// The first letter of a UTF-8 name, capitalised when it is a Latin one.
std::string Initial(const std::string& name) {
    if (name.empty()) return "?";
    std::size_t length = 1;
    const auto lead = static_cast<unsigned char>(name[0]);
    if (lead >= 0xF0) {
        length = 4;
    } else if (lead >= 0xE0) {
        length = 3;
    } else if (lead >= 0xC0) {
        length = 2;
    }
    std::string initial = name.substr(0, length);
    if (length == 1 && initial[0] >= 'a' && initial[0] <= 'z') initial[0] -= 'a' - 'A';
    return initial;
}

}  // namespace

void FacebookSdkHost::Awake() {
    Register("FacebookSdk");
}

// The host goes only with the app: what waited on it is dropped unanswered, as a cancel or a
// failure would count as the player's or the network's answer.
void FacebookSdkHost::OnDestroy() {
    if (!Unregister()) return;
    if (sheet_ != nullptr) engine::Log("FacebookSdk: the login sheet closed with its host");
    sheet_.reset();
    detail::AbandonPending();
}

// The sheet answers the back key as Cancel, and the press goes no further.
void FacebookSdkHost::Update() {
    if (TakeBack()) Close(false);
}

void FacebookSdkHost::StartInit(double seconds) {
    StartRoutine(InitAfter(seconds));
}

engine::Routine FacebookSdkHost::InitAfter(double seconds) {
    if (seconds > 0.0) co_await engine::WaitRealSeconds{seconds};
    detail::FinishInit(true);
}

// A veil over the app and a sheet on the bottom edge: the network's mark, what the app asks
// for, the account it will be given, then Continue and Cancel.
void FacebookSdkHost::ShowSheet(const std::vector<std::string>& permissions,
                                const std::string& name, std::function<void(bool)> answer) {
    if (sheet_ != nullptr) Close(false);
    sheet_ = std::make_unique<Sheet>();
    sheet_->answer = std::move(answer);
    surface::PaintedParts& painted = sheet_->painted;
    auto paint = [&painted](engine::Graphic& graphic, Part part) { painted.Add(graphic, part); };

    // The veil takes every tap outside the sheet.
    GameObject& root = surface::CreateVeiledRoot(gameObject(), names::kSheet, painted);
    sheet_->root = root.ref();

    // The rounded bottom corners sit below the screen's edge.
    const float radius = look().cornerRadius;
    GameObject& sheet = ui::CreateChild(root, "Sheet");
    ui::Place(sheet, {0.0f, 0.0f}, {1.0f, 0.0f}, {0.5f, 0.0f}, {0.0f, -radius},
              {0.0f, kSheetHeight + radius});
    paint(ui::AddImage(sheet, {}, engine::ShapeKind::RoundedRectangle, radius), Part::Card);

    GameObject& handle = ui::CreateTopRow(sheet, "Handle", 28.0f, 120.0f, 12.0f);
    paint(ui::AddImage(handle, {}, engine::ShapeKind::RoundedRectangle, 6.0f), Part::Tonal);

    GameObject& mark = ui::CreateTopRow(sheet, "Mark", 96.0f, kMarkSize, kMarkSize);
    paint(ui::AddImage(mark, {}, engine::ShapeKind::Circle), Part::Accent);
    GameObject& letter = ui::CreateChild(mark, "Letter");
    ui::Stretch(letter, {0.0f, 0.0f, 0.0f, 0.0f});
    paint(ui::AddLabel(letter, "f", 112.0f, {}, engine::TextAnchor::MiddleCenter, true),
          Part::AccentText);

    GameObject& title = ui::CreateTopRow(sheet, names::kTitle, 280.0f, kContentWidth, 84.0f);
    paint(ui::AddLabel(title, "Log in with Facebook", 60.0f, {}, engine::TextAnchor::MiddleCenter,
                       true),
          Part::Title);

    GameObject& message = ui::CreateTopRow(sheet, names::kMessage, 384.0f, kContentWidth, 164.0f);
    engine::Label& messageLabel =
        ui::AddLabel(message,
                     engine::Application::productName() + " asks for " + Wanted(permissions) +
                         ". It cannot post anything for you.",
                     44.0f, {});
    messageLabel.SetWrap(true);
    paint(messageLabel, Part::Message);

    GameObject& account = ui::CreateTopRow(sheet, "AccountRow", 578.0f, kContentWidth, 150.0f);
    paint(ui::AddImage(account, {}, engine::ShapeKind::RoundedRectangle, 36.0f), Part::Tonal);
    GameObject& disc = ui::CreateChild(account, "AccountInitialDisc");
    ui::Place(disc, {0.0f, 0.5f}, {0.0f, 0.5f}, {0.0f, 0.5f}, {28.0f, 0.0f}, {96.0f, 96.0f});
    paint(ui::AddImage(disc, {}, engine::ShapeKind::Circle), Part::Accent);
    GameObject& initial = ui::CreateChild(disc, "Initial");
    ui::Stretch(initial);
    paint(ui::AddLabel(initial, Initial(name), 50.0f, {}, engine::TextAnchor::MiddleCenter, true),
          Part::AccentText);
    GameObject& who = ui::CreateChild(account, names::kAccount);
    ui::Place(who, {0.0f, 0.0f}, {1.0f, 1.0f}, {0.0f, 0.5f}, {156.0f, 0.0f}, {-184.0f, 0.0f});
    paint(ui::AddLabel(who, name.empty() ? "Your account" : name, 48.0f, {},
                       engine::TextAnchor::MiddleLeft, true),
          Part::TonalText);

    engine::Ref<FacebookSdkHost> self = engine::MakeRef(this);
    auto button = [&](const char* objectName, const std::string& text, float top, bool primary,
                      bool accepted) {
        ui::ButtonParts parts = surface::CreateSurfaceButton(sheet, objectName, text, 48.0f,
                                                             kButtonHeight, primary, painted);
        ui::Place(parts.button.gameObject(), {0.5f, 1.0f}, {0.5f, 1.0f}, {0.5f, 1.0f}, {0.0f, -top},
                  {kContentWidth, kButtonHeight});
        parts.button.onClick.Add([self, accepted] {
            if (FacebookSdkHost* host = self.get()) host->Close(accepted);
        });
    };
    button(names::kContinue, name.empty() ? "Continue" : "Continue as " + FirstName(name), 778.0f,
           true, true);
    button(names::kCancel, "Cancel", 930.0f, false, false);

    engine::Log("FacebookSdk: login sheet shown");
    Repaint();
    StartRoutine(surface::FadeIn(root.ref(), kSlideSeconds, SlideSheet));
}

void FacebookSdkHost::Close(bool accepted) {
    if (sheet_ == nullptr) return;  // a second tap in the same frame
    std::unique_ptr<Sheet> sheet = std::move(sheet_);
    surface::RemoveNow(sheet->root);
    // Run last: the answer may open the next sheet.
    if (sheet->answer) sheet->answer(accepted);
}

void FacebookSdkHost::Repaint() {
    if (sheet_ != nullptr) sheet_->painted.Paint(look());
}

FacebookSdkHost& CreateFacebookSdk(GameObject& canvas) {
    return canvas.AddComponent<FacebookSdkHost>();
}

}  // namespace sdk::facebook
