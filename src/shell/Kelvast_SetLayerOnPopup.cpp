/*
 * Listens to the popup's close event while enabled; clearing on disable keeps a later enable from
 * subscribing twice.
 */
#include "shell/Kelvast_SetLayerOnPopup.h"

#include "popups/Popup.h"
#include "shell/GameManager.h"

namespace Kelvast {

void Kelvast_SetLayerOnPopup::OnEnable() {
    if (Orvanta::Popup* p = popup.Get()) subs_.Add(p->OnClose, [this] { PopupClosed(); });
}

void Kelvast_SetLayerOnPopup::OnDisable() { subs_.Clear(); }

void Kelvast_SetLayerOnPopup::PopupClosed() {
    GameManager* gm = GameManager::Instance();
    if (!gm) return;
    // Setting also moves the previous layer: closing Shop over MainMenu leaves Shop as previous.
    gm->SetActiveLayer(onCloseLayer == Kelvast_Layer::NONE ? gm->PreviousLayer() : onCloseLayer);
}

}  // namespace Kelvast
