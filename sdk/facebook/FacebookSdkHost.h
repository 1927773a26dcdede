#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "sdk/facebook/LoginSheetLook.h"
#include "sdk/surface/Surface.h"

namespace engine {
class Button;
class GameObject;
class Graphic;
}  // namespace engine

namespace sdk::facebook {

// Stable names of the login sheet, for scripts and tests.
namespace names {
inline constexpr const char* kSheet = "FacebookLoginSheet";
inline constexpr const char* kContinue = "ButtonFacebookContinue";
inline constexpr const char* kCancel = "ButtonFacebookCancel";
inline constexpr const char* kTitle = "LabelFacebookSheetTitle";
inline constexpr const char* kMessage = "LabelFacebookSheetMessage";
inline constexpr const char* kAccount = "LabelFacebookSheetAccount";
}  // namespace names

// Where the SDK stand-in runs: its initialisation delay and the login sheet, drawn on its own
// canvas above the app. One per process; the canvas should outlive scene changes.
class FacebookSdkHost : public surface::Host<FacebookSdkHost, LoginSheetLook> {
  public:
    bool IsSheetShown() const { return sheet_ != nullptr; }

  protected:
    void Awake() override;
    void Update() override;
    void OnDestroy() override;
    bool Up() const override { return IsSheetShown(); }

  private:
    friend class FacebookSdk;
    friend class FacebookTestController;

    using Part = engine::SurfacePart;
    struct Sheet {
        engine::Ref<engine::GameObject> root;
        surface::PaintedParts painted;
        std::function<void(bool accepted)> answer;
    };

    void StartInit(double seconds);
    engine::Routine InitAfter(double seconds);
    // `permissions` as the player reads them; `answer` runs once, after the sheet is gone.
    void ShowSheet(const std::vector<std::string>& permissions, const std::string& name,
                   std::function<void(bool accepted)> answer);
    void Close(bool accepted);
    void Repaint() override;

    std::unique_ptr<Sheet> sheet_;
};

// Adds the SDK's host to `canvas`, a screen canvas above what the app shows.
FacebookSdkHost& CreateFacebookSdk(engine::GameObject& canvas);

}  // namespace sdk::facebook
