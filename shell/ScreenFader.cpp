/*
 * Drives the fade around a scene change with animator triggers and timed routines. GotoScene
 * darkens the screen and loads the scene once the fade time is over; the world's sceneLoaded event
 * then leads to OnSceneLoaded, which fades back in. While enabled, the fader is also registered
 * with CUtils as its way to change scenes.
 */
#include "shell/ScreenFader.h"

#include "engine/core/GameObject.h"
#include "engine/core/Routine.h"
#include "engine/core/World.h"
#include "engine/platform/Log.h"
#include "shell/CUtils.h"
#include "shell/GTil.h"

namespace shell {

namespace {

// Both parameters are taken by value because they must live in the coroutine across the wait.
engine::Routine AfterSeconds(double seconds, std::function<void()> action) {
    co_await engine::WaitSeconds{seconds};
    action();
}

// The remote text once the first frame is on screen: its request opens the HTTP library,
// which the player has no reason to wait for.
engine::Routine RemoteTextAfterFirstFrame(engine::Behaviour* host) {
    co_await engine::NextFrame{};
    GTil::Init(host);
}

}  // namespace

void ScreenFader::Awake() {
    instance_ = this;
    if (!anim) anim = engine::MakeRef(GetComponent<engine::Animator>());
    if (!image) image = engine::MakeRef(GetComponent<engine::Image>());
}

void ScreenFader::Start() {
    StartRoutine(RemoteTextAfterFirstFrame(this));
}

void ScreenFader::OnEnable() {
    sceneToken_ =
        gameObject().world().sceneLoaded.Add([this](const std::string&) { OnSceneLoaded(); });
    CUtils::SetScreenFaderGoto([this](int sceneIndex) { GotoScene(sceneIndex); });
}

void ScreenFader::OnDisable() {
    // Zero means no subscription is held.
    if (sceneToken_ != 0) gameObject().world().sceneLoaded.Remove(sceneToken_);
    sceneToken_ = 0;
    // Only the current fader removes the hook, so disabling a replaced one leaves its successor's
    // registration in place.
    if (instance_ == this) CUtils::SetScreenFaderGoto({});
}

void ScreenFader::OnDestroy() {
    if (instance_ == this) instance_ = nullptr;
}

void ScreenFader::FadeOut(std::function<void()> onComplete) {
    // A fade asked for earlier but not yet played must not undo this one.
    if (anim) {
        anim->ResetTrigger(kFadeInTrigger);
        anim->SetTrigger(kFadeOutTrigger);
    }
    if (image) image->SetEnabled(true);
    // The callback follows a timer of DURATION, not the animator, so it runs even without one.
    StartRoutine(AfterSeconds(DURATION, [done = std::move(onComplete)] {
        if (done) done();
    }));
}

void ScreenFader::FadeIn(std::function<void()> onComplete) {
    if (anim) {
        anim->ResetTrigger(kFadeOutTrigger);
        anim->SetTrigger(kFadeInTrigger);
    }
    StartRoutine(AfterSeconds(DURATION, [this, done = std::move(onComplete)] {
        // Switched off only after the fade time, otherwise the clearing would not be seen.
        if (image) image->SetEnabled(false);
        if (done) done();
    }));
}

void ScreenFader::GotoScene(int sceneIndex) {
    FadeOut([sceneIndex] { CUtils::LoadScene(sceneIndex, false); });
}

void ScreenFader::OnSceneLoaded() {
    // A scene loaded without a preceding fade finds the animator in another state and triggers
    // nothing.
    if (anim && anim->GetCurrentStateInfo(0).IsName(kOutState)) FadeIn();
}

}  // namespace shell
