// Layout in canvas pixels from the screen's centre: the title at the top, the coin balance (the coin
// shop) in the top-right corner, the avatar with the name field under it, the ship skin, then play and
// quick play, and settings and the shop at the bottom.
#include "app/scenes/MenuScreen.h"

#include "ads/SafeAreaResizer.h"
#include "data/CoinTextUpdater.h"
#include "data/DataAccess.h"
#include "engine/GameObject.h"
#include "engine/Resources.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Text.h"
#include "popups/PopupKit.h"
#include "shell/MainMenu.h"

using engine::GameObject;
using engine::Ref;
using engine::Vec2;
using engine::World;
using namespace Kelvast;
namespace kit = Orvanta::PopupKit;

namespace {

// A picture the player taps (the avatar, the ship), on a round plate, with a caption under it.
engine::Image* Tappable(World& world, const char* name, GameObject* parent, Vec2 at, Vec2 size, const char* captionCode,
                        std::function<void()> onClick) {
    GameObject* g = kit::Node(world, name, parent, at, size);
    auto* plate = g->AddComponent<engine::Image>();
    plate->SetColor(engine::Color::Hex(0x13315C));
    plate->SetCornerRadius(size.y * 0.18f);
    plate->SetRaycastTarget(true);
    auto* button = g->AddComponent<engine::Button>();
    button->pressedScale = 0.96f;
    button->onClick.Subscribe(std::move(onClick));
    auto* picture = kit::Node(world, "Picture", g, {0, 14}, {size.x * 0.8f, size.y * 0.72f})->AddComponent<engine::Image>();
    picture->SetPreserveAspect(true);
    kit::Label(world, "Caption", g, captionCode, {0, -size.y / 2 + 34}, {size.x, 56}, 36, kit::PANEL_MUTED);
    return picture;
}

}  // namespace

GameObject* BuildMenuScreen(World& world) {
    World::BuildScope scope(world);
    GameObject* root = engine::Canvas::CreateOverlay(world, "MainMenu", 0)->gameObject();
    auto* menu = root->AddComponent<MainMenu>();
    Ref<MainMenu> self(menu);
    auto act = [self](void (MainMenu::*f)()) {
        return [self, f] {
            if (MainMenu* m = self.Get()) (m->*f)();
        };
    };

    // The top bar (the title and the balance) keeps inside the screen's safe area, under a notch.
    GameObject* safeArea = world.CreateUI("SafeArea", root);
    safeArea->transform().Stretch();
    safeArea->AddComponent<Orvanta::SafeAreaResizer>();
    GameObject* topBar = world.CreateUI("TopBar", safeArea);
    topBar->transform().SetAnchors({0.5f, 1}, {0.5f, 1});
    topBar->transform().SetAnchoredPosition({0, -130});
    topBar->transform().SetSizeDelta({1080, 260});

    engine::Text* title = kit::Label(world, "Title", topBar, "game_title", {0, -70}, {1000, 170}, 150, kit::PANEL_GOLD);
    title->SetBold(true);

    // The balance, which opens the coin shop.
    GameObject* coins = kit::Node(world, "ShopButton", topBar, {330, 70}, {330, 96});
    auto* pill = coins->AddComponent<engine::Image>();
    pill->SetColor(engine::Color::Hex(0x13315C));
    pill->SetCornerRadius(48);
    pill->SetRaycastTarget(true);
    coins->AddComponent<engine::Button>()->onClick.Subscribe(act(&MainMenu::PressStore));
    GameObject* coin = kit::Node(world, "Coin", coins, {-115, 0}, {72, 72});
    coin->AddComponent<engine::Image>()->SetSprite(engine::Resources::LoadSprite("Match/Coin"));
    engine::Text* amount = kit::Label(world, "Amount", coins, "", {10, 0}, {160, 80}, 48, kit::PANEL_GOLD);
    amount->SetBold(true);
    CoinTextUpdater::Attach(coins, amount, coin);
    kit::Label(world, "Plus", coins, "", {125, 2}, {60, 80}, 60, kit::PANEL_INK)->SetText("+");
    menu->_ShopButton = coins;

    menu->_AvatarImage = Tappable(world, "AvatarImage", root, {0, 420}, {380, 380}, "menu_avatars",
                                  act(&MainMenu::PressAvatarImage));

    // The player's name: tap to edit, Return or a tap elsewhere to keep it.
    GameObject* nameBox = kit::Node(world, "PlayerName", root, {0, 160}, {640, 100});
    auto* nameBack = nameBox->AddComponent<engine::Image>();
    nameBack->SetColor(engine::Color::Hex(0x13315C));
    nameBack->SetCornerRadius(24);
    nameBack->SetRaycastTarget(true);
    auto* field = nameBox->AddComponent<engine::InputField>();
    field->SetCharacterLimit(16);
    engine::Text* nameText = kit::Label(world, "Text", nameBox, "", {0, 0}, {600, 90}, 54, kit::PANEL_INK);
    nameText->SetBold(true);
    nameText->SetRichText(false);
    field->textComponent = nameText;
    field->placeholder = kit::Label(world, "Placeholder", nameBox, "menu_name_hint", {0, 0}, {600, 90}, 44, kit::PANEL_MUTED);
    menu->_PlayerName = field;

    menu->_ShipImage = Tappable(world, "ShipImage", root, {0, -150}, {520, 320}, "menu_ships", act(&MainMenu::PressShipImage));

    kit::Button(world, "Play", root, "menu_play", {0, -450}, {640, 170}, act(&MainMenu::PressPlay));
    kit::Button(world, "QuickPlay", root, "menu_quick_play", {0, -640}, {560, 130}, act(&MainMenu::PressQuickPlay),
                "Match/ButtonBlue");
    kit::Button(world, "Settings", root, "menu_settings", {-250, -830}, {440, 120}, act(&MainMenu::PressSettings),
                "Match/ButtonBlue");
    kit::Button(world, "Store", root, "menu_store", {250, -830}, {440, 120}, act(&MainMenu::PressStore),
                "Match/ButtonBlue");
    return root;
}
