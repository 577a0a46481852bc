#pragma once
// The popups and the fade overlay every screen of the game shares, on screen-space canvases above the
// world: the popup manager with its background, the settings popup, the coin shop, the two stores (a
// notice until the stores exist), the exit popup, the popups of the remote rules (rating, tips) with
// their managers and the black fades. Fills in the GameManager's fields.
#include "engine/World.h"

namespace Kelvast {
class GameManager;
}

struct ShellPopups {
    engine::Ref<engine::GameObject> coinShop;
    engine::Ref<engine::GameObject> settings;
    engine::Ref<engine::GameObject> exit;
    engine::Ref<engine::GameObject> rate;  // the rating popup of the remote rules
    engine::Ref<engine::GameObject> tips;  // a tip that the remote rules may open
};

ShellPopups BuildShellPopups(engine::World& world, Kelvast::GameManager& manager);

