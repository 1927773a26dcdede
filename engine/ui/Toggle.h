#pragma once

#include <vector>

#include "engine/core/Event.h"
#include "engine/ui/Button.h"

namespace engine {

class ToggleGroup;

// A switch. Its graphic (a check mark or knob) shows while it is on.
class Toggle : public Selectable, public IPointerClickHandler {
  public:
    bool isOn() const { return isOn_; }
    // Raises onValueChanged when the value changes.
    void SetIsOn(bool on);
    void SetIsOnWithoutNotify(bool on);
    Event<bool> onValueChanged;

    Graphic* graphic() const { return graphic_.get(); }
    void SetGraphic(Graphic* graphic);
    ToggleGroup* group() const { return group_.get(); }
    void SetGroup(ToggleGroup* group);

    void OnPointerClick(const PointerEventData& data) override;

  protected:
    void OnDestroy() override;

  private:
    friend class ToggleGroup;
    void Set(bool on, bool notify);
    void ShowGraphic();
    bool isOn_ = false;
    Ref<Graphic> graphic_;
    Ref<ToggleGroup> group_;
};

// Keeps at most one of its toggles on; with allowSwitchOff false a tap on the one that is on
// leaves it on.
class ToggleGroup : public Behaviour {
  public:
    bool allowSwitchOff() const { return allowSwitchOff_; }
    void SetAllowSwitchOff(bool on) { allowSwitchOff_ = on; }
    bool AnyTogglesOn() const;
    Toggle* ActiveToggle() const;
    void SetAllTogglesOff();

  private:
    friend class Toggle;
    void Register(Toggle* toggle);
    void Unregister(Toggle* toggle);
    void NotifyToggleOn(Toggle* toggle);
    std::vector<Ref<Toggle>> toggles_;
    bool allowSwitchOff_ = false;
};

}  // namespace engine
