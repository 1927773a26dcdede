#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "sdk/native_dialogs/NativeDialog.h"
#include "sdk/native_dialogs/NativeDialogLook.h"
#include "sdk/surface/Surface.h"

namespace engine {
class Button;
class GameObject;
class Graphic;
}  // namespace engine

namespace sdk::native_dialogs {

// Stable names of what the dialogs put on screen, for scripts and tests.
namespace names {
inline constexpr const char* kAlert = "NativePopup";
inline constexpr const char* kAlertTitle = "LabelNativePopupTitle";
inline constexpr const char* kAlertMessage = "LabelNativePopupMessage";
inline constexpr const char* kAlertButtonPrefix = "ButtonNativePopup";  // + 0, 1, 2 in order
inline constexpr const char* kRate = "NativeRatePopup";
inline constexpr const char* kRateTitle = "LabelNativeRateTitle";
inline constexpr const char* kRateMessage = "LabelNativeRateMessage";
inline constexpr const char* kRateButton = "ButtonNativeRate";
inline constexpr const char* kDeclineButton = "ButtonNativeRateDecline";
inline constexpr const char* kRemindButton = "ButtonNativeRateLater";
inline constexpr const char* kPreloader = "NativePreloader";
inline constexpr const char* kPreloaderTitle = "LabelNativePreloaderTitle";
inline constexpr const char* kPreloaderMessage = "LabelNativePreloaderMessage";
inline constexpr const char* kSpinner = "NativePreloaderSpinner";
inline constexpr const char* kScrim = "Scrim";  // the veil inside each root
}  // namespace names

// Draws the platform's dialogs on its own top canvas: alerts and rate dialogs stacked in the
// order shown (only the top one answers the back key), the busy indicator beneath them. One
// per process; the canvas it lives on should outlive scene changes, as the system's dialogs do.
class NativeDialogs : public surface::Host<NativeDialogs, NativeDialogLook> {
  public:
    enum class Kind { Alert, Rate };

    void Open(NativeDialog dialog);
    void Open(NativeRateDialog dialog);
    void ShowPreloader(std::string title, std::string message);
    void HidePreloader();

    // An alert, a rate dialog or the busy indicator is up.
    bool IsShowing() const { return !open_.empty() || preloader_ != nullptr; }
    bool IsPreloaderShown() const { return preloader_ != nullptr; }

  protected:
    void Awake() override;
    void Update() override;
    void OnDestroy() override;
    bool Up() const override { return IsShowing(); }

  private:
    using Part = engine::SurfacePart;
    struct ButtonSpec {
        std::string name;
        std::string text;
        std::function<void()> callback;
    };
    struct OpenDialog {
        std::uint64_t id = 0;
        Kind kind = Kind::Alert;
        std::string title;
        std::string message;
        std::vector<std::string> texts;
        engine::Ref<engine::GameObject> root;
        std::vector<engine::Ref<engine::Button>> buttons;
        std::vector<std::function<void()>> callbacks;
        std::function<void()> onDismiss;
        surface::PaintedParts painted;
    };
    struct Preloader {
        engine::Ref<engine::GameObject> root;
        std::vector<engine::Ref<engine::Graphic>> dots;
        surface::PaintedParts painted;
        int step = 0;
        engine::RoutineHandle spin;
    };

    struct CardContent {
        Kind kind = Kind::Alert;
        const char* rootName = "";
        const char* titleName = "";
        const char* messageName = "";
        std::string title;
        std::string message;
        std::vector<ButtonSpec> buttons;
        std::function<void()> onDismiss;
    };

    void OpenCard(CardContent content);
    void Close(std::uint64_t id, int button);  // -1: dismissed
    engine::GameObject& Layer(const char* name);
    void Repaint() override;
    void PaintSpinner();
    engine::Routine Spin();

    std::vector<std::unique_ptr<OpenDialog>> open_;  // bottom to top
    std::unique_ptr<Preloader> preloader_;
    std::string preloaderTitle_;
    std::string preloaderMessage_;
    std::uint64_t nextId_ = 1;

    friend class NativeDialogsTestController;
};

// Adds the dialog host to `canvas`, a screen canvas above everything else the app shows.
NativeDialogs& CreateNativeDialogs(engine::GameObject& canvas);

}  // namespace sdk::native_dialogs
