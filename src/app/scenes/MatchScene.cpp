// The match screen, dressed over the headless match graph of MatchSetup.
//
// Everything lives in world space under one orthographic camera (10 units tall, 5.625 wide): the header
// at the top, the board (10 squares of 0.5) in the middle, the remaining-ships icons under it. Drawing
// order is by sorting order: squares 0, ship shadows 1, ships 2, square markers and effects 4 to 6,
// flying attacks 7 to 9, header 10 to 12, veil 15. The result windows, the popups and the fades are
// screen-space canvases above the world (EndWindowViews, ShellPopups).
#include "app/scenes/MatchScene.h"

#include "app/scenes/EndWindowViews.h"
#include "app/scenes/SceneKit.h"
#include "app/scenes/MatchEffectsArt.h"
#include "app/scenes/ShellPopups.h"

#include <string>

#include "data/CoinButtons.h"
#include "data/CoinTextUpdater.h"
#include "data/DataAccess.h"
#include "engine/GameObject.h"
#include "engine/Resources.h"
#include "engine/World.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Button.h"
#include "engine/ui/Camera.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "localization/SetText.h"
#include "match/AIPlayer.h"
#include "match/AttackEffects.h"
#include "match/GridPlayer.h"
#include "match/LocalPlayer.h"
#include "match/MatchAnimations.h"
#include "match/MatchController.h"
#include "shell/MatchSetup.h"
#include "match/PowerUp.h"
#include "match/RadarEffect.h"
#include "match/ShipCounts.h"
#include "match/ShipInGame.h"
#include "match/Square.h"
#include "placement/GridPrematch.h"
#include "shell/Game.h"
#include "shell/GameManager.h"
#include "shell/GameServices.h"

using engine::Color;
using engine::GameObject;
using engine::Image;
using engine::Ref;
using engine::Template;
using engine::Text;
using engine::Vec2;
using engine::World;
using namespace Kelvast;
using namespace scenekit;

namespace {

// Under the board, top to bottom: the remaining-ships icons, their caption beside the balance, then the
// power-up row standing on the banner's room.
constexpr float ICONS_Y = -2.38f;
constexpr float CAPTION_Y = -2.74f;
constexpr float POWER_UPS_SCALE = 0.8f;
constexpr float POWER_UPS_Y = -5.f + BANNER_ROOM + 1.3f * POWER_UPS_SCALE / 2;

// An effect picture made under a square; with a lifetime it removes itself.
Template Effect(std::string sprite, float size, int order, float lifetime = 0) {
    return [sprite, size, order, lifetime](GameObject* parent) {
        World& w = World::Get();
        Image* img = Picture(w, "Effect", parent, sprite, {0, 0}, {size, size}, order);
        if (lifetime > 0) img->gameObject()->AddComponent<DeleteObjectDelay>()->delay = lifetime;
        return img->gameObject();
    };
}

Template SquareTemplate() {
    return [](GameObject* parent) {
        World& w = World::Get();
        Image* water = Picture(w, "Square", parent, "Match/Water", {0, 0}, {CELL * 0.96f, CELL * 0.96f}, 0, true);
        GameObject* g = water->gameObject();
        auto* square = g->AddComponent<Square>();
        square->_CrossMark = Picture(w, "Miss", g, "Match/Miss", {0, 0}, {CELL * 0.96f, CELL * 0.96f}, 4)->gameObject();
        square->_RangeImage = Picture(w, "Range", g, "Match/Range", {0, 0}, {CELL * 0.96f, CELL * 0.96f}, 5)->gameObject();
        square->_targetingMark = Picture(w, "Target", g, "Match/Target", {0, 0}, {CELL, CELL}, 6)->gameObject();
        square->_AtomickMark = Picture(w, "BombMark", g, "Match/BombMark", {0, 0}, {CELL * 1.4f, CELL * 1.4f}, 6)->gameObject();
        square->_Explotion_prefab = Effect("Match/Hit", CELL * 0.9f, 5);
        square->_SinkExplotion_prefab = Effect("Match/Embers", CELL * 0.8f, 5);
        square->_FailParticles = Effect("Match/Splash", CELL * 0.9f, 5, 0.6f);
        return g;
    };
}

// A ship of the given size in the skin the fleet's owner sails: a hull drawn from its origin square
// along +y, with shadow, wreck, shield bubble, selection outline and radar trace.
Template ShipTemplate(int size, std::function<int()> skinOf) {
    return [size, skinOf](GameObject* parent) {
        World& w = World::Get();
        GameObject* g = Node(w, "Ship", parent, {0, 0}, {CELL, CELL});
        auto* ship = g->AddComponent<ShipInGame>();
        const ShipInfo* skin = DataAccess::ShipItemAt(skinOf());
        auto sprite = [](const std::vector<engine::SpritePtr>& list, int n) {
            return n >= 1 && n <= static_cast<int>(list.size()) ? list[size_t(n - 1)] : nullptr;
        };
        // The pictures pivot on the centre of the first cell, the ship's origin: turning the ship keeps
        // them over its cells, and the shadow keeps its small offset in world space.
        const float length = CELL * static_cast<float>(size);
        const Vec2 body{CELL * 0.9f, length - CELL * 0.1f};
        const Vec2 pivot{0.5f, (CELL / 2 - CELL * 0.05f) / body.y};
        auto onOrigin = [&](Image* img) {
            img->gameObject()->transform().SetPivot(pivot);
            img->SetPreserveAspect(false);
            return img;
        };
        Image* shadow = onOrigin(Picture(w, "Shadow", g, "", {0.05f, -0.05f}, body, 1));
        Image* hull = onOrigin(Picture(w, "Hull", g, "", {0, 0}, body, 2, true));
        Image* wreck = onOrigin(Picture(w, "Wreck", g, "", {0, 0}, body, 2));
        Image* trace = onOrigin(Picture(w, "RadarTrace", g, "", {0, 0}, body, 3));
        trace->SetColor(Color::Hex(0x4CE0D2));
        if (skin) {
            hull->SetSprite(sprite(skin->Hulls, size));
            shadow->SetSprite(sprite(skin->Hulls, size));
            wreck->SetSprite(sprite(skin->Wrecks, size));
            trace->SetSprite(sprite(skin->Hulls, size));
        }
        shadow->SetColor({0, 0, 0, 0.3f});
        // The bubble is a circle round the whole ship that stays upright.
        const float along = (static_cast<float>(size) - 1) * CELL / 2;
        Image* shield = Picture(w, "Shield", g, "Match/Shield", {0, along}, {length + CELL * 0.3f, length + CELL * 0.3f}, 3);
        Image* outline = onOrigin(Picture(w, "Outline", g, "Match/Outline", {0, 0}, {CELL, length}, 3));
        outline->gameObject()->transform().SetPivot({0.5f, 0.5f / static_cast<float>(size)});
        ship->_ShipImage = hull->gameObject();
        ship->_ShadowImage = shadow->gameObject();
        ship->_SunkImage = wreck->gameObject();
        ship->_Shield = shield->gameObject();
        ship->_SelectOutline = outline->gameObject();
        ship->_RadarTrace = trace->gameObject();
        outline->gameObject()->SetActive(false);
        return g;
    };
}

// An icon of the remaining-ships row: a hull lying on its side, placed after the icons already there.
Template IconTemplate(int size) {
    return [size](GameObject* parent) {
        World& w = World::Get();
        constexpr float UNIT = 0.24f, GAP = 0.05f, ROW = 5.2f;
        float x = -ROW / 2;
        for (GameObject* c : parent->children())
            if (!c->IsDestroying()) x += c->transform().sizeDelta().y + GAP;
        const float length = UNIT * static_cast<float>(size);
        const ShipInfo* skin = DataAccess::OpponentInfo() ? DataAccess::ShipItemAt(DataAccess::OpponentInfo()->AvatarShipID)
                                                          : DataAccess::ShipItemAt(0);
        Image* icon = Picture(w, "Icon", parent, "", {x + length / 2, 0}, {UNIT * 0.8f, length}, 11);
        if (skin && size >= 1 && size <= static_cast<int>(skin->Hulls.size())) icon->SetSprite(skin->Hulls[size_t(size - 1)]);
        icon->SetPreserveAspect(false);
        icon->gameObject()->transform().SetLocalRotation(270.f);
        return icon->gameObject();
    };
}

// The aircraft of a normal shot: picture, shadow and the bomb it drops.
Template AircraftTemplate() {
    return [](GameObject* parent) {
        World& w = World::Get();
        GameObject* g = Node(w, "Aircraft", parent, {0, 0}, {1, 1});
        auto* attack = g->AddComponent<BasicAttack>();
        Image* shadow = Picture(w, "PlaneShadow", g, "", {0.45f, -0.45f}, {0.8f, 0.8f}, 7);
        shadow->SetColor({0, 0, 0, 0.35f});
        attack->_planeShadowImage = shadow;
        attack->_planeImage = Picture(w, "Plane", g, "", {0, 0}, {1, 1}, 8);
        attack->_bomb = Picture(w, "Bomb", g, "Match/Bomb", {0, -0.25f}, {0.18f, 0.3f}, 9)->gameObject();
        return g;
    };
}

Template AtomicTemplate() {
    return [](GameObject* parent) {
        World& w = World::Get();
        GameObject* g = Node(w, "AtomicBomb", parent, {0, 0}, {1, 1});
        auto* bomb = g->AddComponent<AtomicBombAttack>();
        bomb->BombImage = Picture(w, "Bomb", g, "Match/AtomicBomb", {0, 0}, {0.5f, 0.8f}, 9)->gameObject();
        Image* shadow = Picture(w, "Shadow", g, "Match/Shadow", {0, 0}, {1.2f, 0.8f}, 7);
        shadow->SetColor({0, 0, 0, 0.35f});
        bomb->ShadowImage = shadow->gameObject();
        bomb->AtomicExplotionPrefab = Effect("Match/Blast", 2.2f, 9, 0.8f);
        return g;
    };
}

// "Your turn" or "Enemy's turn" under the header.
class TurnLabel : public engine::Component {
public:
    Ref<Text> label;
    Ref<LocalPlayer> local;
    Ref<GameObject> playerOnly;  // shown during the player's turns only (the icons' caption)

protected:
    void OnEnable() override {
        subs_.Add(MatchController::OnMatchStart, [this] { Show(true); });
        subs_.Add(MatchController::OnSwitchTurn, [this](Player* p) { Show(p == local.Get()); });
        subs_.Add(MatchController::OnMatchOver, [this] {
            if (Text* t = label.Get()) t->gameObject()->SetActive(false);
        });
    }
    void OnDisable() override { subs_.Clear(); }

private:
    void Show(bool mine) {
        if (Text* t = label.Get()) {
            t->gameObject()->SetActive(true);
            auto* code = t->GetComponent<Orvanta::SetText>();
            if (!code) code = Orvanta::SetText::Attach(t, "");
            code->SetTextCode(mine ? "match_turn_fire" : "match_turn_enemy");
            t->SetColor(mine ? GOLD : INK);
        }
        if (GameObject* g = playerOnly.Get()) g->SetActive(mine);
    }
    engine::Subscriptions subs_;
};

// One power-up button: its icon, the price on a coin badge, the marker while it is in use and the
// tutorial's glow; the advertisement badges of a rewarded button.
PowerUp* PowerUpButton(World& w, GameObject* parent, AttackType type, const std::string& icon, const std::string& name,
                       float x, bool rewarded) {
    GameObject* root = Node(w, "PowerUp", parent, {x, 0}, {1.65f, 1.3f});
    auto* power = root->AddComponent<PowerUp>();
    power->_Kelvast_AttackType = type;
    power->RewardedAdd = rewarded;
    power->_AvailableColor = INK;
    power->_UnavailableColor = CORAL;
    Image* glow = Picture(w, "Glow", root, "Match/Glow", {0, 0}, {1.85f, 1.5f}, 10);
    glow->SetPreserveAspect(false);
    power->_GlowEffect = glow->gameObject();
    Image* back = Picture(w, "Back", root, "Match/Panel", {0, 0}, {1.65f, 1.3f}, 11, true);
    back->SetPreserveAspect(false);
    auto* button = root->AddComponent<engine::Button>();
    button->targetGraphic = back;
    button->pressedScale = 0.94f;
    power->button = button;
    Picture(w, "Icon", root, icon, {0, 0.22f}, {0.62f, 0.62f}, 12);
    Text* title = Localized(Label(w, "Name", root, "", {0, -0.17f}, {1.55f, 0.26f}, 0.17f, 12), name);
    title->SetBold(true);
    title->SetWrap(false);  // a longer name in another language runs into the frame rather than off it
    GameObject* frame = Node(w, "CoinFrame", root, {0, -0.44f}, {1.2f, 0.3f});
    Image* pill = Picture(w, "Pill", frame, "", {0, 0}, {1.2f, 0.3f}, 12);
    pill->SetColor(Color::Hex(0x0B2545, 0.85f));
    pill->SetCornerRadius(0.15f);
    Picture(w, "Coin", frame, "Match/Coin", {-0.4f, 0}, {0.24f, 0.24f}, 13);
    Text* price = Label(w, "Price", frame, "", {0.12f, 0}, {0.8f, 0.28f}, 0.2f, 13);
    price->SetBold(true);
    power->_PriceText = price;
    power->_CoinFrame = frame;
    Text* ad = Label(w, "AdIcon", root, "AD", {0, -0.44f}, {1.2f, 0.3f}, 0.22f, 13);
    ad->SetColor(GOLD);
    ad->SetBold(true);
    power->_AddIcon = ad->gameObject();
    power->_LoadingRewardedIcon = Label(w, "Loading", root, "...", {0, -0.44f}, {1.2f, 0.3f}, 0.22f, 13)->gameObject();
    ad->gameObject()->SetActive(false);
    power->_LoadingRewardedIcon->SetActive(false);
    Image* selected = Picture(w, "Selected", root, "Match/Glow", {0, 0}, {1.75f, 1.4f}, 14);
    selected->SetPreserveAspect(false);
    selected->SetColor(Color::Hex(0x4CE0D2));
    power->_Selected = selected->gameObject();
    return power;
}

// The radar sweep over the board the player shoots at, turning for its whole life.
Template RadarTemplate() {
    return [](GameObject* parent) {
        World& w = World::Get();
        GameObject* g = w.CreateUI("Radar", parent);
        auto* radar = g->AddComponent<RadarEffect>();
        Image* sweep = Picture(w, "Sweep", g, "Match/Radar", {0, BOARD_Y}, {5.2f, 5.2f}, 8);
        radar->transformToCenter.push_back(sweep->gameObject());
        engine::Tween::Rotate(sweep->gameObject(), -720.f, radar->_LifeTime).SetEase(engine::Ease::Linear);
        return g;
    };
}

}  // namespace

MatchObjects BuildMatchScreen(World& world, std::function<void(const MatchObjects&)> playAgain, std::function<void()> home) {
    MatchObjects m;
    {
        World::BuildScope scope(world);
        GameServices::Install(world);
        auto* cam = world.Create("Main Camera")->AddComponent<engine::Camera>();
        cam->orthographicSize = 5;
        cam->backgroundColor = SEA;

        m = MatchSetup::Build(world);
        CoinTextUpdater::InstallMatchHooks();
        GameObject* root = m.matchRoot.Get();

        // Boards: the player's (the computer's hidden fleet) in view, the computer's off to the right.
        for (GridPlayer* board : {m.localBoard.Get(), m.aiBoard.Get()}) {
            board->gameObject()->transform().SetLocalPosition({0, BOARD_Y, 0});
            board->_SquarePrefab = SquareTemplate();
        }
        auto opponentSkin = [] { return DataAccess::OpponentInfo() ? DataAccess::OpponentInfo()->AvatarShipID : 0; };
        auto playerSkin = [] { return DataAccess::GetCurrentShipID(); };
        m.localBoard->ShipInGameSize1_prefab = ShipTemplate(1, opponentSkin);
        m.localBoard->ShipInGameSize2_prefab = ShipTemplate(2, opponentSkin);
        m.localBoard->ShipInGameSize3_prefab = ShipTemplate(3, opponentSkin);
        m.localBoard->ShipInGameSize4_prefab = ShipTemplate(4, opponentSkin);
        m.aiBoard->ShipInGameSize1_prefab = ShipTemplate(1, playerSkin);
        m.aiBoard->ShipInGameSize2_prefab = ShipTemplate(2, playerSkin);
        m.aiBoard->ShipInGameSize3_prefab = ShipTemplate(3, playerSkin);
        m.aiBoard->ShipInGameSize4_prefab = ShipTemplate(4, playerSkin);

        // Header, shared by both participants: avatar, name and timer bar of whoever plays.
        GameObject* header = Node(world, "Header", root, {0, 4.15f}, {5.5f, 1.45f});
        Picture(world, "Panel", header, "Match/Panel", {0, 0}, {5.5f, 1.45f}, 10)->SetPreserveAspect(false);
        Image* avatar = Picture(world, "Avatar", header, "", {-2.05f, 0}, {1.2f, 1.2f}, 11);
        Text* name = Label(world, "Name", header, "", {-0.45f, 0.3f}, {2.3f, 0.5f}, 0.3f, 11, engine::TextAlign::Left);
        name->SetBold(true);
        name->SetWrap(false);  // a long name stays on its line
        name->SetRichText(false);  // names are shown as typed
        Image* timerBack = Picture(world, "TimerBack", header, "Match/TimerBack", {-0.45f, -0.25f}, {2.3f, 0.24f}, 11);
        timerBack->SetPreserveAspect(false);
        Image* timer = Picture(world, "Timer", header, "Match/TimerFill", {-0.45f, -0.25f}, {2.3f, 0.24f}, 12);
        timer->SetPreserveAspect(false);
        timer->SetFillMethod(engine::FillMethod::Horizontal);
        GameServices::AddLanguageButton(world, header, {0.98f, 0.3f}, {0.56f, 0.4f}, 0.2f, 11);
        if (home) {
            engine::Button* homeButton =
                PillButton(world, "Home", header, "", {0.98f, -0.25f}, {0.56f, 0.4f}, 11, home, "Match/ButtonBlue");
            LocalizedCaption(homeButton, "button_home_short");
        }
        // Each participant's ship picture slides with its board; at rest it sits at the header's right.
        GameObject* localShip = Node(world, "LocalShipAvatar", root, {0, 4.15f});
        GameObject* aiShip = Node(world, "AIShipAvatar", root, {8, 4.15f});
        Image* localShipPicture = Picture(world, "Picture", localShip, "", {1.95f, 0}, {1.3f, 1.0f}, 11);
        Image* aiShipPicture = Picture(world, "Picture", aiShip, "", {1.95f, 0}, {1.3f, 1.0f}, 11);
        for (Player* p : {static_cast<Player*>(m.localPlayer.Get()), static_cast<Player*>(m.aiPlayer.Get())}) {
            p->_AvatarImage = avatar;
            p->_nameText = name;
            p->_TimerBar = timer;
        }
        m.localPlayer->_ShipAvatarImage = localShipPicture;
        m.aiPlayer->_ShipAvatarImage = aiShipPicture;

        auto* turn = Node(world, "TurnLabel", root, {0, 3.05f})->AddComponent<TurnLabel>();
        turn->label = Label(world, "Text", turn->gameObject(), "", {0, 0}, {5.4f, 0.4f}, 0.27f, 11);
        turn->local = m.localPlayer;

        // Remaining-ships icons of the computer's fleet.
        ShipCounts* counts = m.shipCounts.Get();
        counts->_CounterParent = Node(world, "Icons", root, {0, ICONS_Y});
        counts->Ship_x1 = IconTemplate(1);
        counts->Ship_x2 = IconTemplate(2);
        counts->Ship_x3 = IconTemplate(3);
        counts->Ship_x4 = IconTemplate(4);
        turn->playerOnly =
            Localized(Label(world, "IconsCaption", root, "", {0, CAPTION_Y}, {5.4f, 0.35f}, 0.22f, 11), "match_ships_afloat")
                ->gameObject();

        // Animations: the two boards and ship pictures, the flying attacks.
        MatchAnimations* anim = m.animations.Get();
        anim->_localPlayerGrid = m.localBoard->gameObject();
        anim->_AIPlayerGrid = m.aiBoard->gameObject();
        anim->_localPlayerShipAvatar = localShip;
        anim->_AIPlayerShipAvatar = aiShip;
        anim->_CanvasGameplay = Node(world, "Flights", root, {0, 0});
        anim->_basicAttackPrefab = AircraftTemplate();
        anim->_atomicAttackPrefab = AtomicTemplate();
        anim->_PlayerAvatar = avatar->gameObject();
        Image* veil = Picture(world, "Veil", root, "", {0, 0}, {6, 10}, 15);
        veil->SetColor({0, 0, 0, 0});
        anim->_AttomicVeil = veil->gameObject();

        // Power-ups: three coin buttons under the icons, slid away during the computer's turns, a little
        // smaller than drawn so that the row fits between the caption and the banner's room.
        GameObject* powerUps = Node(world, "PowerUps", root, {0, POWER_UPS_Y});
        powerUps->transform().SetLocalScale(POWER_UPS_SCALE);
        PowerUpButton(world, powerUps, AttackType::ATOMIC, "Match/AtomicBomb", "powerup_atomic_bomb", -1.8f, false);
        PowerUpButton(world, powerUps, AttackType::SHIELD, "Match/Shield", "powerup_shield", 0, false);
        PowerUpButton(world, powerUps, AttackType::RADAR, "Match/Radar", "powerup_radar", 1.8f, false);
        anim->_PowerUps = powerUps;
        m.localPlayer->Radar_Prefab = RadarTemplate();

        // The balance, beside the icons' caption.
        GameObject* coins = Node(world, "Coins", root, {2.05f, CAPTION_Y}, {1.3f, 0.4f});
        Image* coinPill = Picture(world, "Pill", coins, "", {0, 0}, {1.3f, 0.4f}, 10);
        coinPill->SetColor(Color::Hex(0x13315C));
        coinPill->SetCornerRadius(0.2f);
        Image* coin = Picture(world, "Coin", coins, "Match/Coin", {-0.43f, 0}, {0.3f, 0.3f}, 11);
        Text* amount = Label(world, "Amount", coins, "", {0.15f, 0}, {0.9f, 0.36f}, 0.24f, 11);
        amount->SetBold(true);
        amount->SetColor(GOLD);
        CoinTextUpdater::Attach(coins, amount, coin->gameObject());
        // The balance is also the coin-shop button, shown only while the match is the active layer.
        coinPill->SetRaycastTarget(true);
        coins->AddComponent<engine::Button>();
        coins->AddComponent<OpenCoinsShopButton>();
        m.game->_ShopButton = coins;

        // The result windows, and what follows them.
        GameManager* gm = m.gameManager.Get();
        gm->WinWindow = BuildWinWindow(world);
        gm->LoseWindow = BuildLoseWindow(world);
        if (playAgain) {
            MatchObjects objects = m;
            gm->playAgainAction = [playAgain, objects] { playAgain(objects); };
            gm->homeAction = gm->playAgainAction;  // no menu to go home to
        }
        BuildShellPopups(world, *gm);
        MatchEffectsArt::Dress(world, m);
    }
    return m;
}

void BuildMatchScene(World& world) {
    // "Play again" deals new fleets and starts the next match at once.
    auto playAgain = [](const MatchObjects& m) {
        if (!m.matchRoot || !m.placement || !m.gameManager) return;
        MatchSetup::DealRandomFleets(*m.placement);
        DataAccess::GenerateNewRandomOpponent();
        m.matchRoot->SetActive(false);
        m.gameManager->ChangeLayer(Kelvast_Layer::Game);  // hides the banners, shows the match layer: a new match
    };
    MatchObjects m = BuildMatchScreen(world, playAgain);
    MatchSetup::DealRandomFleets(*m.placement);
    DataAccess::GenerateNewRandomOpponent();
    m.gameManager->ChangeLayer(Kelvast_Layer::Game);
}
