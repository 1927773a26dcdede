#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Event.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"

namespace engine {
class Camera;
class CanvasScaler;
}  // namespace engine

namespace shell {

// Keeps a layout authored for a 9:16 portrait screen whole on narrower (taller) screens:
// every orthographic camera sees the authored width and every canvas scaler leans towards
// matching the width. One lives per process; later copies destroy their object. Each camera
// and scaler is adjusted once, so repeated passes only catch objects that are new.
class ScreenScaler : public engine::Behaviour {
  public:
    static ScreenScaler* instance() { return _instance; }

    // The authored aspect, width over height.
    float aspectRatioOriginal = 0.5625f;

    // Adjusts every camera, then every canvas scaler, of the loaded scene (inactive objects
    // included), skipping objects that carry a ScreenScalerIgnore.
    void ScaleAll();
    void OnClickScale() { ScaleAll(); }
    void OnSceneLoaded(const std::string& scene);

    // Widens the camera's view so the authored width fits, when the screen is narrower.
    void ScaleCamera(engine::Camera& camera);
    // Scales the width/height match by (main camera aspect / authored aspect), when narrower.
    void FitToAspectRatio(engine::CanvasScaler& canvasScaler);
    // Whether `go` was adjusted already; forgets entries whose objects are gone.
    bool isScaled(const engine::GameObject& go);

  protected:
    void Awake() override;
    void Start() override;
    void OnDestroy() override;

  private:
    static void Log(std::string_view msg) { (void)msg; }

    static inline ScreenScaler* _instance = nullptr;
    std::vector<engine::Ref<engine::GameObject>> _listScaled;
    engine::Event<const std::string&>::Token sceneLoadedToken_ = 0;
};

// Creates the persistent "ScreenScaler" object (or returns the live one); it makes its first pass
// before the first frame and again 0.1 s and 2 s later and after every scene load.
ScreenScaler& CreateScreenScaler(engine::World& world);

}  // namespace shell
