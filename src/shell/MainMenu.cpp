/*
 * Shows the stored player profile on the menu and turns button presses into requests to
 * GameManager. While enabled, selection events repaint the ship and avatar pictures; disabling
 * drops those subscriptions. An edited name is saved through DataAccess and then written back to
 * the field.
 */
#include "shell/MainMenu.h"

#include "audio/AudioClips.h"
#include "audio/AudioManager.h"
#include "data/DataAccess.h"
#include "engine/GameObject.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "shell/GameManager.h"
#include "data/KelvastEvents.h"

namespace Kelvast {

void MainMenu::Awake() {
    // Kept outside subs_, so disabling the menu does not drop it and enabling does not add it
    // again.
    if (engine::InputField* field = _PlayerName.Get())
        field->onEndEdit.Subscribe([this](const std::string& text) { ChangePlayerName(text); });
}

void MainMenu::OnEnable() {
    // ChangeLayer raises OnLayerChanged before it switches objects on, so a menu being enabled has
    // missed that event and shows the button itself.
    if (engine::GameObject* shop = _ShopButton.Get()) shop->SetActive(true);
    subs_.Add(GameManager::OnShipSelected, [this](int ship) { SetShipSkin(ship); });
    subs_.Add(GameManager::OnLayerChanged, [this](Kelvast_Layer layer) {
        if (engine::GameObject* shop = _ShopButton.Get()) shop->SetActive(layer == Kelvast_Layer::MainMenu);
    });
    // The avatar event belongs to the instance, unlike the two static events above, and the music
    // clip's name comes from it too.
    if (GameManager* gm = GameManager::Instance()) {
        subs_.Add(gm->OnAvatarSelected, [this](int avatar) { SetAvatar(avatar); });
        if (Orvanta::AudioManager* audio = Orvanta::AudioManager::Instance())
            audio->PlayMusic(Orvanta::AudioClips::LoadMusic(gm->menuMusicClip), 1.f, 0.3f);
    }
    // The selections may have changed while the menu was away (the stores are popups over it, but a
    // skin can also change elsewhere).
    SetAvatar(DataAccess::GetCurrentAvatarID());
    SetShipSkin(DataAccess::GetCurrentShipID());
}

void MainMenu::OnDisable() { subs_.Clear(); }

void MainMenu::Start() {
    SetPlayerNameText(DataAccess::PlayerInfo().Name);
    SetShipSkin(DataAccess::GetCurrentShipID());
}

void MainMenu::PressAvatarImage() {
    if (GameManager* gm = GameManager::Instance()) gm->ChangeLayer(Kelvast_Layer::AvatarStore);
}
void MainMenu::PressShipImage() {
    if (GameManager* gm = GameManager::Instance()) gm->ChangeLayer(Kelvast_Layer::ShipStore);
}
void MainMenu::PressSettings() {
    if (GameManager* gm = GameManager::Instance()) gm->ChangeLayer(Kelvast_Layer::Settings);
}
void MainMenu::PressPlay() {
    GameManager* gm = GameManager::Instance();
    if (!gm) return;
    KelvastEvents::StartGame(StartGameSource::menu);
    gm->FadeToChangeLayer(Kelvast_Layer::FindingMatch);
}
void MainMenu::PressStore() {
    GameManager* gm = GameManager::Instance();
    if (!gm) return;
    // Raises OnLayerChanged, which hides the shop button before the popup opens.
    gm->SetActiveLayer(Kelvast_Layer::Shop);
    gm->OpenShop();
}
void MainMenu::PressQuickPlay() {
    if (GameManager* gm = GameManager::Instance()) gm->PressButtonJustPlay();
}

void MainMenu::ChangePlayerName(const std::string& playerName) {
    if (playerName.empty()) {
        SetPlayerNameText(DataAccess::PlayerInfo().Name);  // the field shows the name that stays
        return;
    }
    // Works on the whole stored record, so saving a new name keeps the other fields.
    UserInfo info = DataAccess::PlayerInfo();
    info.Name = playerName;
    DataAccess::SavePlayerInfo(info);
    SetPlayerNameText(info.Name);
}

void MainMenu::SetPlayerNameText(const std::string& name) {
    // Without notifying, so writing the name back is not taken for another edit.
    if (engine::InputField* field = _PlayerName.Get()) field->SetTextWithoutNotify(name);
}

// An index with no item leaves the current picture in place; SetAvatar does the same.
void MainMenu::SetShipSkin(int shipIndex) {
    engine::Image* image = _ShipImage.Get();
    const ShipInfo* ship = DataAccess::ShipItemAt(shipIndex);
    if (image && ship) image->SetSprite(ship->Sprite);
}

void MainMenu::SetAvatar(int avatarIndex) {
    engine::Image* image = _AvatarImage.Get();
    const AvatarInfo* avatar = DataAccess::AvatarItemAt(avatarIndex);
    if (image && avatar) image->SetSprite(avatar->Sprite);
}

}  // namespace Kelvast
