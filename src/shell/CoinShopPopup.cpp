/*
 * Makes the watch-ad button, where there is one, unresponsive when the popup is created.
 */
#include "shell/CoinShopPopup.h"

#include "engine/ui/Button.h"

namespace Kelvast {

void CoinShopPopup::Awake() {
    if (engine::Button* b = watchAdButton.Get()) b->SetInteractable(false);
}

}  // namespace Kelvast
