#pragma once
// A pressable widget: onClick is raised for a press and release on the button that did not become a
// drag, while the button is interactable. A button that is not interactable still takes the touch
// (it does not fall through to what is behind) but ignores it.
#include "engine/Event.h"
#include "engine/ui/Selectable.h"

namespace engine {

class Button : public Selectable {
public:
    Event<> onClick;

    void OnPointerClick(PointerEventData& e) override;
};

}  // namespace engine
