#pragma once
// The main menu of the game scene: the player's name (editable), avatar and ship skin, and the ways on:
// play (through the pretend opponent search), quick play (straight to the placement screen), the two
// stores (tap the avatar or the ship), the settings and the coin shop.
//
// While enabled it follows the avatar and ship selections, shows _ShopButton exactly while the menu is
// the active layer, and plays the menu music.
#include <string>

#include "engine/Event.h"
#include "engine/Object.h"

#include "engine/Component.h"

namespace engine {
class Image;
class InputField;
}  // namespace engine

namespace Kelvast {

class MainMenu : public engine::Component {
public:
    engine::Ref<engine::Image> _ShipImage;
    engine::Ref<engine::Image> _AvatarImage;
    engine::Ref<engine::InputField> _PlayerName;
    engine::Ref<engine::GameObject> _ShopButton;

    void PressAvatarImage();
    void PressShipImage();
    void PressSettings();
    void PressPlay();
    void PressStore();
    void PressQuickPlay();

    // Bound to the end of editing of the name field: an empty name changes nothing.
    void ChangePlayerName(const std::string& playerName);
    void SetPlayerNameText(const std::string& name);
    void SetShipSkin(int shipIndex);
    void SetAvatar(int avatarIndex);

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Start() override;

private:
    engine::Subscriptions subs_;
};

}  // namespace Kelvast
