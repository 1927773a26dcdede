#pragma once

#include "engine/core/Behaviour.h"
#include "engine/ui/Geometry.h"

namespace engine {

// An orthographic camera: it sees `orthographicSize` world units above and below its centre
// and as far sideways as the screen's aspect allows. Screen-space canvases draw over it; the
// screen scaler adjusts its size to fit unusual aspect ratios.
class Camera : public Behaviour {
public:
    bool orthographic() const { return true; }
    float orthographicSize() const { return orthographicSize_; }
    // Positive sizes only; others are refused with a log line.
    void SetOrthographicSize(float size);
    // Width over height of the current screen.
    float aspect() const;
    // The visible world rectangle around the camera's centre.
    Rect ViewRect() const;
    Vec2 centre{0.0f, 0.0f};

    // The first enabled camera named "Main Camera", else the first enabled camera.
    static Camera* Main(const World& world);

private:
    float orthographicSize_ = 5.0f;
};

}  // namespace engine
