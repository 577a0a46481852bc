#pragma once
// The two cosmetics stores as popups of the game scene, in canvas pixels (a child's position is measured
// from its parent's centre): the title, the balance with a way to the coin shop, the items in a scroll
// view (avatars three to a row, ship skins one to a row) and a close button. Each returns the popup; the
// caller gives it to the GameManager (avatarStorePopup / shipStorePopup). Build inside the scene's build
// scope.
#include "engine/World.h"

namespace Kelvast {
class AvatarStorePopup;
class ShipStorePopup;
}  // namespace Kelvast

Kelvast::AvatarStorePopup* BuildAvatarStorePopup(engine::World& world);
Kelvast::ShipStorePopup* BuildShipStorePopup(engine::World& world);
