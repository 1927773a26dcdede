#pragma once

#include <deque>
#include <string>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/tween/Animator.h"
#include "engine/ui/RectTransform.h"

namespace shell {

// Short messages shown over the game one at a time, first in first out. Each stays for its
// time, then hides for kHideSeconds before the next one starts. The animator's bool "show"
// holds the toast on screen.
class Toast : public engine::Behaviour {
  public:
    static constexpr const char* kShowParameter = "show";
    static constexpr double kHideSeconds = 1.0;
    static constexpr float kBackgroundPadding = 96.0f;

    struct AToast {
        std::string msg;
        float time = 0.0f;  // seconds on screen
    };

    // The toast of the scene, set when it is created; nullptr when there is none.
    static Toast* instance() { return instance_; }

    // Logs the message and queues it on the scene's toast; without one it is only logged.
    static void ShowMessage(std::string message, float seconds);

    engine::Ref<engine::RectTransform> backgroundTransform;
    engine::Ref<engine::RectTransform> messageTransform;  // carries the message label
    engine::Ref<engine::Animator> anim;                   // taken from the same object when unset

    // Queues a message and shows it when nothing else is on screen.
    void Enqueue(std::string message, float seconds);
    void ShowOldestToast();
    void Show(const AToast& toast);
    // Sets the label's text; the next frame, once the label has its new size, the background
    // widens to the text's preferred width + kBackgroundPadding, keeping its height.
    void SetMessage(std::string message);
    void Hide();
    void CompleteHiding();
    // Activates or deactivates every direct child.
    void SetChildrenActive(bool active);

    bool isShowing() const { return isShowing_; }
    const std::deque<AToast>& queue() const { return queue_; }

  protected:
    void Awake() override;
    void OnDestroy() override;

  private:
    bool isShowing_ = false;
    std::deque<AToast> queue_;
    static inline Toast* instance_ = nullptr;
};

}  // namespace shell
