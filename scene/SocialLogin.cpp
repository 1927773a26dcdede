/*
 * Builds the Facebook login pieces of the game's interface and connects them to the game. The SDK
 * host gets its own canvas that outlives scene changes, while the controller receives callbacks
 * that add hints and show toasts. The two builders return an account card and a login link; both
 * take their colours from the theme painter and reach their service components through references
 * that are checked before use. The hint reward is a single constant, shared by the advertised text
 * and the controller.
 */
#include "scene/SocialLogin.h"

#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/platform/Settings.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/UiBuild.h"
#include "game/board/GameManager.h"
#include "game/board/SudokuManager.h"
#include "game/screens/ThemePainter.h"
#include "sdk/facebook/FacebookSdkHost.h"
#include "services/social/ButtonFacebookLogin.h"
#include "services/social/FacebookAvatar.h"
#include "services/social/MFacebookController.h"
#include "services/social/TarnFacebookLoginButton.h"
#include "shell/Toast.h"

namespace scene {
namespace {

namespace ui = engine::ui;
using engine::GameObject;
using engine::TextAnchor;
using Role = game::ThemeRole;

// Above the toasts, beneath the platform's own dialogs.
constexpr int kSheetCanvasOrder = 70;
constexpr int kHintsForLogin = 1;

// The wording follows the constant, so promise and reward stay equal: 1 gives "a free hint", 3
// would give "3 free hints".
std::string BonusText() {
    return kHintsForLogin == 1 ? std::string("Log in and get a free hint")
                               : "Log in and get " + std::to_string(kHintsForLogin) + " free hints";
}

// The label is created with an empty colour and handed to the painter, which colours it by role;
// the caller still has to place it.
engine::Label& Text(GameObject& parent, const char* name, const std::string& text, float size,
                    Role role, game::ThemePainter& colours, bool bold = false) {
    GameObject& object = ui::CreateChild(parent, name);
    engine::Label& label = ui::AddLabel(object, text, size, {}, TextAnchor::MiddleLeft, bold);
    colours.Add(label, role);
    return label;
}

}  // namespace

void StartFacebookSdk(engine::World& world) {
    using sdk::facebook::FacebookSdkHost;
    // Calling this again is harmless while a host lives. A host already marked for destruction
    // counts as absent, since relying on it would leave no host once it goes.
    if (FacebookSdkHost* host = FacebookSdkHost::instance();
        host == nullptr || host->gameObject().isPendingDestroy()) {
        GameObject& canvas =
            ui::CreateCanvas(world, "FacebookSdkCanvas", kSheetCanvasOrder, {1080, 1920}, 0.0f);
        canvas.GetComponent<engine::CanvasScaler>()->SetScreenMatchMode(
            engine::ScreenMatchMode::Expand);
        // The canvas must survive scene loads because the host built on it is reused by later
        // calls.
        world.DontDestroyOnLoad(canvas);
        sdk::facebook::CreateFacebookSdk(canvas);
    }
}

// A controller made by a later scene steps aside; the first one keeps these hooks, which
// reach the board through its live instance only.
void StartFacebookController(engine::World& world) {
    GameObject& object = world.Create("FacebookController");
    auto& controller = object.AddComponent<services::MFacebookController>();
    controller.isLoginOnce = engine::Settings::GetBool("services.facebook.login_once", true);
    controller._hintsForLogin = kHintsForLogin;
    controller.grantHints = [](int hints) {
        // The total is stored before the board refreshes, so the board draws the new count. With
        // no live board the hints are still added and only the redraw is skipped.
        game::GameManager::SetHints(game::GameManager::Hints() + hints);
        if (game::SudokuManager* board = game::SudokuManager::intance) board->UpdateUI();
    };
    controller.showToast = [](const std::string& message, float seconds) {
        shell::Toast::ShowMessage(message, seconds);
    };
}

// [avatar]  Robin Example              [ Log in ]
//           Logged in with Facebook
GameObject& BuildFacebookAccount(GameObject& parent, game::ThemePainter& colours) {
    // The card hangs from the parent's top centre, 1470 units down.
    GameObject& card = ui::CreateChild(parent, social_names::kAccount);
    ui::Place(card, {0.5f, 1}, {0.5f, 1}, {0.5f, 1}, {0, -1470}, {960, 180});
    colours.Add(ui::AddImage(card, {}, engine::ShapeKind::RoundedRectangle, 40.0f), Role::Card);

    GameObject& slot = ui::CreateChild(card, "AvatarSlot");
    ui::Place(slot, {0, 0.5f}, {0, 0.5f}, {0, 0.5f}, {36, 0}, {124, 124});
    colours.Add(ui::AddImage(slot, {}, engine::ShapeKind::Circle), Role::Soft);
    GameObject& avatarObject = ui::CreateChild(slot, social_names::kAvatar);
    ui::Stretch(avatarObject);
    // Not the painter's: the view paints it white under a picture, or in the placeholder's
    // colour.
    engine::Image& avatar = ui::AddImage(avatarObject, {}, engine::ShapeKind::Circle);
    // The picture lets touches through instead of catching them.
    avatar.SetRaycastTarget(false);
    GameObject& initialObject = ui::CreateChild(avatarObject, "LabelAvatarInitial");
    ui::Stretch(initialObject);
    engine::Label& initial =
        ui::AddLabel(initialObject, "", 64.0f, {}, TextAnchor::MiddleCenter, true);

    engine::Label& name =
        Text(card, "LabelFacebookName", "Facebook", 46.0f, Role::CardText, colours, true);
    // The width is relative to the card: 960 - 480 = 480, so the text runs from 190 to 670. The
    // login button starts at 960 - 36 - 250 = 674, which leaves 4 units between them; widening
    // either one makes them overlap.
    ui::Place(name.gameObject(), {0, 0.5f}, {1, 0.5f}, {0, 0.5f}, {190, 28}, {-480, 64});
    engine::Label& detail =
        Text(card, "LabelFacebookDetail", BonusText(), 36.0f, Role::Muted, colours);
    ui::Place(detail.gameObject(), {0, 0.5f}, {1, 0.5f}, {0, 0.5f}, {190, -32}, {-480, 56});

    ui::ButtonParts login =
        ui::CreateButton(card, social_names::kLoginButton, "Log in", 46.0f, {}, {}, 50.0f);
    ui::Place(login.button.gameObject(), {1, 0.5f}, {1, 0.5f}, {1, 0.5f}, {-36, 0}, {250, 100});
    login.label.SetBold(true);
    colours.Add(login.background, Role::Accent);
    colours.Add(login.label, Role::AccentText);
    login.button.gameObject().AddComponent<services::ButtonFacebookLogin>();

    auto& view = card.AddComponent<services::FacebookAvatar>();
    view.image = engine::MakeRef(&avatar);
    view.initial = engine::MakeRef(&initial);
    view.name = engine::MakeRef(&name);
    view.loggedOutText = "Facebook";
    view.detail = engine::MakeRef(&detail);
    // The same text the label was built with, so the logged-out state reads alike before and after
    // the view first writes it.
    view.loggedOutDetail = BonusText();
    view.loggedInDetail = "Logged in with Facebook";
    // The placeholder colours go through the view because the avatar image is not registered with
    // the painter. The reference is tested on each call, as the view may be gone by then.
    colours.Follow(card, [ref = engine::MakeRef(&view)](const game::Theme& theme) {
        if (services::FacebookAvatar* v = ref.get())
            v->SetPlaceholderColours(game::ColourOf(theme, Role::Accent),
                                     game::ColourOf(theme, Role::AccentText));
    });
    // The card is returned hidden, so the caller must activate it to show it.
    card.SetActive(false);
    return card;
}

// A link under the difficulty buttons, in the strip the panel shows above the screen's edge.
GameObject& BuildTarnLoginButton(GameObject& panel, game::ThemePainter& colours) {
    GameObject& holder = ui::CreateChild(panel, social_names::kTarnHolder);
    ui::Place(holder, {0.5f, 1}, {0.5f, 1}, {0.5f, 1}, {0, -800}, {620, 76});
    ui::ButtonParts button = ui::CreateButton(holder, social_names::kTarnButton,
                                              "Log in with Facebook", 40.0f, {}, {}, 38.0f);
    // The button fills its 76-unit-high holder, so the 38 corner radius rounds its ends fully;
    // change both together.
    ui::Stretch(button.button.gameObject());
    button.label.SetBold(true);
    colours.Add(button.background, Role::Card);
    colours.Add(button.label, Role::Accent);
    auto& tarn = holder.AddComponent<services::TarnFacebookLoginButton>();
    tarn.remoteStateDefault = false;
    // The component sits on the holder and the click comes from the child button, hence the
    // checked reference between them.
    button.button.onClick.Add([ref = engine::MakeRef(&tarn)] {
        if (services::TarnFacebookLoginButton* t = ref.get()) t->Login();
    });
    return holder;
}

}  // namespace scene
