/*
 * Adjusts the loaded scene's cameras and canvas scalers when the screen is narrower than the
 * authored aspect. Start runs one pass at once, queues two delayed ones and subscribes to scene
 * loads, and each pass goes through ScaleAll. The adjustments multiply the current values, so
 * applying one twice would compound it; _listScaled prevents that by remembering the objects
 * already done.
 */
#include "shell/ScreenScaler.h"

#include "engine/core/World.h"
#include "engine/ui/Camera.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/Screen.h"
#include "kit/Flows.h"
#include "shell/ScreenScalerIgnore.h"

namespace shell {
namespace {

// Objects of the loaded scene only: persistent objects belong to no scene.
template <class T>
std::vector<T*> SceneObjectsOfType(const engine::World& world) {
    std::vector<T*> found;
    for (T* t : world.FindObjectsOfType<T>(/*includeInactive=*/true)) {
        if (t->gameObject().isPersistent()) continue;
        if (t->template GetComponent<ScreenScalerIgnore>() != nullptr) continue;
        found.push_back(t);
    }
    return found;
}

}  // namespace

void ScreenScaler::Awake() {
    // A second copy never takes the slot, and the same test in Start keeps it from subscribing or
    // scaling.
    if (_instance != nullptr && _instance != this) {
        gameObject().SetActive(false);
        gameObject().world().Destroy(gameObject());
        return;
    }
    _instance = this;
    gameObject().world().DontDestroyOnLoad(gameObject());
}

void ScreenScaler::Start() {
    if (_instance != this) return;
    sceneLoadedToken_ = gameObject().world().sceneLoaded.Add(
        [self = engine::MakeRef(this)](const std::string& scene) {
            if (ScreenScaler* s = self.get()) s->OnSceneLoaded(scene);
        });
    ScaleAll();
    // These passes pick up cameras and canvases that appeared after the first one.
    for (double delay : {0.1, 2.0}) {
        kit::Flows::ActionDelayed(
            [self = engine::MakeRef(this)] {
                if (ScreenScaler* s = self.get()) s->ScaleAll();
            },
            delay);
    }
}

void ScreenScaler::OnDestroy() {
    if (sceneLoadedToken_ != 0) gameObject().world().sceneLoaded.Remove(sceneLoadedToken_);
    sceneLoadedToken_ = 0;
    if (_instance == this) _instance = nullptr;
}

void ScreenScaler::OnSceneLoaded(const std::string& scene) {
    Log("scene loaded: " + scene);
    ScaleAll();
}

void ScreenScaler::ScaleAll() {
    const engine::World& world = gameObject().world();
    // Collected before adjusting, so the scalers are measured against adjusted cameras.
    const std::vector<engine::Camera*> cameras = SceneObjectsOfType<engine::Camera>(world);
    const std::vector<engine::CanvasScaler*> scalers =
        SceneObjectsOfType<engine::CanvasScaler>(world);
    for (engine::Camera* camera : cameras) ScaleCamera(*camera);
    for (engine::CanvasScaler* scaler : scalers) FitToAspectRatio(*scaler);
}

void ScreenScaler::ScaleCamera(engine::Camera& camera) {
    if (isScaled(camera.gameObject())) return;
    const float aspect = camera.aspect();
    // Written as negated comparisons so that a NaN aspect is refused too; the second test also
    // keeps zero out of the division.
    if (!(aspect < aspectRatioOriginal) || !(aspect > 0.0f)) return;
    // Visible width is size times aspect, so the size grows as the aspect shrinks. With size 5 on
    // a 0.45 screen it becomes 5 * 0.5625 / 0.45 = 6.25, and 6.25 * 0.45 equals the authored 5 *
    // 0.5625.
    camera.SetOrthographicSize(camera.orthographicSize() * aspectRatioOriginal / aspect);
    // Recorded only after a change, so an object passed over on a wide screen is measured again in
    // the next pass.
    _listScaled.push_back(camera.gameObject().ref());
    Log("camera scaled: " + camera.gameObject().name());
}

void ScreenScaler::FitToAspectRatio(engine::CanvasScaler& canvasScaler) {
    if (isScaled(canvasScaler.gameObject())) return;
    // Every camera's aspect is the screen's; without a camera the screen answers alone.
    const engine::Camera* main = engine::Camera::Main(gameObject().world());
    const engine::Screen& screen = engine::Screen::Current();
    // The division is done in floats, so a zero height gives infinity or NaN, which the test below
    // turns away.
    const float aspect = main != nullptr
                             ? main->aspect()
                             : static_cast<float>(screen.width) / static_cast<float>(screen.height);
    if (!(aspect < aspectRatioOriginal) || !(aspect > 0.0f)) return;
    // On a 0.45 screen a match of 0.5 becomes 0.45 * 0.5 / 0.5625 = 0.4; a match of 0 stays 0.
    canvasScaler.SetMatchWidthOrHeight(aspect * canvasScaler.matchWidthOrHeight() /
                                       aspectRatioOriginal);
    _listScaled.push_back(canvasScaler.gameObject().ref());
    Log("canvas scaled: " + canvasScaler.gameObject().name());
}

bool ScreenScaler::isScaled(const engine::GameObject& go) {
    bool found = false;
    // Walks backwards so that an erase shifts only entries already visited. It does not stop at a
    // match, so each call drops every dead entry.
    for (std::size_t i = _listScaled.size(); i-- > 0;) {
        const engine::GameObject* entry = _listScaled[i].get();
        if (entry == nullptr) {
            _listScaled.erase(_listScaled.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        if (entry == &go) found = true;
    }
    return found;
}

ScreenScaler& CreateScreenScaler(engine::World& world) {
    if (ScreenScaler* existing = ScreenScaler::instance()) return *existing;
    engine::GameObject& object = world.Create("ScreenScaler");
    return object.AddComponent<ScreenScaler>();
}

}  // namespace shell
