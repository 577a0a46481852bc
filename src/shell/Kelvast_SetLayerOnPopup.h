#pragma once
// Placed on a popup: when the popup closes, the active layer goes back to onCloseLayer, or to the
// previous layer when that is NONE. Only the active-layer value (and OnLayerChanged) changes; no
// objects are switched, since the layer under a popup is still on screen.
#include "data/Kelvast_Layer.h"
#include "engine/Component.h"
#include "engine/Event.h"
#include "engine/Object.h"

namespace Orvanta {
class Popup;
}

namespace Kelvast {

class Kelvast_SetLayerOnPopup : public engine::Component {
public:
    engine::Ref<Orvanta::Popup> popup;
    Kelvast_Layer onCloseLayer = Kelvast_Layer::NONE;

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    void PopupClosed();
    engine::Subscriptions subs_;
};

}  // namespace Kelvast
