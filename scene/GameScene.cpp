/*
 * Builds the playable scene entirely in code: GameScene returns a named scene whose build function
 * runs a short-lived Builder over the world. Its methods create the interface block by block and
 * store references to the widgets in the board, the main menu, the theme manager and the game
 * flow, which drive them afterwards. Builder's own pointers are filled in along the way, so the
 * order of calls in Build is a chain of preconditions. Clicks travel from a button to the live
 * menu or board, looked up at that moment, and colours come from a painter by role.
 */
#include "scene/GameScene.h"

#include <string>

#include "ads/AdNetworksManager.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/Synth.h"
#include "engine/core/GameObject.h"
#include "engine/platform/Application.h"
#include "engine/platform/Log.h"
#include "engine/platform/Resources.h"
#include "engine/platform/Settings.h"
#include "engine/tween/Animator.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/GridLayoutGroup.h"
#include "engine/ui/LinearLayoutGroup.h"
#include "engine/ui/UiBuild.h"
#include "game/board/GameFlow.h"
#include "game/board/GameManager.h"
#include "game/board/LevelFiles.h"
#include "game/board/SudokuManager.h"
#include "game/screens/DailyScreen.h"
#include "game/screens/ExplainPanel.h"
#include "game/screens/KeyboardControls.h"
#include "game/screens/MainMenu.h"
#include "game/screens/NumberPad.h"
#include "game/screens/SharedPuzzleControls.h"
#include "game/screens/ThemeManager.h"
#include "game/screens/ThemePainter.h"
#include "game/screens/Tutorials.h"
#include "kit/Flows.h"
#include "scene/About.h"
#include "scene/BannerClearance.h"
#include "scene/ConsentLooks.h"
#include "scene/DailyLooks.h"
#include "scene/DialogLooks.h"
#include "scene/ExplainLooks.h"
#include "scene/GameAds.h"
#include "scene/GameLayout.h"
#include "scene/GameRewards.h"
#include "scene/NativeDialogLooks.h"
#include "scene/SocialLogin.h"
#include "scene/StatsLooks.h"
#include "scene/VpnLooks.h"
#include "sdk/facebook/FacebookSdk.h"
#include "sdk/gaid/GaidPlugin.h"
#include "sdk/inapp_review/ReviewCard.h"
#include "sdk/mediation/MediationAds.h"
#include "sdk/native_dialogs/NativeDialogs.h"
#include "services/consent_config/FirebaseInitializer.h"
#include "services/consent_config/FirebaseRemoteConfigController.h"
#include "services/consent_config/GDPRConsent.h"
#include "services/consent_config/GDPRPanel.h"
#include "services/engagement/MobileNativePopupsController.h"
#include "services/engagement/RateUsPopupController.h"
#include "services/telemetry/FirebaseCrashlytics.h"
#include "services/telemetry/FirebaseLogger.h"
#include "services/telemetry/GAIDGetter.h"
#include "services/telemetry/NetworkStatsSender.h"
#include "services/telemetry/VpnCheckerController.h"
#include "shell/BaseController.h"
#include "shell/DialogController.h"
#include "shell/DialogTemplates.h"
#include "shell/RewardedVideoButton.h"
#include "shell/SafeAreaHelper.h"
#include "shell/ScreenScaler.h"
#include "shell/Toast.h"

namespace scene {
namespace {

using engine::Color;
using engine::GameObject;
using engine::TextAnchor;
using engine::Vec2;
namespace ui = engine::ui;

using Role = game::ThemeRole;

// After the start-up routines: the board or the new-game menu is up by then.
constexpr double kSampleDelaySeconds = 1.0;

// Shows or hides a panel from a button.
void ShowOnClick(engine::Button& button, GameObject& panel, bool shown) {
    // The handler holds a Ref, not the panel itself, because the button may still be clicked after
    // the panel is destroyed; the click then does nothing. `shown` is copied, so one panel can
    // have an opening and a closing button.
    button.onClick.Add([ref = panel.ref(), shown] {
        if (GameObject* p = ref.get()) p->SetActive(shown);
    });
}

// Takes the callable by value and moves it in, so a temporary lambda can hand over the references
// it captured. The handler lives on after the caller returns: capture Refs or plain values, not
// locals by reference.
template <class Action>
void OnClick(engine::Button& button, Action action) {
    button.onClick.Add(std::move(action));
}

// A screen-space canvas over the reference portrait screen that always holds the whole
// reference: wider screens get more width, taller ones more height, never less of either.
GameObject& ScreenCanvas(engine::World& world, const std::string& name, int order) {
    // Expand scales by the smaller of the two screen ratios. A 1080 x 2400 screen has ratios 1 and
    // 1.25, so the scale is 1 and the canvas becomes 1080 x 2400; a 2160 x 1920 screen also gets
    // scale 1 and a canvas 2160 wide. A higher `order` is drawn above a lower one: this scene runs
    // from 0 for the game through 10 for the overlays and 50 for dialogs to 90 for the review
    // card, so a new layer has to be fitted into that stack.
    GameObject& canvas = ui::CreateCanvas(world, name, order, {1080, 1920}, 0.0f);
    canvas.GetComponent<engine::CanvasScaler>()->SetScreenMatchMode(
        engine::ScreenMatchMode::Expand);
    return canvas;
}

// The button handlers use this lookup at the moment of the click instead of keeping a pointer from
// the time of building. It may return null when no menu is alive, so check the result before using
// it.
game::MainMenu* Menu() {
    return game::MainMenu::intance;
}
// Same rule as for Menu(): ask at the time of use and check for null, since a handler can run when
// no board is alive.
game::SudokuManager* Board() {
    return game::SudokuManager::intance;
}

// Lives only while the scene is being built and is gone when Build returns. A callback that stays
// behind must therefore not capture `this` or refer to a field; the ones below copy a Ref or look
// the object up again. The methods are not independent: each expects the fields it reads to have
// been set by an earlier step of Build.
struct Builder {
    engine::World& world;
    // Needed by almost every helper, since Text, Fill and PillButton register their graphics with
    // it without a null check. Build sets it before the first canvas is made.
    game::ThemePainter* colours = nullptr;
    game::MainMenu* menu = nullptr;
    // Set together with `flow` by BoardGrid. The bar, the tool row, the win dialog and the
    // explanations write through it unchecked, so they must be built after the board.
    game::SudokuManager* board = nullptr;
    game::ThemeManager* themes = nullptr;
    game::GameFlow* flow = nullptr;
    // Stays null until Explanations runs, which is after the overlays are made and before Covers
    // takes a reference to it.
    game::ExplainPanel* explain = nullptr;
    // Filled by Consent with this scene's panel or with the one of a consent service that is
    // already alive. It may stay empty; Covers then reads it as a panel that is not shown.
    engine::Ref<GameObject> consentPanel{};
    // Must be set before NewGameMenu and Covers run, because both copy this reference into their
    // lambdas. A copy taken earlier would stay empty, and the daily button would do nothing.
    engine::Ref<game::DailyScreen> daily{};

    // The label is created with a default colour, because its real colour follows from `role`
    // through the painter. To recolour a text, change its role: a colour set directly on the label
    // can be replaced when the theme changes. The object is left unplaced, so the caller positions
    // it.
    engine::Label& Text(GameObject& parent, const std::string& name, const std::string& text,
                        float size, Role role, TextAnchor align = TextAnchor::MiddleCenter,
                        bool bold = false) {
        GameObject& object = ui::CreateChild(parent, name);
        engine::Label& label = ui::AddLabel(object, text, size, {}, align, bold);
        colours->Add(label, role);
        return label;
    }

    // Puts the image on an object that exists already, with a default colour that the painter
    // replaces by the role's. The image is returned so that callers can give it an icon or switch
    // off its raycast target.
    engine::Image& Fill(GameObject& object, Role role,
                        engine::ShapeKind shape = engine::ShapeKind::Rectangle,
                        float radius = 0.0f) {
        engine::Image& image = ui::AddImage(object, {}, shape, radius);
        colours->Add(image, role);
        return image;
    }

    // A round icon button: a transparent tap area with an icon in ink.
    engine::Button& IconButton(GameObject& parent, const std::string& name, engine::IconKind icon,
                               Vec2 anchor, Vec2 position, float size) {
        // `anchor` serves as both the minimum and the maximum anchor, so the button keeps its
        // fixed size and moves with that point of the parent, while `position` is the offset of
        // its centre.
        GameObject& object = ui::CreateChild(parent, name);
        ui::Place(object, anchor, anchor, {0.5f, 0.5f}, position, {size, size});
        engine::Image& hit = ui::AddImage(object, engine::colors::kClear);
        engine::Button& button = object.AddComponent<engine::Button>();
        button.SetTargetGraphic(&hit);
        // With None the transparent tap area remains the button's target graphic, and no child
        // called "Icon" is made.
        if (icon == engine::IconKind::None) return button;  // the caller adds a glyph
        GameObject& glyph = ui::CreateChild(object, "Icon");
        // A fifth of the size is left free on each side: a 120-unit button has insets of 24 and an
        // icon of 72, while the whole 120 units still take the tap.
        ui::Stretch(glyph, {size * 0.2f, size * 0.2f, size * 0.2f, size * 0.2f});
        engine::Image& image = Fill(glyph, Role::Ink);
        image.SetIcon(icon);
        // The icon lets presses through to the transparent area behind it. The target graphic is
        // then moved to the icon, because a state colour applied to a fully transparent image
        // could not be seen.
        image.SetRaycastTarget(false);
        button.SetTargetGraphic(&image);
        return button;
    }

    // A filled rounded button with a caption.
    ui::ButtonParts PillButton(GameObject& parent, const std::string& name, const std::string& text,
                               Role fill, Role ink, float fontSize = 52.0f) {
        // Position and size are passed empty, so each caller has to place the button itself. The
        // background and the caption get separate roles, which lets the same shape serve as a
        // strong button (Accent with AccentText) or a quiet one (Soft with Accent).
        ui::ButtonParts parts = ui::CreateButton(parent, name, text, fontSize, {}, {}, 44.0f);
        colours->Add(parts.background, fill);
        colours->Add(parts.label, ink);
        parts.label.SetBold(true);
        return parts;
    }

    // A white card centred on the screen, for dialogs.
    GameObject& Card(GameObject& parent, const std::string& name, Vec2 size) {
        GameObject& card = ui::CreateChild(parent, name);
        ui::Place(card, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {}, size);
        Fill(card, Role::Card, engine::ShapeKind::RoundedRectangle, 48.0f);
        return card;
    }

    // Add it to the parent before the card: later siblings are drawn over earlier ones. Its image
    // keeps its raycast target, so while the layer is up, taps beside the card end here and do not
    // reach the board.
    GameObject& Scrim(GameObject& parent, const std::string& name) {
        GameObject& scrim = ui::CreateChild(parent, name);
        ui::Stretch(scrim);
        Fill(scrim, Role::Scrim);
        return scrim;
    }

    // Needs `menu`, which receives the two labels; the texts given here merely stand until the
    // menu writes its own. The names of the header and its buttons are part of the wiring: Build
    // and FollowPause look them up by path, so a rename has to be made there too.
    void Header(GameObject& canvas) {
        GameObject& header = ui::CreateChild(canvas, "Header");
        ui::ButtonParts newGame =
            PillButton(header, "ButtonNewGame", "New", Role::Accent, Role::AccentText, 46);
        ui::Place(newGame.button.gameObject(), {0, 0.5f}, {0, 0.5f}, {0, 0.5f}, {0, 0}, {190, 100});
        OnClick(newGame.button, [] {
            if (game::MainMenu* m = Menu()) m->OpenNewMenu();
        });

        engine::Label& mode =
            Text(header, "LabelMode", "Easy", 54, Role::Ink, TextAnchor::MiddleCenter, true);
        ui::Place(mode.gameObject(), {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 28}, {420, 70});
        engine::Label& time = Text(header, "LabelTime", "00 : 00", 44, Role::Muted);
        ui::Place(time.gameObject(), {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, -34}, {420, 60});
        menu->modeLable = engine::MakeRef(&mode);
        menu->timeLable = engine::MakeRef(&time);

        // Pause and settings are 120 wide and centred 170 and 50 units left of the header's right
        // edge. Pause spans 230 to 110 and settings 110 to -10, so the two tap areas touch without
        // overlapping.
        engine::Button& pause =
            IconButton(header, "ButtonPause", engine::IconKind::Pause, {1, 0.5f}, {-170, 0}, 120);
        OnClick(pause, [] {
            game::MainMenu* m = Menu();
            const game::GameFlow* gameFlow = game::GameFlow::Current();
            if (m == nullptr) return;
            // The phase is read at the click, so this one button serves both ways. When there is
            // no current flow, the click falls through to PauseGame.
            if (gameFlow != nullptr && gameFlow->phase() == game::GamePhase::Paused) {
                m->ResumeGame();  // it shows play meanwhile
            } else {
                m->PauseGame();
            }
        });
        // No handler is attached here, because the settings panel does not exist yet. Build finds
        // this button by its path later and gives it to Settings, which adds the click.
        IconButton(header, "ButtonSettings", engine::IconKind::Gear, {1, 0.5f}, {-50, 0}, 120);
    }

    void BarAboveBoard(GameObject& canvas) {
        GameObject& bar = ui::CreateChild(canvas, "Bar");
        engine::Label& mistakes =
            Text(bar, "LabelMistakes", "Mistakes: 0/3 ", 44, Role::Muted, TextAnchor::MiddleLeft);
        ui::Stretch(mistakes.gameObject());
        // The board writes the count into this label, so BoardGrid must have run before this
        // method.
        board->mistakesCount = engine::MakeRef(&mistakes);
    }

    void BoardGrid(GameObject& canvas) {
        // A thick frame in the line colour around the board, whose 10-unit gaps between boxes
        // and 2-unit gaps between cells show the same colour.
        GameObject& frame = ui::CreateChild(canvas, "BoardFrame");
        // The frame is a sibling of the board, not its parent, and is created first so that it
        // lies behind. GameLayout receives both rectangles and has to keep them together.
        Fill(frame, Role::Lines, engine::ShapeKind::RoundedRectangle, 20.0f);
        GameObject& object = ui::CreateChild(canvas, "Board");
        engine::RectTransform& rt = *object.GetComponent<engine::RectTransform>();
        // This fill shows through the 10-unit gaps between the boxes. The 2-unit gaps between
        // cells show the box's own BoxLines fill instead, so the two line colours can be themed
        // apart.
        Fill(object, Role::Lines);
        // The flow sits on the board's object. The pointer is kept for FollowPause, which listens
        // to its phases, and for Covers, which registers what hides the board.
        flow = &object.AddComponent<game::GameFlow>();
        board = &object.AddComponent<game::SudokuManager>();
        board->rt = engine::MakeRef(&rt);
        // The pencil's colours are the board's; the cells take the new theme at once.
        colours->Follow(object, [ref = engine::MakeRef(board)](const game::Theme& t) {
            game::SudokuManager* b = ref.get();
            if (b == nullptr) return;
            // Both colours are stored before the two redraws; the other way round, the redraws
            // would still work with the colours of the previous theme.
            b->activeColor = t.rightNumColor;
            b->deactiveColor = t.darkColor;
            b->UpdateUI();
            b->UpdateAllBlockUI();
        });
        GameObject& boxesObject = ui::CreateChild(object, "Boxes");
        ui::Stretch(boxesObject);
        auto& boxes = boxesObject.AddComponent<engine::GridLayoutGroup>();
        boxes.SetConstraint(engine::GridLayoutGroup::Constraint::FixedColumnCount);
        boxes.SetConstraintCount(3);
        boxes.SetSpacing({10, 10});
        board->gridLayout1 = engine::MakeRef(&boxes);
        // `b` indexes the box objects and their inner grids alike, so boxPrents[4] and
        // gridLayout2[4] belong to the same box. No cells are created here and no cell sizes are
        // set; the board is handed the parents and the grids it needs for that.
        for (int b = 0; b < 9; ++b) {
            GameObject& box = ui::CreateChild(boxesObject, "Box" + std::to_string(b));
            Fill(box, Role::BoxLines);
            auto& cells = box.AddComponent<engine::GridLayoutGroup>();
            cells.SetConstraint(engine::GridLayoutGroup::Constraint::FixedColumnCount);
            cells.SetConstraintCount(3);
            cells.SetSpacing({2, 2});
            board->boxPrents[b] = box.ref();
            board->gridLayout2[b] = engine::MakeRef(&cells);
        }
        // Counted once while the scene is built, so the board keeps these totals until the next
        // build. The names are the keys by which the levels are looked up and must stay as
        // game::CountLevels expects them.
        board->totalEasyLevel = CountLevels("Easy");
        board->totalMediumLevel = CountLevels("Medium");
        board->totalHardLevel = CountLevels("Hard");
        board->totalExpertLevel = CountLevels("Expert");
        // The sounds come from the synthesizer rather than from audio files. Entering a note and
        // switching the pencil on share the click, while entering a value and switching the pencil
        // off have their own.
        board->editNoteClip = engine::Synth::Click();
        board->editValueClip = engine::Synth::NoteOn();
        board->pencilOnClip = engine::Synth::Click();
        board->pencilOffClip = engine::Synth::NoteOff();
        board->gameWinClip = engine::Synth::WinJingle();
    }

    // The `game::` qualifier matters: inside this class the bare name would find this method
    // again, and the call would recurse without end.
    static int CountLevels(const std::string& mode) { return game::CountLevels(mode); }

    // Undo, redo, eraser, pencil and hint, each an icon over a caption. A long press on the
    // pencil fills in every candidate, on the hint it explains the next step.
    void ButtonRow(GameObject& canvas) {
        // The object names double as keys: the loop compares them to decide which handler and
        // which extras a tool gets, and FollowPause and Layout find the row itself as "ButtonRow".
        // A new tool needs an entry in the table and a branch below.
        GameObject& row = ui::CreateChild(canvas, "ButtonRow");
        struct Tool {
            const char* name;
            const char* caption;
            engine::IconKind icon;
        };
        const Tool tools[] = {{"ButtonUndo", "Undo", engine::IconKind::Undo},
                              {"ButtonRedo", "Redo", engine::IconKind::Redo},
                              {"ButtonEraser", "Erase", engine::IconKind::Eraser},
                              {"ButtonPencil", "Notes", engine::IconKind::Pencil},
                              {"ButtonHint", "Hint", engine::IconKind::Bulb}};
        constexpr int kTools = static_cast<int>(std::size(tools));
        for (int i = 0; i < kTools; ++i) {
            const std::string name = tools[i].name;
            // The centre of the i-th of five equal slots: 0.1, 0.3, 0.5, 0.7 and 0.9 of the row's
            // width. In a row 1000 wide the slots are 200 apart, which leaves 4 units between
            // buttons of 196.
            const float x = (i + 0.5f) / kTools;
            GameObject& object = ui::CreateChild(row, name);
            ui::Place(object, {x, 0.5f}, {x, 0.5f}, {0.5f, 0.5f}, {}, {196, 190});
            // Transparent, but it makes the full 196 x 190 area take the press, caption included;
            // the icon above it has its raycast target switched off.
            ui::AddImage(object, engine::colors::kClear);
            engine::Button& button = object.AddComponent<engine::Button>();
            GameObject& iconObject = ui::CreateChild(object, "Icon");
            ui::Place(iconObject, {0.5f, 1}, {0.5f, 1}, {0.5f, 1}, {0, -10}, {100, 100});
            // The pencil takes the board's pencil colours, not a role of its own.
            const bool pencil = name == "ButtonPencil";
            // The pencil's icon is deliberately not registered with the painter: a role would let
            // a theme change overwrite the colour the board has set to show whether notes are on.
            engine::Image& icon =
                pencil ? ui::AddImage(iconObject, {}) : Fill(iconObject, Role::Ink);
            icon.SetIcon(tools[i].icon);
            icon.SetRaycastTarget(false);
            button.SetTargetGraphic(&icon);
            engine::Label& caption = Text(object, "Caption", tools[i].caption, 38, Role::Muted);
            ui::Place(caption.gameObject(), {0, 0}, {1, 0}, {0.5f, 0}, {0, 10}, {0, 56});
            if (name == "ButtonUndo")
                OnClick(button, [] {
                    if (auto* b = Board()) b->OnUndoAction();
                });
            if (name == "ButtonRedo") {
                OnClick(button, [] {
                    if (auto* b = Board()) b->OnRedoAction();
                });
                // Dimmed while there is nothing to redo.
                button.SetInteractable(false);
                // The button changes state only when the board raises this event. It starts
                // switched off above for that reason, and board code that adds or removes redo
                // steps has to raise the event or the button goes stale.
                board->onRedoChanged.Add([ref = engine::MakeRef(&button)] {
                    engine::Button* redo = ref.get();
                    if (redo != nullptr && Board() != nullptr)
                        redo->SetInteractable(Board()->CanRedo());
                });
            }
            if (name == "ButtonEraser")
                OnClick(button, [] {
                    if (auto* b = Board()) b->EraserClick();
                });
            if (pencil) {
                OnClick(button, [] {
                    if (auto* b = Board()) b->PencilClick();
                });
                // Click and long press are separate events of the same button: a click goes to
                // PencilClick, a long press to FillNotes.
                button.onLongPress.Add([] {
                    if (auto* b = Board()) b->FillNotes();
                });
                // With this reference the board can recolour the icon, and NotesBadge below gives
                // it the badge for the same mode.
                board->pencilImage = engine::MakeRef(&icon);
                NotesBadge(iconObject);
            }
            if (name == "ButtonHint") {
                OnClick(button, [] {
                    if (auto* b = Board()) b->GetHint();
                });
                button.onLongPress.Add([] {
                    if (auto* b = Board()) b->Explain();
                });
                // The badges hang on the icon so that they follow its corner, while the
                // rewarded-video component goes on the button object itself. That is why both are
                // passed.
                HintBadges(iconObject, object);
            }
        }
    }

    // "On" in a filled pill over the pencil while notes are on: the mode is seen at a glance,
    // not only in the icon's colour.
    void NotesBadge(GameObject& icon) {
        GameObject& badge = ui::CreateChild(icon, "NotesOnBadge");
        // Centred near the icon's top right corner. The radius of 26 is half the height of 52, so
        // both ends are full half circles. Raycasts are off for the pill, so a tap on it still
        // reaches the pencil.
        ui::Place(badge, {1, 1}, {1, 1}, {0.5f, 0.5f}, {24, -2}, {92, 52});
        Fill(badge, Role::Accent, engine::ShapeKind::RoundedRectangle, 26.0f)
            .SetRaycastTarget(false);
        engine::Label& on =
            Text(badge, "Label", "On", 32, Role::AccentText, TextAnchor::MiddleCenter, true);
        ui::Stretch(on.gameObject());
        // Starts hidden; the board switches the object through the reference it gets next.
        badge.SetActive(false);
        board->pencilOnBadge = badge.ref();
    }

    // Two marks share the icon's corner: the number of hints in stock, and a video sign. The stock
    // is visible at first and the video hidden. The board holds both objects and decides between
    // them, so they should not be switched from here.
    void HintBadges(GameObject& icon, GameObject& button) {
        GameObject& stock = ui::CreateChild(icon, "HintBadge");
        ui::Place(stock, {1, 1}, {1, 1}, {0.5f, 0.5f}, {0, -6}, {58, 58});
        Fill(stock, Role::Accent, engine::ShapeKind::Circle).SetRaycastTarget(false);
        engine::Label& count =
            Text(stock, "LabelHints", "3", 34, Role::AccentText, TextAnchor::MiddleCenter, true);
        ui::Stretch(count.gameObject());
        board->hintCountObj = stock.ref();
        board->hintCount = engine::MakeRef(&count);

        GameObject& video = ui::CreateChild(icon, "HintVideo");
        ui::Place(video, {1, 1}, {1, 1}, {0.5f, 0.5f}, {4, -6}, {62, 62});
        Fill(video, Role::Accent, engine::ShapeKind::Circle).SetRaycastTarget(false);
        GameObject& glyph = ui::CreateChild(video, "Icon");
        // Insets of 14 leave a glyph of 34 x 34 inside the 62-unit disc.
        ui::Stretch(glyph, {14, 14, 14, 14});
        Fill(glyph, Role::AccentText).SetIcon(engine::IconKind::Video);
        video.SetActive(false);
        board->hintAdIconObj = video.ref();

        // No click is connected to this component here: a press on the tool goes to the board's
        // GetHint, and the board holds the reference with which it can turn to the video. The
        // second-chance button of the lose screen differs, as its click goes straight to its
        // component.
        auto& rewarded = button.AddComponent<shell::RewardedVideoButton>();
        rewarded.callBack = shell::RewardedVideoCallBack::HINT;
        rewarded.payReward = &PayRewardIntoGame;
        board->rewardedVideoButton = engine::MakeRef(&rewarded);
    }

    // The pad is one strip with nine faces on it. Presses land on the strip, where the drag
    // handler picks the digit, while each key's Number component keeps that key's display.
    void NumberPad(GameObject& canvas) {
        GameObject& pad = ui::CreateChild(canvas, "NumberPad");
        auto& layout = pad.AddComponent<engine::HorizontalLayoutGroup>();
        // The layout sets the keys' width and height, so they are not placed by hand. Eight gaps
        // of 8 take 64 units: of a strip 1000 wide, 936 remain for the nine keys.
        layout.SetChildControlWidth(true);
        layout.SetChildControlHeight(true);
        layout.SetSpacing(8);
        // A clear image gives the strip something to be hit by; without it, presses would find no
        // target, because the key faces refuse them.
        ui::AddImage(pad, engine::colors::kClear);
        auto& drag = pad.AddComponent<game::NumberDragHandler>();
        drag.rt = engine::MakeRef(pad.GetComponent<engine::RectTransform>());
        pad.AddComponent<game::NumberPadState>();
        // Counts from 1 because the value is the digit itself: it names the key and is stored in
        // Number, so there is no offset to add later.
        for (int digit = 1; digit <= 9; ++digit) {
            GameObject& key = ui::CreateChild(pad, "Key" + std::to_string(digit));
            // The keys do not catch presses: the strip does, so a press and a slide both reach
            // the drag handler, which enters the digit under the finger.
            engine::Image& face = Fill(key, Role::Card, engine::ShapeKind::RoundedRectangle, 26.0f);
            face.SetRaycastTarget(false);
            key.AddComponent<engine::Button>().SetTargetGraphic(&face);
            // Both texts start empty; the references handed to Number below are what it fills them
            // through.
            engine::Label& label =
                Text(key, "Label", "", 104, Role::Accent, TextAnchor::MiddleCenter, false);
            ui::Stretch(label.gameObject());
            engine::Label& left = Text(key, "LabelLeft", "", 36, Role::Muted);
            ui::Place(left.gameObject(), {0, 0}, {1, 0}, {0.5f, 0}, {0, 10}, {0, 48});
            // One group per key, so a single alpha value dims the face, the digit and the small
            // count together.
            auto& fade = key.AddComponent<engine::CanvasGroup>();
            game::Number& number = key.AddComponent<game::Number>();
            number.number = digit;
            number.numberText = engine::MakeRef(&label);
            number.leftText = engine::MakeRef(&left);
            number.fade = engine::MakeRef(&fade);
        }
    }

    // The pause card lies on the board itself, so it covers the board (frame and lines too)
    // evenly wherever the layout puts it, and takes the taps meant for the covered cells.
    void PauseDialog(GameObject& boardObject) {
        GameObject& dialog = ui::CreateChild(boardObject, "PauseDialog");
        // Negative insets push the dialog 8 units beyond the board on each side, and the card's
        // insets of 8 bring it back to the board's exact size. On a board of 1000 the dialog is
        // 1016 and the card 1000, which leaves a rim of 8 in the line colour. Change both numbers
        // together.
        ui::Stretch(dialog, {-8, -8, -8, -8});
        Fill(dialog, Role::Lines, engine::ShapeKind::RoundedRectangle, 20.0f);  // the frame
        GameObject& card = ui::CreateChild(dialog, "PauseCard");
        ui::Stretch(card, {8, 8, 8, 8});
        Fill(card, Role::Card, engine::ShapeKind::RoundedRectangle, 12.0f);
        engine::Label& title =
            Text(card, "LabelPaused", "Paused", 84, Role::CardText, TextAnchor::MiddleCenter, true);
        ui::Place(title.gameObject(), {0, 0.5f}, {1, 0.5f}, {0.5f, 0.5f}, {0, 270}, {0, 110});

        // A round play button: the same sign the header's pause button shows meanwhile.
        GameObject& resume = ui::CreateChild(card, "ButtonResume");
        ui::Place(resume, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 40}, {250, 250});
        engine::Image& disc = Fill(resume, Role::Accent, engine::ShapeKind::Circle);
        engine::Button& resumeButton = resume.AddComponent<engine::Button>();
        resumeButton.SetTargetGraphic(&disc);
        PlaySign(resume, 130, Role::AccentText);
        OnClick(resumeButton, [] {
            if (auto* m = Menu()) m->ResumeGame();
        });
        engine::Label& caption = Text(card, "LabelResume", "Resume", 46, Role::Muted);
        ui::Place(caption.gameObject(), {0, 0.5f}, {1, 0.5f}, {0.5f, 0.5f}, {0, -140}, {0, 70});

        ui::ButtonParts restart =
            PillButton(card, "ButtonRestart", "Restart", Role::Soft, Role::Accent, 48);
        // The two lower buttons are 420 wide and centred at -220 and 220. They span -430 to -10
        // and 10 to 430, so 20 units lie between them and the pair needs a board at least 860
        // wide.
        ui::Place(restart.button.gameObject(), {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f},
                  {-220, -330}, {420, 120});
        OnClick(restart.button, [] {
            if (auto* m = Menu()) m->RestartGame();
        });
        ui::ButtonParts copy =
            PillButton(card, "ButtonCopyPuzzle", "Copy puzzle", Role::Soft, Role::Accent, 48);
        ui::Place(copy.button.gameObject(), {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {220, -330},
                  {420, 120});
        OnClick(copy.button, [] { game::SharedPuzzleControls::Copy(); });
        // Hidden after it is built; the menu gets the reference and shows it on pausing. Unlike
        // the lose and win screens, it is switched as an object and not by its opacity.
        dialog.SetActive(false);
        menu->pauseDialoag = dialog.ref();
    }

    // The play sign, a glyph of the text font centred on `parent` (nudged right, where a
    // triangle's weight sits). Returns its label.
    engine::Label& PlaySign(GameObject& parent, float size, Role role) {
        engine::Label& sign = Text(parent, "PlaySign", "\xE2\x96\xB6", size, role);
        // The left inset shifts the centre by half its width: at size 130 it is 15.6 units, so the
        // sign moves 7.8 to the right. Scaling it with `size` keeps the look the same in the
        // header and on the card.
        ui::Stretch(sign.gameObject(), {size * 0.12f, 0, 0, 0});
        // The sign lies on top of a button, so it must let the press through to it.
        sign.SetRaycastTarget(false);
        return sign;
    }

    // While paused the header's button shows play (and resumes), and the tools and the pad
    // below the covered board are dimmed: they take nothing until the game goes on.
    void FollowPause(GameObject& column) {
        // Must run after the header, the tools and the pad exist, since it finds them by name. If
        // one is missing, it logs the error and returns before adding anything, so pausing itself
        // still works and just lacks these visual cues.
        GameObject* pauseButton = column.FindChild("Header/ButtonPause");
        GameObject* pauseGlyph = pauseButton ? pauseButton->FindChild("Icon") : nullptr;
        GameObject* tools = column.FindChild("ButtonRow");
        GameObject* pad = column.FindChild("NumberPad");
        if (pauseGlyph == nullptr || tools == nullptr || pad == nullptr) {
            engine::LogError(
                "GameScene: the header, tools or pad are missing; pause shows no play");
            return;
        }
        // Held as a Graphic because only its enabled state is used. The icon is disabled rather
        // than its object, which leaves the button around it pressable.
        engine::Graphic* pauseIcon = pauseGlyph->GetComponent<engine::Image>();
        engine::Label& play = PlaySign(*pauseButton, 62, Role::Ink);
        // Off from the start, because the handler below runs only on a change of phase and a fresh
        // scene shows the pause icon.
        play.SetEnabled(false);
        std::vector<engine::Ref<engine::CanvasGroup>> dimmed;
        for (GameObject* object : {tools, pad})
            dimmed.push_back(engine::MakeRef(&object->AddComponent<engine::CanvasGroup>()));
        flow->onPhaseChanged.Add([icon = engine::MakeRef(pauseIcon), play = engine::MakeRef(&play),
                                  dimmed](game::GamePhase, game::GamePhase to) {
            // Just the new phase counts, so leaving the pause for whatever phase restores the icon
            // and full opacity. The groups change their alpha and nothing else: 0.35 while paused
            // and 1 otherwise.
            const bool paused = to == game::GamePhase::Paused;
            if (engine::Graphic* g = icon.get()) g->SetEnabled(!paused);
            if (engine::Label* p = play.get()) p->SetEnabled(paused);
            for (const auto& group : dimmed) {
                if (engine::CanvasGroup* g = group.get()) g->SetAlpha(paused ? 0.35f : 1.0f);
            }
        });
    }

    void LoseScreen(GameObject& overlay) {
        GameObject& screen = ui::CreateChild(overlay, "LoseScreen");
        ui::Stretch(screen);
        auto& group = screen.AddComponent<engine::CanvasGroup>();
        // The screen stays active but invisible. Raycasts have to be off as well, since an alpha
        // of 0 alone would leave a full-screen layer swallowing the taps meant for the board.
        // Whoever shows it through the menu's reference has to change both values.
        group.SetAlpha(0.0f);
        group.SetBlocksRaycasts(false);
        Scrim(screen, "Scrim");
        GameObject& card = Card(screen, "LoseCard", {860, 900});
        engine::Label& title = Text(card, "LabelLoseTitle", "Game over", 80, Role::CardText,
                                    TextAnchor::MiddleCenter, true);
        ui::Place(title.gameObject(), {0, 1}, {1, 1}, {0.5f, 1}, {0, -70}, {0, 110});
        engine::Label& body =
            Text(card, "LabelLoseBody", "You made 3 mistakes and lost this game.", 44, Role::Muted);
        body.SetWrap(true);
        ui::Place(body.gameObject(), {0, 1}, {1, 1}, {0.5f, 1}, {0, -200}, {-120, 130});

        ui::ButtonParts second =
            PillButton(card, "ButtonSecondChance", "Second chance", Role::Accent, Role::AccentText);
        // The three buttons stack up from the card's bottom edge: new game from 80 to 200, restart
        // from 220 to 340 and second chance from 380 to 510. The wider gap of 40 sets the rewarded
        // choice apart.
        ui::Place(second.button.gameObject(), {0.5f, 0}, {0.5f, 0}, {0.5f, 0}, {0, 380},
                  {620, 130});
        auto& rewarded = second.button.gameObject().AddComponent<shell::RewardedVideoButton>();
        rewarded.callBack = shell::RewardedVideoCallBack::MISTAKE;
        rewarded.payReward = &PayRewardIntoGame;
        // The click goes to the rewarded component on the same object, which pays through
        // PayRewardIntoGame with the MISTAKE kind. The Ref guards against a click that arrives
        // after the component is gone.
        OnClick(second.button, [ref = engine::MakeRef(&rewarded)] {
            if (auto* r = ref.get()) r->OnClick();
        });

        ui::ButtonParts restart =
            PillButton(card, "ButtonLoseRestart", "Restart", Role::Card, Role::Accent);
        ui::Place(restart.button.gameObject(), {0.5f, 0}, {0.5f, 0}, {0.5f, 0}, {0, 220},
                  {620, 120});
        OnClick(restart.button, [] {
            if (auto* m = Menu()) m->RestartGame();
        });
        ui::ButtonParts newGame =
            PillButton(card, "ButtonLoseNewGame", "New game", Role::Card, Role::Accent);
        ui::Place(newGame.button.gameObject(), {0.5f, 0}, {0.5f, 0}, {0.5f, 0}, {0, 80},
                  {620, 120});
        OnClick(newGame.button, [] {
            if (auto* m = Menu()) m->OpenNewMenu(true);
        });
        // The menu receives the canvas group, not the object, because it shows the screen through
        // opacity and raycasts.
        menu->loseGameScreen = engine::MakeRef(&group);
    }

    void WinDialog(GameObject& overlay) {
        GameObject& dialog = ui::CreateChild(overlay, "WinDialog");
        ui::Stretch(dialog);
        auto& group = dialog.AddComponent<engine::CanvasGroup>();
        // Hidden like the lose screen, and not interactable on top of that. All three settings
        // have to be raised before its button can be used.
        group.SetAlpha(0.0f);
        group.SetBlocksRaycasts(false);
        group.SetInteractable(false);
        dialog.AddComponent<game::GameCompletedMenu>();
        Scrim(dialog, "Scrim");
        GameObject& card = Card(dialog, "WinCard", {860, 980});
        engine::Label& title = Text(card, "LabelWinTitle", "Well done!", 84, Role::CardText,
                                    TextAnchor::MiddleCenter, true);
        ui::Place(title.gameObject(), {0, 1}, {1, 1}, {0.5f, 1}, {0, -60}, {0, 110});
        engine::Label& mode =
            Text(card, "LabelWinMode", "Easy", 48, Role::Accent, TextAnchor::MiddleCenter, true);
        ui::Place(mode.gameObject(), {0, 1}, {1, 1}, {0.5f, 1}, {0, -175}, {0, 70});
        // The record mark: shown by the win sequence when the time beats the best.
        GameObject& record = ui::CreateChild(card, "NewBestMark");
        ui::Place(record, {0.5f, 1}, {0.5f, 1}, {0.5f, 1}, {0, -265}, {380, 76});
        Fill(record, Role::Accent, engine::ShapeKind::RoundedRectangle, 38.0f);
        engine::Label& recordText = Text(record, "Label", "New best time", 42, Role::AccentText,
                                         TextAnchor::MiddleCenter, true);
        ui::Stretch(recordText.gameObject());
        // Starts hidden, so a win that sets no record needs no further step to keep the mark away.
        record.SetActive(false);
        // Adds a caption and a value over the same rectangle, one aligned left and the other
        // right, with 80 units free at each side of the card. It returns the value label alone,
        // since the caption does not change. It captures by reference, which is fine because it is
        // called only inside this method.
        auto row = [&](const char* caption, const char* name, const char* value,
                       float y) -> engine::Label& {
            engine::Label& c = Text(card, std::string(name) + "Caption", caption, 44, Role::Muted,
                                    TextAnchor::MiddleLeft);
            ui::Place(c.gameObject(), {0, 1}, {1, 1}, {0.5f, 1}, {0, y}, {-160, 80});
            engine::Label& v =
                Text(card, name, value, 52, Role::CardText, TextAnchor::MiddleRight, true);
            ui::Place(v.gameObject(), {0, 1}, {1, 1}, {0.5f, 1}, {0, y}, {-160, 80});
            return v;
        };
        // The rows are 90 apart and 80 high. The last one starts 640 below the card's top and ends
        // at 720; the button's upper edge is at 980 - 210 = 770, which leaves 50 units. A fifth
        // row would not fit without a taller card.
        board->timeLbl = engine::MakeRef(&row("Time", "LabelWinTime", "00 : 00", -370));
        board->bestTimeLbl = engine::MakeRef(&row("Best time", "LabelWinBest", "00 : 00", -460));
        board->mistakesLbl = engine::MakeRef(&row("Mistakes", "LabelWinMistakes", "0/3", -550));
        board->hintsUsedLbl = engine::MakeRef(&row("Hints used", "LabelWinHints", "0", -640));
        board->modeLbl = engine::MakeRef(&mode);
        board->newBestMark = record.ref();
        ui::ButtonParts newGame =
            PillButton(card, "ButtonWinNewGame", "New game", Role::Accent, Role::AccentText);
        ui::Place(newGame.button.gameObject(), {0.5f, 0}, {0.5f, 0}, {0.5f, 0}, {0, 80},
                  {620, 130});
        // The button calls the component on the dialog rather than the menu directly, so whatever
        // has to happen on leaving the win dialog belongs in OnNewGameButtonClick.
        OnClick(newGame.button,
                [ref = engine::MakeRef(dialog.GetComponent<game::GameCompletedMenu>())] {
                    if (auto* m = ref.get()) m->OnNewGameButtonClick();
                });

        // Despite its name, the GameOver state belongs to the win card: it scales the card from 85
        // percent to full size in 0.35 seconds, with OutBack passing slightly beyond 1 before
        // settling, and then goes to Idle, which has no tracks. The board is handed the animator
        // to start it.
        engine::AnimatorController controller;
        controller.AddState({"Idle", 0.0, false, {}, {}});
        controller.AddState(
            {"GameOver",
             0.35,
             false,
             {engine::AnimatorTrack::Scale({0.85f, 0.85f}, {1, 1}, engine::Ease::OutBack)},
             {engine::AnimatorTransition::OnExit("Idle")}});
        auto& animator = card.AddComponent<engine::Animator>();
        animator.SetController(controller);
        engine::RectTransform* cardRt = card.GetComponent<engine::RectTransform>();
        // The setter keeps a raw pointer, which holds because the animator and the rectangle are
        // components of the same card and go away together.
        animator.Bind<Vec2>(engine::animator_property::kScale, *cardRt,
                            [cardRt](Vec2 s) { cardRt->SetLocalScale(s); });
        board->gameCompletedDailog = engine::MakeRef(&group);
        board->gameCompletedAnimator = engine::MakeRef(&animator);
    }

    // Two parts work together: a backdrop that closes the menu when tapped, and a panel that
    // slides within its own area. The area is created after the backdrop and so lies above it.
    // `daily` must already be set.
    void NewGameMenu(GameObject& overlay) {
        GameObject& backdrop = Scrim(overlay, "NewGameBG");
        ui::AddImage(backdrop, engine::colors::kClear);
        auto& closeArea = backdrop.AddComponent<engine::Button>();
        OnClick(closeArea, [] {
            if (auto* m = Menu()) m->CloseNewMenu();
        });
        // The backdrop's active state also serves as the sign that the menu is up: the banner lift
        // below and the cover in Covers both read it. Showing the panel without the backdrop would
        // leave the clock running.
        backdrop.SetActive(false);

        // The menu's shown and hidden heights are measured from the centre of a reference-tall
        // area pinned to the bottom, so on a taller screen it still rests on the bottom edge
        // and hides fully below it.
        GameObject& area = ui::CreateChild(overlay, "NewGameArea");
        // The centre of this area is 960 units above the bottom edge whatever the screen's height.
        // On a canvas 2400 tall, the screen's own centre would be at 1200, and the menu would
        // float 240 units too high.
        ui::Place(area, {0, 0}, {1, 0}, {0.5f, 0}, {}, {0, 1920});
        // While it is up, its buttons stand above the banner's strip; hidden, it goes fully
        // below the screen's edge again.
        LiftAboveBanner(area, [bg = backdrop.ref()] {
            const GameObject* b = bg.get();
            return b != nullptr && b->activeSelf();
        });
        GameObject& panel = ui::CreateChild(area, "NewGameMenu");
        // Starts at the hidden height, so the first picture does not show it; the menu then moves
        // it between its two heights.
        ui::Place(panel, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f},
                  {0, game::MainMenu::kMenuHiddenY}, {1080, game::MainMenu::kMenuHeight});
        Fill(panel, Role::Card, engine::ShapeKind::RoundedRectangle, 56.0f);
        engine::Label& title = Text(panel, "LabelNewGameTitle", "New game", 40, Role::CardText,
                                    TextAnchor::MiddleCenter, true);
        // Clear of the close button on both sides; a long title takes a second line.
        title.SetWrap(true);
        // Leaves 150 units free on each side, so the title is at most 780 wide. The close button
        // spans 130 to 30 units from the right edge, which keeps 20 units between them.
        ui::Place(title.gameObject(), {0, 1}, {1, 1}, {0.5f, 1}, {0, -50}, {-300, 90});
        engine::Button& close = IconButton(panel, "ButtonCloseNewMenu", engine::IconKind::None,
                                           {1, 1}, {-80, -95}, 100);
        Text(close.gameObject(), "X", "\xC3\x97", 80, Role::Muted);
        ui::Stretch(*close.gameObject().FindChild("X"));
        OnClick(close, [] {
            if (auto* m = Menu()) m->CloseNewMenu();
        });
        const char* names[] = {"ButtonEasy", "ButtonMedium", "ButtonHard", "ButtonExpert"};
        const char* labels[] = {"Easy", "Medium", "Hard", "Expert"};
        // The buttons start 160 below the panel's top and repeat every 128: 160, 288, 416 and 544.
        // With a height of 110 there are 18 units between them, and the last ends at 654, again 18
        // above the row at 672. Easy alone gets the accent colours.
        for (int i = 0; i < 4; ++i) {
            ui::ButtonParts b =
                PillButton(panel, names[i], labels[i], i == 0 ? Role::Accent : Role::Background,
                           i == 0 ? Role::AccentText : Role::CardText, 54);
            ui::Place(b.button.gameObject(), {0.5f, 1}, {0.5f, 1}, {0.5f, 1},
                      {0, -160.0f - i * 128.0f}, {820, 110});
            // The index is cast straight to the mode, so the order of the two tables must match
            // the order of the enumeration. Swapping two entries would start a different
            // difficulty from the one on the button.
            const auto mode = static_cast<game::GameManager::GameModeType>(i);
            OnClick(b.button, [mode] {
                if (auto* m = Menu()) {
                    m->StartNewGame(mode);
                    m->CloseNewMenu();
                }
            });
        }
        // Below the difficulties: the day's puzzle, and a puzzle copied as text.
        ui::ButtonParts dailyButton =
            PillButton(panel, "ButtonDaily", "Daily puzzle", Role::Soft, Role::Accent, 46);
        // The pair is 400 wide each, centred at -210 and 210, so together they span the same 820
        // units as the difficulty buttons, with 20 between them.
        ui::Place(dailyButton.button.gameObject(), {0.5f, 1}, {0.5f, 1}, {0.5f, 1}, {-210, -672},
                  {400, 110});
        // Copies the reference as it is now, which is why Build creates the daily screen before
        // this menu.
        OnClick(dailyButton.button, [screen = daily] {
            if (game::DailyScreen* d = screen.get()) d->Open();
        });
        ui::ButtonParts paste =
            PillButton(panel, "ButtonPastePuzzle", "Paste puzzle", Role::Soft, Role::Accent, 46);
        ui::Place(paste.button.gameObject(), {0.5f, 1}, {0.5f, 1}, {0.5f, 1}, {210, -672},
                  {400, 110});
        OnClick(paste.button, [] { game::SharedPuzzleControls::Paste(true); });
        BuildTarnLoginButton(panel, *colours);
        // Besides the menu's own use, Covers takes the backdrop from here, so this must be set
        // before Covers runs.
        menu->newGameBG = backdrop.ref();
        menu->newGameMenu = panel.ref();
        menu->newGameLable = engine::MakeRef(&title);
    }

    // `open` is the gear in the header, built long before this panel. The theme toggles go to the
    // theme manager and the switches to the menu; no handlers for the settings themselves are
    // attached here.
    void Settings(GameObject& overlay, engine::Button& open) {
        GameObject& panel = ui::CreateChild(overlay, "SettingsPanel");
        ui::Stretch(panel);
        Fill(panel, Role::Background);
        engine::Label& title = Text(panel, "LabelSettingsTitle", "Settings", 64, Role::Ink,
                                    TextAnchor::MiddleLeft, true);
        ui::Place(title.gameObject(), {0, 1}, {1, 1}, {0.5f, 1}, {0, -70}, {-160, 110});
        engine::Button& close = IconButton(panel, "ButtonCloseSettings", engine::IconKind::None,
                                           {1, 1}, {-90, -125}, 110);
        Text(close.gameObject(), "X", "\xC3\x97", 84, Role::Ink);
        ui::Stretch(*close.gameObject().FindChild("X"));
        ShowOnClick(close, panel, false);
        ShowOnClick(open, panel, true);

        GameObject& card = ui::CreateChild(panel, "SwitchesCard");
        ui::Place(card, {0.5f, 1}, {0.5f, 1}, {0.5f, 1}, {0, -230}, {960, 800});
        Fill(card, Role::Card, engine::ShapeKind::RoundedRectangle, 40.0f);
        // `target` points at a field of the menu, so the loop can store each new toggle where the
        // menu expects it. The rows may be reordered freely, because position has no meaning
        // beyond the display.
        struct Row {
            const char* name;
            const char* caption;
            engine::Ref<engine::Toggle>* target;
        };
        const Row rows[] = {
            {"ToggleSound", "Sound", &menu->soundToggle},
            {"ToggleDuplicate", "Highlight mistakes", &menu->duplicateToggle},
            {"ToggleIdentical", "Highlight identical numbers", &menu->identicalNumToggle},
            {"ToggleAutoNotes", "Remove notes automatically", &menu->autoToggle},
            {"ToggleDigitsLeft", "Show digits left on the pad", &menu->digitsLeftToggle}};
        for (int i = 0; i < static_cast<int>(std::size(rows)); ++i) {
            // Row centres lie at -80, -240, -400, -560 and -720. Five rows of 160 fill the card's
            // 800 exactly, with half a row above the first centre and below the last. Another row
            // needs a card 160 taller and the theme section moved down.
            const float y = -80.0f - i * 160.0f;
            engine::Label& caption =
                Text(card, std::string(rows[i].name) + "Caption", rows[i].caption, 46,
                     Role::CardText, TextAnchor::MiddleLeft);
            ui::Place(caption.gameObject(), {0, 1}, {1, 1}, {0.5f, 0.5f}, {-60, y}, {-200, 100});
            ui::ToggleParts toggle = ui::CreateToggle(card, rows[i].name, {}, {}, {});
            colours->Add(toggle.track, Role::BoxLines);
            colours->Add(toggle.fill, Role::Accent);
            colours->Add(toggle.knob, Role::Card);
            ui::Place(toggle.toggle.gameObject(), {1, 1}, {1, 1}, {1, 0.5f}, {-50, y}, {150, 84});
            *rows[i].target = engine::MakeRef(&toggle.toggle);
        }

        engine::Label& themesTitle =
            Text(panel, "LabelThemes", "Theme", 52, Role::Ink, TextAnchor::MiddleLeft, true);
        ui::Place(themesTitle.gameObject(), {0, 1}, {1, 1}, {0.5f, 1}, {0, -1090}, {-160, 80});
        GameObject& swatches = ui::CreateChild(panel, "ThemeRow");
        ui::Place(swatches, {0.5f, 1}, {0.5f, 1}, {0.5f, 1}, {0, -1190}, {960, 260});
        auto& group = swatches.AddComponent<engine::ToggleGroup>();
        const char* themeNames[] = {"Light", "Dark", "Sepia"};
        // The position in this loop is the theme's index: the toggles are appended to the theme
        // manager in the order of the names, so both lists have to keep the same order.
        for (int k = 0; k < 3; ++k) {
            const float x = (k + 0.5f) / 3.0f;
            GameObject& object = ui::CreateChild(swatches, "ToggleTheme" + std::to_string(k));
            ui::Place(object, {x, 1}, {x, 1}, {0.5f, 1}, {}, {170, 170});
            // Each swatch shows its theme's colour inside a thin outline (so the swatch of the
            // theme in force still stands out on its own background); the chosen one carries
            // a check mark in its theme's ink.
            GameObject& chosen = ui::CreateChild(object, "Chosen");
            ui::Stretch(chosen);
            engine::Image& chosenRing = Fill(chosen, Role::Accent, engine::ShapeKind::Circle);
            chosenRing.SetRaycastTarget(false);
            // Off until the toggle reports that it is chosen.
            chosenRing.SetEnabled(false);
            GameObject& outline = ui::CreateChild(object, "Outline");
            ui::Stretch(outline, {10, 10, 10, 10});
            Fill(outline, Role::BoxLines, engine::ShapeKind::Circle).SetRaycastTarget(false);
            GameObject& swatch = ui::CreateChild(object, "Swatch");
            ui::Stretch(swatch, {14, 14, 14, 14});
            // Neither the swatch nor its check mark is given to the painter: a role would paint
            // all three in the theme in force, while each has to show the colours of its own.
            engine::Image& swatchImage = ui::AddImage(swatch, {}, engine::ShapeKind::Circle);
            GameObject& check = ui::CreateChild(object, "Check");
            ui::Stretch(check);
            engine::Label& checkMark =
                ui::AddLabel(check, "\xE2\x9C\x93", 96, {}, TextAnchor::MiddleCenter, true);
            auto& toggle = object.AddComponent<engine::Toggle>();
            toggle.SetTargetGraphic(&swatchImage);
            toggle.SetGraphic(&checkMark);
            // Connected before the toggle joins its group, so a change of value caused by the
            // group also reaches the ring.
            toggle.onValueChanged.Add([ring = engine::MakeRef(&chosenRing)](bool on) {
                if (engine::Image* r = ring.get()) r->SetEnabled(on);
            });
            toggle.SetGroup(&group);
            themes->themeToggles.push_back(engine::MakeRef(&toggle));
            engine::Label& name = Text(object, "Name", themeNames[k], 40, Role::Muted);
            ui::Place(name.gameObject(), {0, 0}, {1, 0}, {0.5f, 1}, {0, -10}, {60, 60});
        }
        // The app's own questions go through the dialog stack.
        ui::ButtonParts about =
            PillButton(panel, "ButtonAbout", "About", Role::Card, Role::Accent, 46);
        ui::Place(about.button.gameObject(), {0.5f, 0}, {0.5f, 0}, {0.5f, 0}, {-250, 120},
                  {440, 120});
        OnClick(about.button, [] { ShowAbout(); });
        ui::ButtonParts quit =
            PillButton(panel, "ButtonQuit", "Quit", Role::Card, Role::Accent, 46);
        ui::Place(quit.button.gameObject(), {0.5f, 0}, {0.5f, 0}, {0.5f, 0}, {250, 120},
                  {440, 120});
        OnClick(quit.button, [] {
            // Looked up at the click, because Build creates the dialog controller only after this
            // panel. Without a controller the button does nothing, so the game is not quit
            // unasked.
            if (auto* dialogs = shell::DialogController::instance()) {
                dialogs->ShowYesNoDialog("Quit Ninefold?",
                                         "Your game is saved and will be here next time.",
                                         [] { engine::Application::Quit(); }, {});
            }
        });
        menu->_fbButton = BuildFacebookAccount(panel, *colours).ref();
        // Hidden last. Build and Covers still find the panel by name while it is inactive.
        panel.SetActive(false);
    }

    // The order below is a list of dependencies: the painter before the first graphic, the menu
    // before the header, the board before whatever writes into it, the panels before Covers, and
    // the named blocks before Layout. Move a line only after checking which fields it reads.
    void Build() {
        // Comes before the game manager and the board exist, because this payer changes the stored
        // game. Once the board had loaded that game, the change would come too late for it.
        shell::RewardedVideoButton::PayPendingReward(&PayRewardAtStart);
        shell::CreateBaseController(world, "Game");
        shell::CreateScreenScaler(world);
        GameObject& system = world.Create("GameManager");
        system.AddComponent<engine::AudioSource>();
        system.AddComponent<game::GameManager>();
        themes = &system.AddComponent<game::ThemeManager>();

        // Every graphic of the scene names its role; the painter keeps them in the theme.
        colours = &system.AddComponent<game::ThemePainter>();
        StartFacebookSdk(world);
        GameObject& canvas = ScreenCanvas(world, "GameCanvas", 0);
        GameObject& background = ui::CreateChild(canvas, "Background");
        ui::Stretch(background);
        Fill(background, Role::Background);
        // Added before the blocks, since the header, the pause dialog and the overlays store their
        // widgets in it.
        menu = &canvas.AddComponent<game::MainMenu>();
        // Everything but the background keeps clear of notches and rounded corners; GameLayout
        // arranges the blocks for the screen's shape.
        GameObject& safe = shell::CreateSafeAreaPanel(canvas);
        GameObject& column = ui::CreateChild(safe, "Content");

        BoardGrid(column);  // the board first: the header and bars wire into it
        Header(column);
        BarAboveBoard(column);
        ButtonRow(column);
        NumberPad(column);
        canvas.AddComponent<game::KeyboardControls>();

        // The dialog becomes a child of the board, so it needs the finished board, and it is added
        // after the boxes so that it is drawn over them.
        PauseDialog(*column.FindChild("Board"));
        FollowPause(column);
        GameObject& overlay = ScreenCanvas(world, "OverlayCanvas", 10);
        // The daily puzzle's month view opens over the new-game menu.
        GameObject& dailyCanvas = ScreenCanvas(world, "DailyCanvas", 15);
        // Built ahead of its button in the new-game menu, which copies this reference.
        daily = engine::MakeRef(&BuildDailyPanel(dailyCanvas, *colours));
        LoseScreen(overlay);
        WinDialog(overlay);
        NewGameMenu(overlay);
        // The lookup is used without a check, so the header must have been built with a button of
        // exactly this name.
        engine::Button* settings =
            column.FindChild("Header/ButtonSettings")->GetComponent<engine::Button>();
        Settings(overlay, *settings);
        BuildStatsScreen(overlay, *column.FindChild("Header"), *colours);
        // Its buttons at the bottom stay clear of the banner.
        if (GameObject* panel = overlay.FindChild("SettingsPanel")) KeepClearOfBanner(*panel);
        canvas.AddComponent<game::SharedPuzzleControls>();

        // The first-mistake pointer sits over the board, the walkthrough over everything but
        // dialogs and toasts.
        GameObject& hintCanvas = ScreenCanvas(world, "FirstErrorCanvas", 20);
        game::CreateFirstErrorTutorial(hintCanvas, colours);
        GameObject& tutorialCanvas = ScreenCanvas(world, "TutorialCanvas", 40);
        game::CreateTutorialScreen(tutorialCanvas, colours);
        // This and the consent step create objects of their own rather than children of a canvas
        // above. Consent has to run before Covers, which reads the panel it finds.
        VpnCheck();
        Consent();

        GameObject& dialogCanvas = ScreenCanvas(world, "DialogCanvas", 50);
        // The overlay is made before the controller on the same canvas; the templates are then
        // handed to the new controller together with the click sound.
        shell::CreateDialogOverlay(dialogCanvas);
        BuildDialogTemplates(shell::CreateDialogController(dialogCanvas), engine::Synth::Click());
        Explanations(column);
        GameObject& toastCanvas = ScreenCanvas(world, "ToastCanvas", 60);
        ThemedToast(shell::CreateToast(toastCanvas));
        NativePopups();
        ReviewCard();
        BuildAds(world, *colours);
        shell::CreateScreenFader(world);
        // Runs after the panels it names are built, because it resolves several of them right now.
        // A panel created later would be registered as missing and would never stop the clock.
        Covers(overlay);
        Layout(canvas, column);
        Services();
        StartFacebookController(world);
    }

    // The teaching hint's panel lies over the tools and the pad, above the board's overlays.
    void Explanations(GameObject& column) {
        GameObject& canvas = ScreenCanvas(world, "ExplainCanvas", 15);
        explain = &BuildExplainPanel(canvas, *colours);
        // Tells the panel which blocks it may lie over. A block that is not found is skipped, and
        // the panel then has one rectangle fewer to go by.
        for (const char* block : {"ButtonRow", "NumberPad"}) {
            if (GameObject* object = column.FindChild(block))
                explain->over.push_back(
                    engine::MakeRef(object->GetComponent<engine::RectTransform>()));
        }
        // The way of a teaching hint: a long press on the hint tool calls the board's Explain, the
        // board raises this event with the explanation, and the panel shows it. The board needs no
        // knowledge of the panel.
        board->onExplained.Add([ref = engine::MakeRef(explain)](const game::Explanation& e) {
            if (game::ExplainPanel* panel = ref.get()) panel->Show(e);
        });
    }

    // The app services survive scene loads (a second copy removes itself). Their start-up
    // waits two frames, so the first picture comes first.
    void Services() {
        // The three components share one object, so they survive a scene load or are removed
        // together.
        GameObject& firebase = world.Create("Firebase");
        firebase.AddComponent<services::FirebaseInitializer>();
        firebase.AddComponent<services::FirebaseRemoteConfigController>();
        firebase.AddComponent<services::FirebaseCrashlytics>();
        Analytics();
        GameObject& rateUs = world.Create("RateUsPopupController");
        auto& prompt = rateUs.AddComponent<services::RateUsPopupController>();
        // A player draws a share once, so the remote percentage picks the same players.
        prompt._isDebug = false;
        // Logging is on unless the settings say otherwise, while the prompt at start has to be
        // switched on explicitly.
        prompt._isLog = engine::Settings::GetBool("services.rate_us.log", true);
        prompt._isTriggerOnStart =
            engine::Settings::GetBool("services.rate_us.trigger_on_start", false);
    }

    // Both event services wait for the player's analytics consent.
    void Analytics() {
        // One setting governs the logging of both event services, so they cannot be switched
        // apart.
        const bool log = engine::Settings::GetBool("services.analytics.log", true);
        GameObject& loggerObject = world.Create("FirebaseLogger");
        auto& logger = loggerObject.AddComponent<services::FirebaseLogger>();
        logger.isIgnoreConsent = false;
        logger._isLog = log;
        GameObject& statsObject = world.Create("NetworkStatsSender");
        auto& stats = statsObject.AddComponent<services::NetworkStatsSender>();
        stats.isIgnoreConsent = false;
        stats._isLog = log;
        // Developer aid: one event through the gate at start, to see when it is let through.
        if (const std::string event =
                engine::Settings::GetString("services.analytics.test_event_on_start", "");
            !event.empty()) {
            // The text is captured by value because the local string is gone by the time the delay
            // ends. The logger is looked up then as well, and a missing one just drops the sample.
            kit::Flows::ActionDelayed(
                [event] {
                    if (auto* gated = services::FirebaseLogger::instance())
                        gated->SubmitCustomStats({}, event);
                },
                kSampleDelaySeconds);
        }
    }

    // The store's review card sits over everything and outlives the scene, as the system's own
    // sheet does.
    void ReviewCard() {
        using sdk::inapp_review::ReviewCardHost;
        // A host kept from an earlier scene is reused. One that is already marked for destruction
        // does not count: it still exists at this moment, but relying on it would leave the game
        // without a review card a little later.
        if (ReviewCardHost* host = ReviewCardHost::instance();
            host == nullptr || host->gameObject().isPendingDestroy()) {
            GameObject& canvas = ScreenCanvas(world, "ReviewCanvas", 90);
            // The canvas is kept, and with it the host placed on it, so a card that is open during
            // a scene change stays up.
            world.DontDestroyOnLoad(canvas);
            sdk::inapp_review::CreateReviewCardHost(canvas);
        }
    }

    void Layout(GameObject& canvas, GameObject& column) {
        // Turns a missing block into an empty reference instead of dereferencing null, so the
        // layout component has to cope with empty entries.
        auto rect = [](GameObject* object) {
            return engine::MakeRef(object != nullptr ? object->GetComponent<engine::RectTransform>()
                                                     : nullptr);
        };
        // GameLayout is added first and its fields are set right after, so it must not rely on
        // them at the moment it is added.
        auto& layout = canvas.AddComponent<GameLayout>();
        layout.canvas = rect(&canvas);
        layout.column = rect(&column);
        layout.header = rect(column.FindChild("Header"));
        layout.bar = rect(column.FindChild("Bar"));
        layout.boardFrame = rect(column.FindChild("BoardFrame"));
        layout.board = rect(column.FindChild("Board"));
        layout.buttonRow = rect(column.FindChild("ButtonRow"));
        layout.pad = rect(column.FindChild("NumberPad"));
    }

    // The advertising-id reader and the VPN check, whose layer covers the game (not the
    // consent panel or the native dialogs) until the check passes. Both outlive the scene.
    void VpnCheck() {
        // Installed before the component that reads the advertising id is created, so that the
        // plugin is in place when it starts.
        sdk::gaid::InstallPlugin();
        world.Create("GAIDGetter").AddComponent<services::GAIDGetter>();
        GameObject& object = world.Create("VpnCheckerController");
        object.SetActive(false);  // it wakes with the scene's layer, not a plain one
        auto& checker = object.AddComponent<services::VpnCheckerController>();
        // Set while the object is inactive: added to an active object, the checker would wake
        // before this line and find no panel.
        checker._panel = BuildVpnLayer(object, *colours).ref();
        object.SetActive(true);
    }

    // The consent service with its panel. It outlives the scene, so a copy made by a later
    // scene steps aside and the first one's panel is the one that covers the board.
    void Consent() {
        // Registered before the consent component exists, so a consent that is settled as soon as
        // the service wakes can already start the mediation. The callback captures nothing and so
        // does not depend on this builder.
        services::GDPRConsent::SetMediationStart(
            [] { ads::AdNetworksManager::instance()->InitializeMaxSdk(); });
        GameObject& object = world.Create("GDPRConsent");
        object.AddComponent<services::GDPRConsent>();
        // Whether the new object is still active tells if this copy is the one in charge. If it
        // stepped aside, the panel of the live service is searched for, with `true` so that a
        // hidden panel is found too. If neither exists, the reference stays empty.
        if (object.activeSelf()) {
            consentPanel = BuildConsentPanel(object, *colours).ref();
        } else if (const services::GDPRConsent* live = services::GDPRConsent::live()) {
            if (auto* panel = live->gameObject().GetComponentInChildren<services::GDPRPanel>(true))
                consentPanel = panel->gameObject().ref();
        }
    }

    // The shell's toast knows no theme: its two graphics are the painter's like any other.
    void ThemedToast(shell::Toast& toast) {
        // A toast that lacks one of its two parts is still themed in the other.
        if (engine::RectTransform* background = toast.backgroundTransform.get()) {
            if (auto* image = background->GetComponent<engine::Image>())
                colours->Add(*image, Role::ToastBackground);
        }
        if (engine::RectTransform* message = toast.messageTransform.get()) {
            if (auto* label = message->GetComponent<engine::Label>())
                colours->Add(*label, Role::ToastText);
        }
    }

    // The platform's dialogs sit over everything, toasts included, and outlive the scene as
    // the system's own do; the service kit shows them one at a time.
    void NativePopups() {
        using sdk::native_dialogs::NativeDialogs;
        // The same reuse as for the review card: create a host when there is none, or when the
        // present one is about to be destroyed.
        if (NativeDialogs* host = NativeDialogs::instance();
            host == nullptr || host->gameObject().isPendingDestroy()) {
            GameObject& canvas = ScreenCanvas(world, "NativeDialogCanvas", 80);
            world.DontDestroyOnLoad(canvas);
            sdk::native_dialogs::CreateNativeDialogs(canvas);
        }
        // Stands outside the check above, because the host may come from an earlier scene while
        // the painter is new with each build and has to be connected again.
        FollowThemeWithPlatformSurfaces(colours, colours->gameObject());
        services::MobileNativePopupsController::instance();
        // Developer aid: a sample dialog once the game has started, for screenshots and scripts.
        if (const int sample = engine::Settings::GetInt("native_popups.test_on_start", 0);
            sample != 0) {
            // Zero, the default, means no sample. The number is copied into the delayed action,
            // which looks the service up afresh when it runs.
            kit::Flows::ActionDelayed(
                [sample] {
                    if (auto* popups = services::MobileNativePopupsController::instance())
                        popups->Test(sample);
                },
                kSampleDelaySeconds);
        }
    }

    // What keeps the player from the board while it is up: entries wait and the clock stands.
    void Covers(GameObject& overlay) {
        // Makes a question the flow can ask again and again: is this object visible now? It tests
        // the whole hierarchy, so a panel under a hidden parent does not count. A null or
        // destroyed object answers no and so cannot block the board for good.
        auto shown = [](GameObject* object) {
            return [ref = object != nullptr ? object->ref() : engine::Ref<GameObject>{}] {
                const GameObject* o = ref.get();
                return o != nullptr && o->activeInHierarchy();
            };
        };
        flow->AddCover("new-game menu", shown(menu->newGameBG.get()));
        flow->AddCover("settings", shown(overlay.FindChild("SettingsPanel")));
        flow->AddCover("statistics", shown(overlay.FindChild("StatsPanel")));
        flow->AddCover("daily puzzle", [screen = daily] {
            const game::DailyScreen* d = screen.get();
            return d != nullptr && d->isOpen();
        });
        flow->AddCover("walkthrough", [] {
            const game::TutorialScreen* tutorial = game::TutorialScreen::intance;
            return tutorial != nullptr && tutorial->isOpen();
        });
        flow->AddCover("first-mistake tips", [] {
            // Steps from 0 up to, but not including, kLastStep cover the board. Before the tips
            // start, with a negative step, and once the last step is reached, play goes on.
            const game::FirstErrorTutorial* tips = game::FirstErrorTutorial::intance;
            return tips != nullptr && tips->currentStep >= 0 &&
                   tips->currentStep < game::FirstErrorTutorial::kLastStep;
        });
        flow->AddCover("consent panel", shown(consentPanel.get()));
        // Asks for the live checker each time, because it outlives the scene and may not be the
        // one this build created.
        flow->AddCover("vpn check", [] {
            const services::VpnCheckerController* checker = services::VpnCheckerController::live();
            return checker != nullptr && checker->IsLayerUp();
        });
        flow->AddCover("explanation", [ref = engine::MakeRef(explain)] {
            const game::ExplainPanel* panel = ref.get();
            return panel != nullptr && panel->isOpen();
        });
        flow->AddCover("dialog", [] {
            const shell::DialogController* dialogs = shell::DialogController::instance();
            return dialogs != nullptr && dialogs->IsDialogShowing();
        });
        // The platform's own surfaces and the ads are drawn above the shell's dialogs: they
        // cover the board, and a back press while one is up is theirs, not a dialog's beneath.
        auto loginSheet = [] { return sdk::facebook::FacebookSdk::IsLoginSheetShown(); };
        auto ad = [] { return AdCoversTheGame(); };
        auto nativeDialog = [] {
            const auto* dialogs = sdk::native_dialogs::NativeDialogs::instance();
            return dialogs != nullptr && dialogs->IsShowing();
        };
        auto review = [] {
            const auto* card = sdk::inapp_review::ReviewCardHost::instance();
            return card != nullptr && card->IsShowing();
        };
        flow->AddCover("login sheet", loginSheet);
        flow->AddCover("ad", ad);
        flow->AddCover("native dialog", nativeDialog);
        flow->AddCover("in-app review", review);
        // The loading screen before an ad takes no key: only the ad itself does.
        shell::DialogController::SetCoveredFromAbove([=] {
            return loginSheet() || sdk::mediation::MediationAds::IsFullScreenAdShowing() ||
                   nativeDialog() || review();
        });
    }
};

}  // namespace

// Returns a description, not a built scene: nothing is created until the function inside is called
// with a world. Each call starts with a fresh Builder, so no pointer from an earlier build carries
// over; what outlives a scene is found again through the services' own lookups.
engine::Scene GameScene() {
    return {"Game", [](engine::World& world) { Builder{.world = world}.Build(); }};
}

}  // namespace scene
