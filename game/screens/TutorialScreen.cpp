/*
 * Runs a paged overlay, with tweens for its fade and its page changes. Open resets the pages,
 * shows the first one at full size and fades the canvas in; FinishTutorial fades it out and
 * records that the walkthrough is done. A page change closes the old page, calls UpdateCurrent and
 * then opens the new one; that order matters because both CloseCurrent and OpenCurrent act on
 * currentStep, which UpdateCurrent moves to the page at currentStepIndex.
 */
#include "game/screens/TutorialScreen.h"

#include <string>

#include "engine/core/GameObject.h"
#include "engine/platform/Log.h"
#include "engine/tween/Tween.h"
#include "game/board/GameManager.h"
#include "game/screens/ShownRefs.h"

namespace game {

namespace {

engine::Property<engine::Vec2> ScaleOf(engine::RectTransform& page) {
    return engine::MakeProperty(page, &engine::RectTransform::localScale,
                                &engine::RectTransform::SetLocalScale);
}

}  // namespace

void TutorialScreen::Awake() {
    intance = this;
}

void TutorialScreen::OnDestroy() {
    if (intance == this) intance = nullptr;
}

// Closed until a new game opens it.
void TutorialScreen::Start() {
    // Open may already have run before this Start, and hiding the overlay now would undo it.
    if (open_) return;
    if (engine::CanvasGroup* group = tutorialScreenCanvas.get()) group->SetAlpha(0.0f);
    SetTaps(false);
}

void TutorialScreen::OpenTutorial() {
    if (intance == nullptr) {
        engine::Log("TutorialScreen: no walkthrough in this scene");
        return;
    }
    intance->Open();
}

void TutorialScreen::Open() {
    // UpdateCurrent indexes steps without a check, so an empty list has to stop here.
    if (steps.empty()) {
        engine::LogError("TutorialScreen: no pages to show");
        return;
    }
    SetInitialStep();
    open_ = true;
    if (engine::CanvasGroup* group = tutorialScreenCanvas.get()) {
        // A fade-out left running by FinishTutorial would otherwise work against this fade-in on
        // the same group.
        engine::Tween::Cancel(*group);
        engine::Tween::Fade(*group,
                            engine::MakeProperty(*group, &engine::CanvasGroup::alpha,
                                                 &engine::CanvasGroup::SetAlpha),
                            1.0f, kFadeSeconds)
            .SetRealTime();
    }
    SetTaps(true);
}

void TutorialScreen::FinishTutorial() {
    open_ = false;
    if (engine::CanvasGroup* group = tutorialScreenCanvas.get()) {
        engine::Tween::Cancel(*group);
        engine::Tween::Fade(*group,
                            engine::MakeProperty(*group, &engine::CanvasGroup::alpha,
                                                 &engine::CanvasGroup::SetAlpha),
                            0.0f, kFadeSeconds)
            .SetRealTime();
    }
    // Switched off without waiting for the 0.1 second fade, so the buttons take no second tap
    // while they vanish.
    SetTaps(false);
    GameManager::SetTutorialDone(true);
}

void TutorialScreen::AddOneStep() {
    // With no pages lastIndex() is -1, so this also returns when there is nothing to step through.
    if (currentStepIndex >= lastIndex()) return;
    CloseCurrent();
    ++currentStepIndex;
    UpdateCurrent();
    OpenCurrent();
}

void TutorialScreen::DecreaseOneStep() {
    if (currentStepIndex <= 0) return;
    CloseCurrent();
    --currentStepIndex;
    UpdateCurrent();
    OpenCurrent();
}

void TutorialScreen::SetCurrent(int newIndex) {
    // The page shortcuts in the header pass fixed indexes, so with two pages SetToLevelThree ends
    // here: 2 is above the last index, 1. An empty list rejects every index, 0 included.
    if (newIndex < 0 || newIndex > lastIndex()) {
        engine::LogError("TutorialScreen: no page " + std::to_string(newIndex) + " of " +
                         std::to_string(steps.size()));
        return;
    }
    currentStepIndex = newIndex;
    // The index has moved but currentStep still refers to the old page, which is the one to close.
    // Jumping to the page already shown starts a shrink that OpenCurrent cancels straight away, so
    // it stays active.
    if (currentStep) CloseCurrent();
    UpdateCurrent();
    OpenCurrent();
}

void TutorialScreen::SetInitialStep() {
    currentStepIndex = 0;
    for (const auto& step : steps) {
        if (engine::RectTransform* page = step.get()) {
            // A shrink left from an earlier run would otherwise finish later and deactivate its
            // page, even if that is the first page, shown just below.
            engine::Tween::Cancel(*page);
            page->SetLocalScale({0.0f, 0.0f});
            page->gameObject().SetActive(false);
        }
    }
    UpdateCurrent();
    if (engine::RectTransform* page = currentStep.get()) {
        page->gameObject().SetActive(true);
        // Set to full size directly: the first page comes in with the overlay's fade, not by
        // growing.
        page->SetLocalScale({1.0f, 1.0f});
    }
}

void TutorialScreen::UpdateCurrent() {
    // Callers must have put currentStepIndex within steps. The dots and buttons read that same
    // index, so they are refreshed together with the page.
    currentStep = steps[currentStepIndex];
    UpdateStepDotsColor();
    UpdateButtons();
}

// A page that is still growing when it closes shrinks from where it is. A shrunk page is
// deactivated, so it neither draws nor takes taps.
void TutorialScreen::CloseCurrent() {
    engine::RectTransform* page = currentStep.get();
    if (page == nullptr) return;
    engine::Tween::Cancel(*page);
    // The page is deactivated when the shrink ends, so the 0.2 seconds of it can be seen. The
    // callback holds a Ref because the page may be destroyed in the meantime.
    engine::Tween::Scale(*page, ScaleOf(*page), {0.0f, 0.0f}, kPageSeconds)
        .SetRealTime()
        .OnComplete([ref = page->gameObject().ref()] {
            if (engine::GameObject* object = ref.get()) object->SetActive(false);
        });
}

// Reopening a page that is still shrinking cancels the shrink, and with it the deactivation.
void TutorialScreen::OpenCurrent() {
    engine::RectTransform* page = currentStep.get();
    if (page == nullptr) return;
    engine::Tween::Cancel(*page);
    // A page closed earlier was left inactive, so it is switched on before it grows. Growth starts
    // from its present scale: 0 after a full shrink, or perhaps 0.4 when caught halfway.
    page->gameObject().SetActive(true);
    engine::Tween::Scale(*page, ScaleOf(*page), {1.0f, 1.0f}, kPageSeconds).SetRealTime();
}

void TutorialScreen::SetStepColours(engine::Color selected, engine::Color unselected) {
    selectedStepColor = selected;
    unselectedStepColor = unselected;
    UpdateStepDotsColor();
}

void TutorialScreen::UpdateStepDotsColor() {
    for (std::size_t i = 0; i < stepDots.size(); ++i) {
        if (engine::Image* dot = stepDots[i].get()) {
            const bool current = static_cast<int>(i) == currentStepIndex;
            dot->SetColor(current ? selectedStepColor : unselectedStepColor);
        }
    }
}

void TutorialScreen::UpdateButtons() {
    // With three pages, the first shows next and skip, the second adds back, and the third shows
    // done and back. A single page is first and last at once and shows done alone.
    const bool last = currentStepIndex == lastIndex();
    SetShown(doneButton, last);
    SetShown(nextButton, !last);
    SetShown(skipButton, !last);
    SetShown(backButton, currentStepIndex > 0);
}

void TutorialScreen::SetTaps(bool on) {
    if (engine::CanvasGroup* group = tutorialScreenCanvas.get()) {
        group->SetBlocksRaycasts(on);
        group->SetInteractable(on);
    }
}

}  // namespace game
