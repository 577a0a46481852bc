/*
 * Builds the two store popups, avatars and ships, from shared pieces: each panel holds a balance
 * row and, under it, a scrolling grid. No item is made while the popup is built. Each store is
 * handed the grid's content object and a template, a function that builds one item button under a
 * given parent, so that the store can fill the grid itself. The template wires the pieces of a
 * button (picture, price, selected mark, sparks) into an AvatarButton or ShipButton. The cell size
 * given to the grid and the size set in the template are separate numbers and have to agree.
 */
#include "app/scenes/StoreScreens.h"

#include <string>

#include "data/CoinTextUpdater.h"
#include "engine/GameObject.h"
#include "engine/Resources.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Layout.h"
#include "engine/ui/ParticleEmitter.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Text.h"
#include "popups/PopupKit.h"
#include "shell/CosmeticsStore.h"
#include "shell/Kelvast_SetLayerOnPopup.h"

using engine::Color;
using engine::GameObject;
using engine::Image;
using engine::Ref;
using engine::Vec2;
using engine::World;
using namespace Kelvast;
namespace kit = Orvanta::PopupKit;

namespace {

constexpr Vec2 PANEL{980, 1580};
// Divided by hand: the balance row, 100 high, is centred 60 below the content top and ends at 110;
// the items start at 140 and take the remaining 1090.
constexpr float SPACE = 1230;  // the balance row and the scroll view
const Color PLATE = Color::Hex(0x1D4E89);
const Color PILL = Color::Hex(0x0B2545, 0.9f);

// An empty sprite name leaves the image without a picture, as for the avatar and the ship, whose
// images are handed to the item button. Touches are switched off so that they reach the plate
// behind, which carries the button.
Image* Picture(World& world, const char* name, GameObject* parent, const std::string& sprite, Vec2 at, Vec2 size) {
    auto* img = kit::Node(world, name, parent, at, size)->AddComponent<Image>();
    if (!sprite.empty()) img->SetSprite(engine::Resources::LoadSprite(sprite));
    img->SetPreserveAspect(true);
    img->SetRaycastTarget(false);
    return img;
}

// A price: a dark pill with a coin and the number; returns the number's label.
engine::Text* PricePill(World& world, GameObject* parent, Vec2 at, Vec2 size) {
    // The parts scale with the pill, so one function serves both stores. For the avatar's 210 by
    // 64 pill the coin is centred at -105 + 35.2 = -69.8 and is about 46 wide, and the number is
    // centred at 19.2 in a box 146 wide, at a font size of about 36.
    GameObject* pill = kit::Node(world, "Price", parent, at, size);
    auto* back = pill->AddComponent<Image>();
    back->SetColor(PILL);
    back->SetCornerRadius(size.y / 2);
    back->SetRaycastTarget(false);
    Picture(world, "Coin", pill, "Match/Coin", {-size.x / 2 + size.y * 0.55f, 0}, {size.y * 0.72f, size.y * 0.72f});
    engine::Text* price = kit::Label(world, "Amount", pill, "", {size.y * 0.3f, 0}, {size.x - size.y, size.y * 0.9f}, size.y * 0.56f);
    price->SetBold(true);
    return price;
}

// Sparks thrown out of a bought item; hidden until the purchase shows them.
GameObject* BuyParticles(World& world, GameObject* parent) {
    GameObject* g = world.CreateUI("BuyParticles", parent);
    auto* p = g->AddComponent<engine::ParticleEmitter>();
    // With this off, the emitter has to be told to play; making its object active is not enough.
    p->playOnAwake = false;
    p->duration = 0.1f;
    p->bursts = {{0, 26}};
    p->startLifetime = 0.7f;
    p->startSize = 46;
    p->endSizeScale = 0.3f;
    p->startSpeedMin = 250;
    p->startSpeedMax = 650;
    p->gravity = {0, -500};
    p->endColor = Color(1, 1, 1, 0);
    p->sprite = engine::Resources::LoadSprite("Store/Sparkle");
    g->SetActive(false);
    return g;
}

// The top of a store's space: the balance (a coin counter) with a "+" that opens the coin shop.
template <class Store>
void BalanceRow(World& world, GameObject* body, float y, Store* store) {
    GameObject* row = kit::Node(world, "Balance", body, {0, y}, {400, 100});
    auto* pill = row->AddComponent<Image>();
    pill->SetColor(PILL);
    pill->SetCornerRadius(50);
    pill->SetRaycastTarget(true);
    GameObject* coin = Picture(world, "Coin", row, "Match/Coin", {-140, 0}, {74, 74})->gameObject();
    engine::Text* amount = kit::Label(world, "Amount", row, "", {0, 0}, {200, 90}, 54, kit::PANEL_GOLD);
    amount->SetBold(true);
    CoinTextUpdater::Attach(row, amount, coin);
    kit::Label(world, "Plus", row, "", {150, 3}, {70, 90}, 66, kit::PANEL_INK)->SetText("+");
    // The handler holds a Ref, checked at each press, and not the raw pointer, so a press does
    // nothing once the store is gone.
    Ref<Store> self = store;
    row->AddComponent<engine::Button>()->onClick.Subscribe([self] {
        if (Store* s = self.Get()) s->PressStoreButton();
    });
}

// The items' scroll view under the balance row: a grid of cells filling the rest of the space.
engine::ScrollView* ItemsView(World& world, GameObject* body, float top, Vec2 cell, int columns) {
    // This comes to 920 by 1090. The position is that of the view's middle: 140 plus half of 1090
    // puts it 685 below top, and its lower edge at 1230, the end of SPACE. Three avatar columns
    // need 3 * 280 + 2 * 20 = 880 of the width, the single ship column 860.
    const Vec2 size{PANEL.x - 60, SPACE - 140};
    engine::ScrollView* view = engine::ScrollView::Create(world, body, "Items");
    view->gameObject()->transform().SetSizeDelta(size);
    view->gameObject()->transform().SetLocalPosition({0, top - 140 - size.y / 2, 0});
    view->movementType = engine::ScrollView::MovementType::Clamped;
    GameObject* content = view->content.Get();
    auto* grid = content->AddComponent<engine::GridLayoutGroup>();
    grid->cellSize = cell;
    grid->spacing = {20, 24};
    grid->constraint = engine::GridLayoutGroup::Constraint::FixedColumnCount;
    grid->constraintCount = columns;
    grid->childAlignment = engine::TextAlign::Top;
    grid->padding = {0, 0, 64, 64};  // so that the first and last rows scroll fully into view
    content->AddComponent<engine::ContentSizeFitter>()->verticalFit = engine::ContentSizeFitter::FitMode::PreferredSize;
    view->gameObject()->AddComponent<StoreScrollResetOnEnable>();
    return view;
}

engine::Template AvatarButtonTemplate() {
    return [](GameObject* parent) {
        // Looked up when a button is made, not captured, since the template is used after the
        // function that returned it has ended.
        World& world = World::Get();
        GameObject* g = world.CreateUI("AvatarButton", parent);
        g->transform().SetSizeDelta({280, 330});
        auto* plate = g->AddComponent<Image>();
        plate->SetColor(PLATE);
        plate->SetCornerRadius(30);
        plate->SetRaycastTarget(true);
        g->AddComponent<engine::Button>()->pressedScale = 0.95f;
        auto* b = g->AddComponent<AvatarButton>();
        b->avatarImage = Picture(world, "Picture", g, "", {0, 30}, {224, 224});
        b->avatarEffect = b->avatarImage->gameObject()->AddComponent<engine::GreyEffect>();

        // Everything that marks an item as not owned goes under this one object, and the whole
        // selected mark under the next, so AvatarButton can switch each state through a single
        // object.
        GameObject* locked = kit::Node(world, "NotAquiered", g, {0, 0}, {280, 330});
        b->priceText = PricePill(world, locked, {0, -122}, {210, 64});
        Picture(world, "Lock", locked, "Store/Lock", {102, 128}, {58, 58});
        b->NotAquieredObjects = locked;

        GameObject* selected = kit::Node(world, "Selected", g, {0, 0}, {280, 330});
        Image* frame = Picture(world, "Frame", selected, "Store/Frame", {0, 0}, {280, 330});
        frame->SetPreserveAspect(false);
        Picture(world, "Check", selected, "Store/Check", {-104, 128}, {62, 62});
        b->SelectedObjects = selected;

        b->_BuyParticles = BuyParticles(world, g);
        return g;
    };
}

// A colour per tier of ship skin, in catalogue order (bronze, silver, gold, then sea glass).
Color TierColor(int index) {
    // Indexes past 3 share the last colour: a sixth ship, index 5, gets sea glass like the fourth.
    // The index must not be negative.
    static const Color tiers[] = {Color::Hex(0xCD8B4E), Color::Hex(0xC9D3DD), Color::Hex(0xF6C344), Color::Hex(0x8BD7D2)};
    return tiers[std::min(index, 3)];
}

engine::Template ShipButtonTemplate() {
    return [](GameObject* parent) {
        World& world = World::Get();
        GameObject* g = world.CreateUI("ShipButton", parent);
        g->transform().SetSizeDelta({860, 280});
        auto* plate = g->AddComponent<Image>();
        plate->SetCornerRadius(34);
        plate->SetRaycastTarget(true);
        g->AddComponent<engine::Button>()->pressedScale = 0.97f;
        auto* b = g->AddComponent<ShipButton>();
        b->backgroundImage = plate;
        b->shipImage = Picture(world, "Ship", g, "", {-150, 0}, {440, 240});
        b->shipEffect = b->shipImage->gameObject()->AddComponent<engine::GreyEffect>();
        b->tierFlag = Picture(world, "Tier", g, "Store/Flag", {-380, 78}, {58, 74});

        // The pill spans 145 to 395 across the button and the selected caption below 190 to 400,
        // so the two can only be read if one shows at a time.
        GameObject* price = kit::Node(world, "PriceObject", g, {270, 0}, {260, 90});
        b->priceText = PricePill(world, price, {0, 0}, {250, 84});
        Picture(world, "Lock", price, "Store/Lock", {0, 84}, {58, 58});
        b->priceObject = price;

        GameObject* selected = kit::Node(world, "Selected", g, {0, 0}, {860, 280});
        Image* frame = Picture(world, "Frame", selected, "Store/WideFrame", {0, 0}, {860, 280});
        frame->SetPreserveAspect(false);
        Picture(world, "Check", selected, "Store/Check", {150, 0}, {70, 70});
        kit::Label(world, "Caption", selected, "store_selected", {295, 0}, {210, 70}, 38, kit::PANEL_GOLD)->SetBold(true);
        b->SelectedObjects = selected;

        b->_BuyParticles = BuyParticles(world, g);
        return g;
    };
}

// Stores open from the main menu only; closing one goes back there, whatever was opened above it.
void BackToMenu(Orvanta::Popup* popup) {
    auto* back = popup->gameObject()->AddComponent<Kelvast_SetLayerOnPopup>();
    back->popup = popup;
    back->onCloseLayer = Kelvast_Layer::MainMenu;
}

}  // namespace

AvatarStorePopup* BuildAvatarStorePopup(World& world) {
    Orvanta::PopupBuilder b(world, "AvatarStorePopup", "store_avatars_title", PANEL);
    b.Space(SPACE).CloseButton();
    auto* store = b.Build<AvatarStorePopup>();
    // Comes after Build because the row's press handler needs the finished store.
    BalanceRow(world, b.body(), b.contentTop() - 60, store);
    engine::ScrollView* view = ItemsView(world, b.body(), b.contentTop(), {280, 330}, 3);
    store->avatarContainer = view->content.Get();
    store->avatarButtonPrefab = AvatarButtonTemplate();
    BackToMenu(store);
    return store;
}

ShipStorePopup* BuildShipStorePopup(World& world) {
    Orvanta::PopupBuilder b(world, "ShipStorePopup", "store_ships_title", PANEL);
    b.Space(SPACE).CloseButton();
    auto* store = b.Build<ShipStorePopup>();
    BalanceRow(world, b.body(), b.contentTop() - 60, store);
    engine::ScrollView* view = ItemsView(world, b.body(), b.contentTop(), {860, 280}, 1);
    store->shipContainer = view->content.Get();
    engine::Template button = ShipButtonTemplate();
    // The template is captured by copy, as the local is gone by the time the store makes its
    // buttons. The new button is already the parent's last child when the count is read, so the
    // first one gets 1 - 1 = 0, bronze. This holds only while the container has no other children.
    store->shipButtonPrefab = [button](GameObject* parent) {
        GameObject* g = button(parent);
        // The tier follows the skin's place in the catalogue: the buttons are made in that order.
        if (auto* ship = g->GetComponent<ShipButton>()) ship->tierFlag->SetColor(TierColor(parent->childCount() - 1));
        return g;
    };
    BackToMenu(store);
    return store;
}
