/*
 * Derives the visible world rectangle from a centre, a half-height and the current screen, and
 * picks the camera that views a world. The aspect is read from the screen on each call, so
 * ViewRect() follows a resize by itself.
 */
#include "engine/ui/Camera.h"

#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/platform/Log.h"
#include "engine/ui/Screen.h"

namespace engine {

void Camera::SetOrthographicSize(float size) {
    // Written as a negated comparison so that NaN is refused too.
    if (!(size > 0.0f)) {
        LogError("Camera: the orthographic size must be positive, got " + std::to_string(size));
        return;
    }
    orthographicSize_ = size;
}

float Camera::aspect() const {
    const Screen& screen = Screen::Current();
    return static_cast<float>(screen.width) / static_cast<float>(screen.height);
}

Rect Camera::ViewRect() const {
    const float halfHeight = orthographicSize_;
    // Size 5 on a 1920 x 1080 screen gives a half-width of about 8.89, so a rectangle about 17.78
    // wide and 10 high.
    const float halfWidth = orthographicSize_ * aspect();
    return {centre.x - halfWidth, centre.y - halfHeight, 2 * halfWidth, 2 * halfHeight};
}

Camera* Camera::Main(const World& world) {
    Camera* first = nullptr;
    for (Camera* camera : world.FindObjectsOfType<Camera>()) {
        if (!camera->isActiveAndEnabled()) continue;
        if (camera->gameObject().name() == "Main Camera") return camera;
        // Only remembered, because a camera with the preferred name may still follow; with no
        // enabled camera the result is null.
        if (first == nullptr) first = camera;
    }
    return first;
}

}  // namespace engine
