/*
 * Builds one button as a small tree of nodes whose offsets and font sizes all follow from the
 * given size, then puts a ButtonCoinsReward component on it and hands that the button, the amount
 * label and the coin count.
 */
#include "app/scenes/CoinWidgets.h"

#include "data/CoinButtons.h"
#include "engine/GameObject.h"
#include "engine/Resources.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "popups/PopupKit.h"

namespace kit = Orvanta::PopupKit;
using engine::GameObject;
using engine::Vec2;

Kelvast::ButtonCoinsReward* BuildRewardedCoinsButton(engine::World& world, GameObject* parent, Vec2 at, Vec2 size,
                                                     int coins) {
    engine::Button* button = kit::Button(world, "RewardedCoins", parent, "", at, size, {});
    GameObject* g = button->gameObject();
    const float h = size.y;
    // Icon and text share the width without touching: at 600 x 120 the icon is centred at -210 and
    // ends near -152, while the caption, centred at 72 and 420 wide, starts at -138.
    auto* icon = kit::Node(world, "AdIcon", g, {-size.x / 2 + h * 0.75f, 0}, {h * 0.96f, h * 0.8f})->AddComponent<engine::Image>();
    icon->SetSprite(engine::Resources::LoadSprite("Coins/AdCoins"));
    icon->SetPreserveAspect(true);
    icon->SetRaycastTarget(false);
    const float textX = h * 0.6f, textW = size.x - h * 1.5f;
    engine::Text* caption = kit::Label(world, "Caption", g, "shop_watch_ad", {textX, h * 0.2f}, {textW, h * 0.4f}, h * 0.2f);
    caption->SetBold(true);
    caption->SetWrap(false);
    GameObject* reward = kit::Node(world, "Reward", g, {textX, -h * 0.22f}, {textW, h * 0.42f});
    auto* coin = kit::Node(world, "Coin", reward, {-h * 0.45f, 0}, {h * 0.34f, h * 0.34f})->AddComponent<engine::Image>();
    coin->SetSprite(engine::Resources::LoadSprite("Match/Coin"));
    coin->SetRaycastTarget(false);
    // The label starts empty, and nothing here writes the number; the component receives both the
    // label and the count below.
    engine::Text* amount = kit::Label(world, "Amount", reward, "", {h * 0.15f, 0}, {h * 1.2f, h * 0.42f}, h * 0.32f, kit::PANEL_GOLD);
    amount->SetBold(true);

    auto* rewarded = g->AddComponent<Kelvast::ButtonCoinsReward>();
    rewarded->button = button;
    rewarded->coinsText = amount;
    rewarded->coinsAmount = coins;
    return rewarded;
}
