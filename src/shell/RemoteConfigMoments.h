#pragma once
// Tells the remote-configured popups the moments of the game scene: every finished match is a game
// played (game_finish), and arriving on the menu from a match, a result window, the placement screen
// or the opponent search is a return to the menu (back_to_menu). Closing a popup layer (settings, shop,
// stores) back onto the menu is not.
#include "data/Kelvast_Layer.h"
#include "engine/Component.h"
#include "engine/Event.h"

namespace Kelvast {

class RemoteConfigMoments : public engine::Component {
public:
    static bool IsReturnToMenu(Kelvast_Layer from, Kelvast_Layer to);

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    engine::Subscriptions subs_;
    Kelvast_Layer last_ = Kelvast_Layer::NONE;
};

}  // namespace Kelvast
