#pragma once
// The popups and the fade overlay every screen of the game shares, on screen-space canvases above the
// world: the popup manager with its background, the settings popup, the coin shop, the two stores (a
// notice until the stores exist), the exit popup and the black fades. Fills in the GameManager's fields.
#include "engine/World.h"

namespace Kelvast {
class GameManager;
}

struct ShellPopups {
    engine::Ref<engine::GameObject> coinShop;
    engine::Ref<engine::GameObject> settings;
    engine::Ref<engine::GameObject> exit;
};

ShellPopups BuildShellPopups(engine::World& world, Kelvast::GameManager& manager);

