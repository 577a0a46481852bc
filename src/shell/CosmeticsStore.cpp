/*
 * Runs the avatar and ship skin stores: a grid of buttons for each catalogue, buying and
 * selecting, scrolling to the selected item and the picture of the current avatar. A press goes
 * from the button to its store, which checks ownership and balance, writes the choice through
 * GameManager or DataAccess and then tells the old and new buttons how to look. Buttons are found
 * by catalogue index, so each list must stay in catalogue order.
 */
#include "shell/CosmeticsStore.h"

#include <algorithm>
#include <string>

#include "data/DataAccess.h"
#include "data/KelvastEvents.h"
#include "data/MatchServices.h"
#include "data/Screens.h"
#include "data/SoundClips.h"
#include "engine/Format.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Prefs.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/LayoutSystem.h"
#include "engine/ui/ParticleEmitter.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Text.h"
#include "shell/GameManager.h"

namespace Kelvast {

using engine::GameObject;

namespace {

// Takes a pointer to member, so the clip's name is read from the scene's SoundClips at the moment
// of playing. A scene without them stays silent.
void PlayClip(std::string SoundClips::*clip) {
    if (SoundClips* clips = SoundClips::Scene()) MatchServices::PlaySound(clips->*clip, 1.f);
}

// A factor of 1 greys the picture out for an item not owned, and 0 shows it in full colour.
void SetEffect(const engine::Ref<engine::GreyEffect>& effect, bool owned) {
    if (engine::GreyEffect* e = effect.Get()) e->effectFactor = owned ? 0.f : 1.f;
}

void Show(const engine::Ref<GameObject>& g, bool on) {
    if (GameObject* o = g.Get()) o->SetActive(on);
}

// A missing object counts as not shown, so a button without its lock or price object reports
// itself unlocked.
bool Shown(const engine::Ref<GameObject>& g) { return g && g->activeSelf(); }

// What the balance cannot pay opens the coin shop above the store, as the coin-shop button does: as the
// active layer, so that closing the shop makes the store's layer active again.
void OpenCoinShop() {
    // Asking for the layer again while the shop is already active does nothing.
    if (Screens::ActiveLayer() != Kelvast_Layer::Shop) Screens::ChangeLayer(Kelvast_Layer::Shop);
}

// The selection raises GameManager's events when there is a controller; the stored choice changes
// either way.
void SelectAvatar(int index) {
    if (GameManager* gm = GameManager::Instance())
        gm->SetAvatarIndex(index);
    else
        DataAccess::SetCurrentAvatar(index);
}

void SelectShip(int index) {
    if (GameManager* gm = GameManager::Instance())
        gm->SetShipIndex(index);
    else
        DataAccess::SetCurrentShip(index);
}

// Gives null for an index outside the list, negative ones included. The list can be shorter than
// the catalogue when building stopped early, so callers must test the result.
template <class Button>
Button* At(const std::vector<engine::Ref<Button>>& list, int index) {
    if (index < 0 || index >= static_cast<int>(list.size())) return nullptr;
    return list[static_cast<size_t>(index)].Get();
}

// Builds one button per catalogue item under the content, in catalogue order.
template <class Button, class Store>
void BuildButtons(Store* store, GameObject* content, const engine::Template& prefab, size_t count, const char* prefix,
                  std::vector<engine::Ref<Button>>& list) {
    list.clear();
    if (!content || !prefab) {
        engine::Log::Error(std::string("[") + prefix + "Store.LoadData] no content or button template");
        return;
    }
    // Whatever stood under the content before goes first, so its children match the list one to
    // one.
    content->DestroyChildren();
    for (size_t i = 0; i < count; ++i) {
        GameObject* g = store->world().Instantiate(prefab, content);
        Button* button = g ? g->template GetComponentInChildren<Button>(true) : nullptr;
        if (!button) {
            engine::Log::Error(std::string("[") + prefix + "Store.LoadData] the button template makes no button");
            // Stops here instead of skipping the item: a gap would shift the later buttons away
            // from their catalogue index.
            return;
        }
        // With the prefix "Avatar_" three items become Avatar_0, Avatar_1 and Avatar_2.
        g->SetName(prefix + std::to_string(i));
        button->initializeButton(static_cast<int>(i), store);
        list.emplace_back(button);
    }
}

}  // namespace

// ---------------------------------------------------------------------------------------------------
// Buttons

void BaseStoreButton::Awake() {
    // An assigned button is kept; otherwise the one on the same object is used.
    if (!button) button = GetComponent<engine::Button>();
    // The listener lives as long as the button's event; it answers only while this component does.
    if (engine::Button* b = button.Get())
        b->onClick.Subscribe([self = engine::Ref<BaseStoreButton>(this)] {
            if (BaseStoreButton* s = self.Get()) s->PressButton();
        });
}

void BaseStoreButton::OnEnable() {
    // The handler holds a bare this, so the subscription must not outlive the enabled time;
    // OnDisable drops it.
    coins_ = engine::Subscription(DataAccess::OnCoinAmountChange, [this](int coins) { SetPayable(coins); });
    SetPayable(DataAccess::CurrentCoins());  // the balance may have changed while the store was closed
}

void BaseStoreButton::OnDisable() { coins_.Reset(); }

void BaseStoreButton::SetPayable(int coinAvailables) {
    // A balance equal to the price counts as payable, the same limit the stores use when they
    // refuse a purchase.
    if (engine::Text* t = PriceLabel())
        t->SetColor(coinAvailables >= Price() ? _AvailablePriceTextColor : _UnavailablePriceTextColor);
}

void BaseStoreButton::ShowBuyParticles(GameObject* particles) {
    if (!particles) return;
    particles->SetActive(true);
    for (engine::ParticleEmitter* e : particles->GetComponentsInChildren<engine::ParticleEmitter>()) {
        // Emptied before playing, so a burst still on screen starts afresh.
        e->Clear();
        e->Play();
    }
}

// The button keeps no flags of its own: both answers are read back from which marker objects are
// active.
bool AvatarButton::IsSelected() const { return Shown(SelectedObjects); }
bool AvatarButton::IsUnlocked() const { return !Shown(NotAquieredObjects); }

// An index outside the catalogue costs 0 here, but the store's own range check rejects it before
// anything is bought.
int AvatarButton::Price() const {
    const AvatarInfo* info = DataAccess::AvatarItemAt(avatarIndex);
    return info ? info->Price : 0;
}

void AvatarButton::initializeButton(int index, AvatarStorePopup* store) {
    // Set before SetPayable at the end, which asks Price() and so looks the item up by this index.
    avatarIndex = index;
    avatarStore = store;
    const AvatarInfo* info = DataAccess::AvatarItemAt(index);
    if (engine::Image* img = avatarImage.Get(); img && info) img->SetSprite(info->Sprite);
    const bool owned = DataAccess::IsAvataUnlocked(index);
    SetEffect(avatarEffect, owned);
    if (engine::Text* t = priceText.Get()) t->SetText(std::to_string(info ? info->Price : 0));
    Show(NotAquieredObjects, !owned);
    Show(SelectedObjects, index == DataAccess::GetCurrentAvatarID());
    SetPayable(DataAccess::CurrentCoins());
}

// Clears the lock and the grey even when deselecting, so it may be called only for an owned
// avatar. The store calls it for the current one and for one found unlocked.
void AvatarButton::SetSelected(bool selected) {
    SetEffect(avatarEffect, true);
    Show(NotAquieredObjects, false);
    Show(SelectedObjects, selected);
}

// Changes the look only; the store records the ownership and the choice.
void AvatarButton::UnlockAndSelect() {
    SetEffect(avatarEffect, true);
    Show(NotAquieredObjects, false);
    Show(SelectedObjects, true);
    ShowBuyParticles(_BuyParticles.Get());
}

void AvatarButton::PressButton() {
    // The store is held by reference, so a press after it is gone does nothing.
    if (AvatarStorePopup* store = avatarStore.Get()) store->PressAvatar(avatarIndex);
}

bool ShipButton::IsSelected() const { return Shown(SelectedObjects); }
bool ShipButton::IsUnlocked() const { return !Shown(priceObject); }

int ShipButton::Price() const {
    const ShipInfo* info = DataAccess::ShipItemAt(shipIndex);
    return info ? info->Price : 0;
}

// Fills in everything the button shows from the catalogue and the saved state. The index comes
// first because Price() depends on it; an unknown index keeps the template's picture and shows the
// price 0.
void ShipButton::initializeButton(int index, ShipStorePopup* store) {
    shipIndex = index;
    shipStore = store;
    const ShipInfo* info = DataAccess::ShipItemAt(index);
    if (engine::Image* img = shipImage.Get(); img && info) img->SetSprite(info->Sprite);
    if (engine::Text* t = priceText.Get()) t->SetText(std::to_string(info ? info->Price : 0));
    Show(SelectedObjects, index == DataAccess::GetCurrentShipID());
    const bool owned = DataAccess::IsShipUnlocked(index);
    Show(priceObject, !owned);
    SetEffect(shipEffect, owned);
    if (engine::Image* bg = backgroundImage.Get()) bg->SetColor(owned ? ownedBGColor : notOwnedBGColor);
    SetPayable(DataAccess::CurrentCoins());
}

// Touches the selection marker alone, unlike the avatar's version: price, grey effect and
// background change only in UnlockAndSelect.
void ShipButton::SetSelected(bool selected) { Show(SelectedObjects, selected); }

void ShipButton::UnlockAndSelect() {
    Show(priceObject, false);
    SetEffect(shipEffect, true);
    if (engine::Image* bg = backgroundImage.Get()) bg->SetColor(ownedBGColor);
    Show(SelectedObjects, true);
    // The particles belong to a purchase; choosing an owned ship goes through SetSelected and
    // plays none.
    ShowBuyParticles(_BuyParticles.Get());
}

void ShipButton::PressButton() {
    if (ShipStorePopup* store = shipStore.Get()) store->PressShip(shipIndex);
}

// ---------------------------------------------------------------------------------------------------
// Stores

void AvatarStorePopup::Start() { LoadData(); }

// Builds the buttons on the first call. Later calls only move the content back to vertical
// position 0 and leave its horizontal one alone.
void AvatarStorePopup::LoadData() {
    if (isDataLoaded) {
        if (GameObject* c = avatarContainer.Get()) c->transform().SetAnchoredPosition({c->transform().anchoredPosition().x, 0});
        return;
    }
    BuildButtons(this, avatarContainer.Get(), avatarButtonPrefab, DataAccess::AvatarItemsInfos().size(), "Avatar_",
                 avatarButtonlist);
    isDataLoaded = true;
}

AvatarButton* AvatarStorePopup::ButtonAt(int index) const { return At(avatarButtonlist, index); }

// Three outcomes: an avatar not owned is bought, or the coin shop opens when the balance is short;
// an owned one is selected; the current one is left as it is. With 500 coins a price of 200 leaves
// 300, a price of 500 leaves 0, and a price of 501 opens the shop with nothing changed.
void AvatarStorePopup::PressAvatar(int avatarIndex) {
    const auto& items = DataAccess::AvatarItemsInfos();
    if (avatarIndex < 0 || avatarIndex >= static_cast<int>(items.size())) {
        engine::Log::Warning("[AvatarStorePopup.PressAvatar] WARNING: no avatar " + std::to_string(avatarIndex));
        return;
    }
    if (!DataAccess::IsAvataUnlocked(avatarIndex)) {
        const int balance = DataAccess::CurrentCoins();
        const int price = items[static_cast<size_t>(avatarIndex)].Price;
        if (balance < price) {
            OpenCoinShop();
            return;
        }
        KelvastEvents::AvatarPurchased(std::to_string(avatarIndex));
        // The debit and the ownership commit together: a crash between them neither loses the coins nor
        // leaves the item unpaid.
        engine::Prefs::Group purchase;
        // The group above must stay in scope until the end of this block, so that the debit and
        // the writes in UnlockAndSelectAvatar both fall inside it.
        DataAccess::SetCurrentCoins(balance - price);
        UnlockAndSelectAvatar(avatarIndex);
    } else if (avatarIndex != DataAccess::GetCurrentAvatarID()) {
        PlayClip(&SoundClips::selectAvatarClip);
        // The old button has to be deselected before SelectAvatar, because afterwards
        // GetCurrentAvatarID already names the new one.
        if (AvatarButton* current = ButtonAt(DataAccess::GetCurrentAvatarID())) current->SetSelected(false);
        SelectAvatar(avatarIndex);
        if (AvatarButton* b = ButtonAt(avatarIndex)) b->SetSelected(true);
    }
}

// Expects the price to be paid and the index checked by PressAvatar. It clears the old selection
// first, for as soon as SelectAvatar has run the previous index can no longer be asked for.
void AvatarStorePopup::UnlockAndSelectAvatar(int avatarIndex) {
    PlayClip(&SoundClips::spendCoinsClip);
    if (AvatarButton* current = ButtonAt(DataAccess::GetCurrentAvatarID())) current->SetSelected(false);
    SelectAvatar(avatarIndex);
    if (AvatarButton* b = ButtonAt(avatarIndex)) b->UnlockAndSelect();
    DataAccess::SetAvatarUnlocked(avatarIndex, true);
    DataAccess::SetCurrentAvatar(avatarIndex);  // flushes the ownership with it
}

void AvatarStorePopup::PressStoreButton() { OpenCoinShop(); }

void ShipStorePopup::Start() { LoadData(); }

// Works as the avatar store's LoadData does, with the ship catalogue and its own list.
void ShipStorePopup::LoadData() {
    if (isDataLoaded) {
        if (GameObject* c = shipContainer.Get()) c->transform().SetAnchoredPosition({c->transform().anchoredPosition().x, 0});
        return;
    }
    BuildButtons(this, shipContainer.Get(), shipButtonPrefab, DataAccess::ShipItemsInfos().size(), "Ship_", shipButtonlist);
    isDataLoaded = true;
}

ShipButton* ShipStorePopup::ButtonAt(int index) const { return At(shipButtonlist, index); }

// Follows the same three outcomes as PressAvatar: buy or open the coin shop, select, or do nothing
// for the current ship.
void ShipStorePopup::PressShip(int shipIndex) {
    const auto& items = DataAccess::ShipItemsInfos();
    if (shipIndex < 0 || shipIndex >= static_cast<int>(items.size())) {
        engine::Log::Warning("[ShipStorePopup.PressShip] WARNING: no ship skin " + std::to_string(shipIndex));
        return;
    }
    if (!DataAccess::IsShipUnlocked(shipIndex)) {
        const int balance = DataAccess::CurrentCoins();
        const int price = items[static_cast<size_t>(shipIndex)].Price;
        if (balance < price) {
            OpenCoinShop();
            return;
        }
        KelvastEvents::ShipPurchased(std::to_string(shipIndex));
        // The debit and the ownership commit together: a crash between them neither loses the coins nor
        // leaves the item unpaid.
        engine::Prefs::Group purchase;
        // UnlockAndSelectShip has to stay inside this block, while the group above is alive, or
        // the debit could be stored without the ship.
        DataAccess::SetCurrentCoins(balance - price);
        UnlockAndSelectShip(shipIndex);
    } else if (shipIndex != DataAccess::GetCurrentShipID()) {
        // Ships share the avatars' selection sound.
        PlayClip(&SoundClips::selectAvatarClip);
        if (ShipButton* current = ButtonAt(DataAccess::GetCurrentShipID())) current->SetSelected(false);
        SelectShip(shipIndex);
        if (ShipButton* b = ButtonAt(shipIndex)) b->SetSelected(true);
        DataAccess::SetCurrentShip(shipIndex);
    }
}

// Called by PressShip after the debit. The old ship's marker is cleared before SelectShip replaces
// the current index, since that index is the only way to its button.
void ShipStorePopup::UnlockAndSelectShip(int shipIndex) {
    PlayClip(&SoundClips::spendCoinsClip);
    if (ShipButton* current = ButtonAt(DataAccess::GetCurrentShipID())) current->SetSelected(false);
    SelectShip(shipIndex);
    DataAccess::SetShipUnlocked(shipIndex, true);
    if (ShipButton* b = ButtonAt(shipIndex)) b->UnlockAndSelect();
    // The coins were flushed with the debit: the ownership is flushed too, or a crash now would lose a
    // ship that was paid for.
    DataAccess::SetCurrentShip(shipIndex);
}

void ShipStorePopup::PressStoreButton() { OpenCoinShop(); }

// ---------------------------------------------------------------------------------------------------
// Scrolling to the selection

float StoreScrollResetOnEnable::TargetFor(float buttonY, float containerHeight) {
    // A content without height has no position to divide by, so the view goes to the top, which is
    // 1.
    if (containerHeight <= 0) return 1.f;
    // Button positions run downwards from 0 to negative values. In a container 2000 high, a button
    // at 0 gives 1, one at -500 gives 0.75 and one at -2000 gives 0; anything beyond is held
    // within 0 to 1.
    return std::clamp((buttonY + containerHeight) / containerHeight, 0.f, 1.f);
}

void StoreScrollResetOnEnable::OnEnable() { StartRoutine(ScrollToSelection()); }

// Runs each time the component is enabled and scrolls to the first button that says it is
// selected. It ends early without a scroll view or a content to search.
engine::Routine StoreScrollResetOnEnable::ScrollToSelection() {
    co_await engine::NextFrame();
    // The layout places what was shown at its next pass; make sure that pass has run (a store opened
    // between frames would otherwise read the buttons where they were before).
    engine::LayoutSystem::Update(world());
    // The assigned references win; without them the scroll view on this object and its own content
    // are used.
    engine::ScrollView* view = scrollRect ? scrollRect.Get() : GetComponent<engine::ScrollView>();
    if (!view) co_return;
    GameObject* content = buttonsContainer ? buttonsContainer.Get() : view->content.Get();
    if (!content) co_return;
    // Collected anew on each run, as the store may have built its buttons since the last one.
    baseStoreButtons.clear();
    for (BaseStoreButton* b : content->GetComponentsInChildren<BaseStoreButton>()) baseStoreButtons.emplace_back(b);
    BaseStoreButton* selected = nullptr;
    for (auto& b : baseStoreButtons)
        if (b && b->IsSelected()) {
            selected = b.Get();
            break;
        }
    // With nothing selected the view scrolls to the top.
    float target = 1.f;
    if (selected) {
        const float y = selected->transform().anchoredPosition().y;
        const float h = content->transform().rect().height;
        target = TargetFor(y, h);
        engine::Log::Info(engine::Format("buttonY={0},containerHeight={1},normalizedVerticalPosition={2}", y, h, target));
    }
    // A scroll still running from an earlier enabling is ended first, or two tweens would set the
    // position against each other.
    scroll_.Kill();
    scroll_ = engine::Tween::To(
        view, [view] { return view->verticalNormalizedPosition(); },
        [view](float v) { view->SetVerticalNormalizedPosition(v); }, target, scrollAnimDuration);
}

// ---------------------------------------------------------------------------------------------------
// The current avatar's picture

void PlayerAvatarImage::Awake() {
    if (!image) image = GetComponent<engine::Image>();
}

void PlayerAvatarImage::OnEnable() {
    if (GameManager* gm = GameManager::Instance()) {
        // Remembers which controller was subscribed to, so that OnDisable takes the handler off
        // that same one.
        manager_ = gm;
        selected_ = gm->OnAvatarSelected.Subscribe([this](int avatar) { Show(avatar); });
    }
    // Drawn at once as well, since a choice made while the picture was disabled raised no event
    // here.
    Show(DataAccess::PlayerInfo().AvatarID);
}

// Picks up an avatar stored between OnEnable and Start.
void PlayerAvatarImage::Start() { Show(DataAccess::PlayerInfo().AvatarID); }

void PlayerAvatarImage::OnDisable() {
    // The event lives on the controller, which a scene change may take away first.
    if (GameManager* gm = manager_.Get()) gm->OnAvatarSelected.Unsubscribe(selected_);
    manager_.Reset();
}

void PlayerAvatarImage::Show(int avatarIndex) {
    const AvatarInfo* info = DataAccess::AvatarItemAt(avatarIndex);
    // An index the catalogue does not know leaves the previous picture in place.
    if (engine::Image* img = image.Get(); img && info) img->SetSprite(info->Sprite);
}

}  // namespace Kelvast
