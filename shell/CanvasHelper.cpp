#include "shell/CanvasHelper.h"

#include "engine/core/GameObject.h"
#include "engine/platform/Log.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/Screen.h"

namespace shell {

float MatchForAspect(float aspect, float minAspect, float maxAspect, float minMatch,
                     float maxMatch) {
    if (aspect > maxAspect) return maxMatch;
    // Also covers a zero-width range, which has no "in between".
    if (aspect <= minAspect) return minMatch;
    return minMatch + (aspect - minAspect) / (maxAspect - minAspect) * (maxMatch - minMatch);
}

void CanvasHelper::Start() {
    canvasScaler = engine::MakeRef(GetComponent<engine::CanvasScaler>());
    if (!canvasScaler) {
        engine::LogError("CanvasHelper: no canvas scaler on \"" + gameObject().name() +
                         "\"; nothing to adjust");
    }
    Apply();
}

void CanvasHelper::Apply() {
    engine::CanvasScaler* scaler = canvasScaler.get();
    if (scaler == nullptr) return;
    const engine::Screen& screen = engine::Screen::Current();
    const float aspect = static_cast<float>(screen.width) / static_cast<float>(screen.height);
    const float match = MatchForAspect(aspect, minAspect, maxAspect, minMatch, maxMatch);
    // Setting the match relayouts the canvas, so only a change is passed on.
    if (scaler->matchWidthOrHeight() != match) scaler->SetMatchWidthOrHeight(match);
}

}  // namespace shell
