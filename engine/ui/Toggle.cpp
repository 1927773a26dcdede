/*
 * Holds an on/off value and keeps a graphic and an optional group in step with it. Every change
 * goes through Set, which stores the value, shows or hides the graphic, lets the group turn the
 * others off and raises the event last. The group calls Set on those others in turn, so their
 * handlers run before the handler of the toggle that came on.
 */
#include "engine/ui/Toggle.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/ui/Graphic.h"

namespace engine {

void Toggle::SetIsOn(bool on) {
    Set(on, /*notify=*/true);
}

void Toggle::SetIsOnWithoutNotify(bool on) {
    Set(on, /*notify=*/false);
}

void Toggle::Set(bool on, bool notify) {
    if (isOn_ == on) return;
    isOn_ = on;
    ShowGraphic();
    if (on) {
        if (ToggleGroup* g = group_.get()) g->NotifyToggleOn(this);
    }
    if (notify) onValueChanged.Raise(on);
}

void Toggle::SetGraphic(Graphic* graphic) {
    graphic_ = MakeRef(graphic);
    ShowGraphic();
}

void Toggle::ShowGraphic() {
    if (Graphic* g = graphic_.get()) g->SetEnabled(isOn_);
}

// A toggle that joins while on wins: the members already on are turned off.
void Toggle::SetGroup(ToggleGroup* group) {
    if (ToggleGroup* old = group_.get()) old->Unregister(this);
    group_ = MakeRef(group);
    if (group == nullptr) return;
    group->Register(this);
    if (isOn_) group->NotifyToggleOn(this);
}

void Toggle::OnPointerClick(const PointerEventData&) {
    if (!isActiveAndEnabled() || !IsInteractable()) return;
    ToggleGroup* g = group_.get();
    if (isOn_ && g != nullptr && !g->allowSwitchOff()) return;  // the group keeps one on
    SetIsOn(!isOn_);
}

void Toggle::OnDestroy() {
    if (ToggleGroup* g = group_.get()) g->Unregister(this);
}

void ToggleGroup::Register(Toggle* toggle) {
    for (const auto& t : toggles_) {
        if (t.get() == toggle) return;
    }
    toggles_.push_back(MakeRef(toggle));
}

void ToggleGroup::Unregister(Toggle* toggle) {
    std::erase_if(toggles_, [toggle](const Ref<Toggle>& t) { return !t || t.get() == toggle; });
}

// The others are turned off with notification even when this toggle came on through
// SetIsOnWithoutNotify. Set(false) never calls back into the group, so the round ends here.
void ToggleGroup::NotifyToggleOn(Toggle* toggle) {
    const std::vector<Ref<Toggle>> toggles = toggles_;  // handlers may regroup
    for (const auto& ref : toggles) {
        Toggle* other = ref.get();
        if (other != nullptr && other != toggle && other->isOn()) other->Set(false, true);
    }
}

bool ToggleGroup::AnyTogglesOn() const {
    return ActiveToggle() != nullptr;
}

Toggle* ToggleGroup::ActiveToggle() const {
    for (const auto& ref : toggles_) {
        if (Toggle* t = ref.get(); t != nullptr && t->isOn()) return t;
    }
    return nullptr;
}

// Works even when allowSwitchOff is false, as that is checked only for taps.
void ToggleGroup::SetAllTogglesOff() {
    const std::vector<Ref<Toggle>> toggles = toggles_;
    for (const auto& ref : toggles) {
        if (Toggle* t = ref.get()) t->Set(false, true);
    }
}

}  // namespace engine
