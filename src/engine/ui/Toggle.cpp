/*
 * Keeps a toggle's state, its graphic and its group in step, with Set as the single path for a
 * change. Set stores the state first, then has the group turn the others off through their own
 * Set, and raises the event last. With A on, clicking B in the same group thus reports A off
 * before B on. Turning off does not call the group, which ends the recursion.
 */
#include "engine/ui/Toggle.h"

#include <algorithm>

#include "engine/ui/Graphic.h"

namespace engine {

void Toggle::SetIsOn(bool on) { Set(on, true); }
void Toggle::SetIsOnWithoutNotify(bool on) { Set(on, false); }

void Toggle::Set(bool on, bool notify) {
    if (isOn_ == on) return;
    isOn_ = on;
    ShowGraphic();
    if (on)
        if (ToggleGroup* g = group_.Get()) g->NotifyToggleOn(this, notify);
    if (notify) onValueChanged.Invoke(on);
}

void Toggle::ShowGraphic() {
    if (Graphic* g = graphic.Get()) g->SetEnabled(isOn_);
}

ToggleGroup* Toggle::group() const { return group_.Get(); }

void Toggle::SetGroup(ToggleGroup* group) {
    if (ToggleGroup* old = group_.Get()) old->Unregister(this);
    group_ = group;
    if (group) {
        group->Register(this);
        // A toggle that joins while on wins over one already on in the group, and the loser raises
        // its event.
        if (isOn_) group->NotifyToggleOn(this, true);
    }
}

void Toggle::OnPointerClick(PointerEventData&) {
    if (!IsInteractable()) return;
    ToggleGroup* g = group_.Get();
    // This holds for clicks alone: SetIsOn(false) and SetAllTogglesOff can still leave the group
    // with none on.
    if (isOn_ && g && !g->allowSwitchOff) return;
    SetIsOn(!isOn_);
}

void Toggle::OnEnable() {
    Selectable::OnEnable();
    ShowGraphic();
}

// Also here, for a graphic assigned after the toggle was enabled.
void Toggle::Start() { ShowGraphic(); }

void Toggle::OnDestroy() {
    if (ToggleGroup* g = group_.Get()) g->Unregister(this);
}

void ToggleGroup::Register(Toggle* t) {
    if (std::find(toggles_.begin(), toggles_.end(), Ref<Toggle>(t)) == toggles_.end()) toggles_.push_back(t);
}

void ToggleGroup::Unregister(Toggle* t) {
    // Also drops references whose toggle is gone.
    std::erase_if(toggles_, [t](const Ref<Toggle>& r) { return !r || r.Get() == t; });
}

void ToggleGroup::NotifyToggleOn(Toggle* on, bool notify) {
    // Copied: a listener may change the group.
    std::vector<Ref<Toggle>> toggles = toggles_;
    for (auto& r : toggles)
        if (Toggle* t = r.Get(); t && t != on && t->isOn()) t->Set(false, notify);
}

bool ToggleGroup::AnyTogglesOn() const {
    return std::any_of(toggles_.begin(), toggles_.end(), [](const Ref<Toggle>& r) { return r && r->isOn(); });
}

std::vector<Toggle*> ToggleGroup::ActiveToggles() const {
    std::vector<Toggle*> out;
    for (auto& r : toggles_)
        if (Toggle* t = r.Get(); t && t->isOn()) out.push_back(t);
    return out;
}

void ToggleGroup::SetAllTogglesOff(bool notify) {
    // Works on a copy because each Set may run a listener that registers or unregisters toggles.
    std::vector<Ref<Toggle>> toggles = toggles_;
    for (auto& r : toggles)
        if (Toggle* t = r.Get()) t->Set(false, notify);
}

}  // namespace engine
