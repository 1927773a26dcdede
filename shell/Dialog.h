#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "engine/tween/Animator.h"
#include "engine/ui/Label.h"

namespace shell {

// Which template a dialog comes from; the value indexes DialogController::baseDialogs.
enum class DialogType : std::int32_t {
    QuitGame = 0,
    Pause = 1,
    Settings = 2,
    YesNo = 3,
    Ok = 4,
    Shop = 5,
    Win = 6,
    RateGame = 7,
};
inline constexpr int kDialogTypeCount = 8;

// What showing a dialog does to the dialog already current.
enum class DialogShow : std::int32_t {
    DONT_SHOW_IF_OTHERS_SHOWING = 0,  // the new one is destroyed unseen
    REPLACE_CURRENT = 1,              // the current one is closed
    STACK = 2,                        // the current one is hidden and comes back later
    SHOW_PREVIOUS = 3,                // a stacked dialog coming back (not pushed again)
    OVER_CURRENT = 4,                 // shown on top; the current one stays visible
};

// An animated dialog. Its animator plays "show" and "hide" triggers and rests in "Idle";
// a dialog whose animator is elsewhere is activated without being marked as showing.
class Dialog : public engine::Behaviour {
  public:
    static constexpr const char* kShowTrigger = "show";
    static constexpr const char* kHideTrigger = "hide";
    static constexpr const char* kIdleState = "Idle";

    engine::Ref<engine::Animator> anim;  // taken from the same object when unset
    // The animator state whose length is the delay between Close and the destroy; empty (or
    // unknown to the animator) closes at once.
    std::string hidingAnimation;
    engine::Ref<engine::Label> title;    // may be unset
    engine::Ref<engine::Label> message;  // may be unset

    engine::Event<Dialog&> onDialogOpened;   // raised by Show
    engine::Event<Dialog&> onDialogClosed;   // raised by Close, before the object is gone
    engine::Event<> onDialogCompleteClosed;  // raised once the destroy is requested
    engine::Event<Dialog&> onButtonCloseClicked;

    DialogType dialogType = DialogType::QuitGame;
    bool enableAd = true;
    bool enableEscape = true;        // the back key closes the dialog
    engine::AnimatorStateInfo info;  // the state last read by IsIdle

    // The button click: played through `buttonSource` unless sound is switched off.
    engine::Ref<engine::AudioSource> buttonSource;
    engine::AudioClipPtr buttonClip;

    virtual void Show();
    virtual void Close();
    virtual void OnDialogCompleteClosed();

    // Deactivates the dialog and clears the showing flag; raises nothing.
    void Hide();
    bool IsIdle();
    bool IsShowing() const { return isShowing_; }
    void PlayButton();
    // Seconds between Close and the destroy: the hiding state's length, 0 without one.
    double HidingLength() const;

  protected:
    void Awake() override;
    void Start() override;
    void Update() override;

    void DoClose();

  private:
    bool isShowing_ = false;
    engine::Event<>::Token completeToken_ = 0;
};

// A confirmation with a yes and a no button; either closes the dialog after its action.
class YesNoDialog : public Dialog {
  public:
    std::function<void()> onYesClick;
    std::function<void()> onNoClick;

    virtual void OnYesClick();
    virtual void OnNoClick();
};

}  // namespace shell
