#pragma once

#include <functional>
#include <string>

#include "engine/core/Behaviour.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "engine/tween/Animator.h"
#include "engine/ui/Image.h"

namespace shell {

// A full-screen image that darkens the screen before a scene change and clears it after.
// Its animator plays the triggers "fade_out" and "fade_in" and holds the dark screen in
// "ScreenFader_Out". It outlives scene loads: a scene that starts while it is dark fades in.
class ScreenFader : public engine::Behaviour {
  public:
    static constexpr double DURATION = 0.37;
    static constexpr const char* kFadeOutTrigger = "fade_out";
    static constexpr const char* kFadeInTrigger = "fade_in";
    static constexpr const char* kOutState = "ScreenFader_Out";

    // The fader, set when it is created; nullptr when there is none.
    static ScreenFader* instance() { return instance_; }

    engine::Ref<engine::Animator> anim;  // taken from the same object when unset
    engine::Ref<engine::Image> image;    // taken from the same object when unset

    // Darkens the screen; the image blocks input from now on. `onComplete` runs once dark.
    void FadeOut(std::function<void()> onComplete = {});
    // Clears the screen; the image lets input through again, then `onComplete` runs.
    void FadeIn(std::function<void()> onComplete = {});
    // Fades out, then loads the scene with that build index (CUtils::SetScenes).
    void GotoScene(int sceneIndex);

  protected:
    void Awake() override;
    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

  private:
    void OnSceneLoaded();

    engine::Event<const std::string&>::Token sceneToken_ = 0;
    static inline ScreenFader* instance_ = nullptr;
};

}  // namespace shell
