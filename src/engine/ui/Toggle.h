#pragma once
// An on/off switch: a click flips it (while interactable) and onValueChanged reports the new state.
// Its graphic (a check mark) is drawn only while it is on. Toggles in a group are exclusive: turning
// one on turns the others off, and unless the group allows switching off, clicking the one that is on
// keeps it on.
#include <vector>

#include "engine/Event.h"
#include "engine/Object.h"
#include "engine/ui/Selectable.h"

namespace engine {

class Graphic;
class ToggleGroup;

class Toggle : public Selectable {
public:
    bool isOn() const { return isOn_; }
    void SetIsOn(bool on);               // raises onValueChanged when the state changes
    void SetIsOnWithoutNotify(bool on);  // the same change, silently (restoring a saved setting)

    Event<bool> onValueChanged;
    // Shown while on; its object stays active.
    Ref<Graphic> graphic;

    ToggleGroup* group() const;
    void SetGroup(ToggleGroup* group);

    void OnPointerClick(PointerEventData& e) override;

protected:
    void OnEnable() override;
    void Start() override;
    void OnDestroy() override;

private:
    friend class ToggleGroup;
    void Set(bool on, bool notify);
    void ShowGraphic();
    bool isOn_ = false;
    Ref<ToggleGroup> group_;
};

class ToggleGroup : public Component {
public:
    bool allowSwitchOff = false;

    bool AnyTogglesOn() const;
    std::vector<Toggle*> ActiveToggles() const;  // those that are on
    void SetAllTogglesOff(bool notify = true);

private:
    friend class Toggle;
    void Register(Toggle* t);
    void Unregister(Toggle* t);
    void NotifyToggleOn(Toggle* t, bool notify);
    std::vector<Ref<Toggle>> toggles_;
};

}  // namespace engine
