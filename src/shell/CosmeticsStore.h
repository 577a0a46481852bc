#pragma once
// The cosmetics stores: the avatar store (player pictures) and the ship store (ship skins, which also
// choose the aircraft of the player's normal attack). Each is a popup with one button per catalogue item,
// in catalogue order, showing whether the item is owned or priced (the price in the affordable or the
// unaffordable colour, following every balance change) and which item is the current one.
//
// Pressing an item:
//   not owned, balance below the price   the coin shop opens above the store; nothing is charged
//   not owned, affordable                "avatar_purchased" / "ship_purchased", the price is debited, the
//                                        item becomes owned and current; the ownership is flushed to
//                                        storage together with the selection, after the debit
//   owned, not current                   it becomes current (GameManager's OnAvatarSelected /
//                                        OnShipSelected are raised)
//   owned and current                    nothing
//
// The buttons are built once, when the popup starts (LoadData), and live as long as the popup; ownership
// and selection persist through DataAccess. Every time the store's scroll view is shown it scrolls to the
// current item (StoreScrollResetOnEnable).
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Event.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/Routine.h"
#include "engine/World.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Text.h"
#include "popups/Popup.h"

namespace engine {
class Button;
class GreyEffect;
class Image;
class ScrollView;
}  // namespace engine

namespace Kelvast {

class AvatarStorePopup;
class GameManager;
class ShipStorePopup;

// What both kinds of store button answer.
class BaseStoreButton : public engine::Component {
public:
    virtual bool IsSelected() const = 0;
    virtual bool IsUnlocked() const = 0;

    engine::Ref<engine::Button> button;  // on the same object when left empty; a press calls PressButton
    engine::Color _AvailablePriceTextColor = engine::Color::Hex(0xF6C344);
    engine::Color _UnavailablePriceTextColor = engine::Color::Hex(0xEE6C4D);

    virtual int Price() const = 0;
    virtual engine::Text* PriceLabel() const = 0;
    virtual void PressButton() = 0;
    // Price colour: affordable when coinAvailables is at least the price.
    void SetPayable(int coinAvailables);

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    static void ShowBuyParticles(engine::GameObject* particles);

private:
    engine::Subscription coins_;
};

class AvatarButton : public BaseStoreButton {
public:
    engine::Ref<engine::Image> avatarImage;
    engine::Ref<engine::GreyEffect> avatarEffect;  // on the picture: 1 while not owned, 0 once owned
    engine::Ref<engine::GameObject> NotAquieredObjects;
    engine::Ref<engine::GameObject> SelectedObjects;
    engine::Ref<engine::Text> priceText;
    int avatarIndex = 0;
    engine::Ref<AvatarStorePopup> avatarStore;
    engine::Ref<engine::GameObject> _BuyParticles;

    bool IsSelected() const override;
    bool IsUnlocked() const override;
    int Price() const override;
    engine::Text* PriceLabel() const override { return priceText.Get(); }

    void initializeButton(int index, AvatarStorePopup* store);
    void SetSelected(bool selected);
    void UnlockAndSelect();
    void PressButton() override;
};

class ShipButton : public BaseStoreButton {
public:
    engine::Ref<engine::Image> shipImage;
    engine::Ref<engine::GreyEffect> shipEffect;
    engine::Ref<engine::Image> backgroundImage;
    engine::Ref<engine::Image> tierFlag;
    engine::Ref<engine::GameObject> SelectedObjects;
    engine::Ref<engine::GameObject> priceObject;
    engine::Ref<engine::Text> priceText;
    engine::Ref<engine::GameObject> _BuyParticles;
    engine::Color ownedBGColor = engine::Color::Hex(0x1F5F8B);
    engine::Color notOwnedBGColor = engine::Color::Hex(0x0B2545);
    int shipIndex = 0;
    engine::Ref<ShipStorePopup> shipStore;

    bool IsSelected() const override;
    bool IsUnlocked() const override;
    int Price() const override;
    engine::Text* PriceLabel() const override { return priceText.Get(); }

    void initializeButton(int index, ShipStorePopup* store);
    void SetSelected(bool selected);
    void UnlockAndSelect();
    void PressButton() override;
};

class AvatarStorePopup : public Orvanta::Popup {
public:
    engine::Ref<engine::GameObject> avatarContainer;  // the scrolling content
    engine::Template avatarButtonPrefab;              // makes one AvatarButton under its parent
    bool isDataLoaded = false;
    std::vector<engine::Ref<AvatarButton>> avatarButtonlist;  // index = avatar identifier

    void LoadData();
    void PressAvatar(int avatarIndex);
    void UnlockAndSelectAvatar(int avatarIndex);
    // The coin shop, above the store.
    void PressStoreButton();

protected:
    void Start() override;

private:
    AvatarButton* ButtonAt(int index) const;
};

class ShipStorePopup : public Orvanta::Popup {
public:
    engine::Ref<engine::GameObject> shipContainer;
    engine::Template shipButtonPrefab;
    bool isDataLoaded = false;
    std::vector<engine::Ref<ShipButton>> shipButtonlist;  // index = ship identifier

    void LoadData();
    void PressShip(int shipIndex);
    void UnlockAndSelectShip(int shipIndex);
    void PressStoreButton();

protected:
    void Start() override;

private:
    ShipButton* ButtonAt(int index) const;
};

// On a store's scroll view: every time it is shown, one frame later (once the layout is built), it
// scrolls so that the selected button is in view, or to the top when none is selected.
class StoreScrollResetOnEnable : public engine::Component {
public:
    engine::Ref<engine::ScrollView> scrollRect;       // on the same object when left empty
    engine::Ref<engine::GameObject> buttonsContainer;  // the scroll view's content when left empty
    std::vector<engine::Ref<BaseStoreButton>> baseStoreButtons;
    float scrollAnimDuration = 0.25f;

    // The vertical normalised position that brings the button at anchored y into view in content of
    // height h: (y + h) / h, buttons being laid out downwards from the top (y = 0 gives 1, the top).
    static float TargetFor(float buttonY, float containerHeight);

protected:
    void OnEnable() override;

private:
    engine::Routine ScrollToSelection();
    engine::Tween scroll_;
};

// A picture that always shows the current avatar.
class PlayerAvatarImage : public engine::Component {
public:
    engine::Ref<engine::Image> image;  // on the same object when left empty

protected:
    void Awake() override;
    void OnEnable() override;
    void Start() override;
    void OnDisable() override;

private:
    void Show(int avatarIndex);
    engine::Ref<GameManager> manager_;
    engine::SubscriptionId selected_ = 0;
};

}  // namespace Kelvast
