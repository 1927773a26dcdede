#pragma once

#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Color.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"

namespace engine {
class GameObject;
}

namespace game {

// The walkthrough: a full-screen overlay of step pages with one dot per page. It opens with
// every new game until the player finishes or skips it once (GameManager::TutorialDone).
// Pages change by shrinking the old one and growing the new one; the overlay fades in and
// out. Closed, it is transparent and lets taps through.
class TutorialScreen : public engine::Behaviour {
  public:
    // The walkthrough of the scene, set when it is created; nullptr when there is none.
    static inline TutorialScreen* intance = nullptr;

    static constexpr double kFadeSeconds = 0.1;
    static constexpr double kPageSeconds = 0.2;

    // --- scene wiring ---------------------------------------------------------------------
    std::vector<engine::Ref<engine::RectTransform>> steps;  // the pages, in order
    std::vector<engine::Ref<engine::Image>> stepDots;       // one per page
    engine::Color selectedStepColor = engine::colors::kBlack;
    engine::Color unselectedStepColor = engine::colors::kBlack;
    engine::Ref<engine::GameObject> skipButton, nextButton, doneButton;
    // Hidden on the first page, where going back has nowhere to go.
    engine::Ref<engine::GameObject> backButton;
    engine::Ref<engine::CanvasGroup> tutorialScreenCanvas;

    // --- state ----------------------------------------------------------------------------
    engine::Ref<engine::RectTransform> prevStep;  // kept for the scene; the logic ignores it
    engine::Ref<engine::RectTransform> currentStep;
    int currentStepIndex = 0;

    // Opens the walkthrough of the scene from its first page; without one it only logs.
    // The board controller calls this at a new game while the walkthrough is not done.
    static void OpenTutorial();

    // Shows this walkthrough from its first page and lets it take the taps.
    void Open();
    bool isOpen() const { return open_; }

    void AddOneStep();       // next button; nothing on the last page
    void DecreaseOneStep();  // back button; nothing on the first page
    void SetToLevelOne() { SetCurrent(0); }
    void SetToLevelTwo() { SetCurrent(1); }
    void SetToLevelThree() { SetCurrent(2); }
    // The dots' two colours; the dots take them at once.
    void SetStepColours(engine::Color selected, engine::Color unselected);
    // Jumps to a page; an index outside the pages is logged and ignored.
    void SetCurrent(int newIndex);
    // Skip and done: fades out, stops taking taps and stores the walkthrough as done.
    void FinishTutorial();

  protected:
    void Awake() override;
    void Start() override;
    void OnDestroy() override;

  private:
    int lastIndex() const { return static_cast<int>(steps.size()) - 1; }
    void SetInitialStep();
    void UpdateCurrent();
    void CloseCurrent();
    void OpenCurrent();
    void UpdateStepDotsColor();
    void UpdateButtons();
    void SetTaps(bool on);

    bool open_ = false;
};

}  // namespace game
