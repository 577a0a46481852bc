// Layout in canvas pixels from the screen's centre. Drawing orders: the world first, the menu's canvas
// at 0, popups from 1000 (the popup manager's stack), the fade overlay at 30000 above everything.
#include "app/scenes/ShellPopups.h"

#include "app/scenes/CoinWidgets.h"
#include "app/scenes/StoreScreens.h"
#include "ads/ModifyConsentButton.h"

#include "data/CoinTextUpdater.h"
#include "data/DataAccess.h"
#include "engine/GameObject.h"
#include "engine/Resources.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "ads/AdsPopups.h"
#include "popups/ExitPopup.h"
#include "popups/RateNativo.h"
#include "popups/RatePopup.h"
#include "popups/RemoteConfigPopupsManager.h"
#include "shell/RemoteConfigMoments.h"
#include "popups/PopupKit.h"
#include "popups/PopupManager.h"
#include "shell/CoinShopPopup.h"
#include "shell/CosmeticsStore.h"
#include "shell/Fades.h"
#include "shell/GameManager.h"
#include "shell/Kelvast_SetLayerOnPopup.h"
#include "shell/SettingsPopup.h"

using engine::GameObject;
using engine::Ref;
using engine::Vec2;
using engine::World;
using namespace Kelvast;
namespace kit = Orvanta::PopupKit;

namespace {

// Has to stay above LOADING_SCREEN_ORDER (29000 in StartScenes.cpp), or a fade would run behind
// the loading screen.
constexpr int FADE_ORDER = 30000;
constexpr int REWARDED_COINS = 100;  // coins per rewarded ad in the coin shop

// The studio's pages (settings of the build).
constexpr const char* MORE_GAMES_URL = "https://kelvast.example/more-games";
// Entry i belongs to button i in BuildSettings, so this list and socialCodes there must keep the
// same order. Should SOCIAL_NETWORK_COUNT grow without a new entry here, the language fills the
// rest with null pointers and the build still succeeds.
constexpr const char* SOCIAL_URLS[SOCIAL_NETWORK_COUNT] = {
    "https://kelvast.example/social/facebook", "https://kelvast.example/social/instagram",
    "https://kelvast.example/social/twitter", "https://kelvast.example/social/tiktok"};

// A popup layer goes back to the layer under it when its popup closes.
void BackToPreviousLayer(Orvanta::Popup* popup) {
    auto* back = popup->gameObject()->AddComponent<Kelvast_SetLayerOnPopup>();
    back->popup = popup;
    // NONE names no layer of its own, which leaves the close to go back to the one beneath. The
    // stores set MainMenu instead, in BackToMenu of StoreScreens.cpp.
    back->onCloseLayer = Kelvast_Layer::NONE;
}

// The overlay starts both transparent and inactive, so it neither shows nor blocks touches until
// it is switched on. Fades gets the group, whose alpha covers the whole overlay; the black image
// itself stays opaque.
Fades* BuildFades(World& world) {
    engine::Canvas* canvas = engine::Canvas::CreateOverlay(world, "FadeCanvas", FADE_ORDER);
    GameObject* overlay = canvas->gameObject();
    auto* group = overlay->AddComponent<engine::VisualGroup>();
    group->alpha = 0;
    GameObject* black = kit::Node(world, "Black", overlay, {0, 0}, {engine::kCanvasWidth, engine::kCanvasHeight});
    auto* img = black->AddComponent<engine::Image>();
    img->SetColor({0, 0, 0, 1});
    img->SetRaycastTarget(true);
    overlay->SetActive(false);
    // On an object of its own: the overlay is switched off just above, and a component on it would
    // be inactive too.
    auto* fades = world.Create("Fades")->AddComponent<Fades>();
    fades->_fadeCanvas = group;
    return fades;
}

// One switch of the settings: its caption on the left, a button with "On" / "Off" on the right.
engine::Button* SwitchRow(World& world, GameObject* body, const char* name, const char* code, float y,
                          Ref<GameObject>& on, Ref<GameObject>& off) {
    // The button gets an empty caption because its text is one of two labels laid on the same
    // spot. Both are handed back through on and off, and the popup has to keep one of them hidden,
    // or the two words overlap.
    GameObject* row = kit::Node(world, name, body, {0, y}, {760, 120});
    kit::Label(world, "Caption", row, code, {-170, 0}, {400, 100}, 46)->SetAlignment(engine::TextAlign::Left);
    engine::Button* button = kit::Button(world, "Switch", row, "", {220, 0}, {300, 104}, {}, "Match/ButtonBlue");
    on = kit::Label(world, "On", button->gameObject(), "settings_sound_on", {0, 0}, {280, 90}, 42)->gameObject();
    off = kit::Label(world, "Off", button->gameObject(), "settings_sound_off", {0, 0}, {280, 90}, 42, kit::PANEL_MUTED)
              ->gameObject();
    return button;
}

// Space(1080) only reserves an empty stretch of the panel. The rows are then placed by hand at
// distances below contentTop, so moving one means checking its neighbours: the switches, for
// example, are 120 high and 130 apart, at 290, 420 and 550.
SettingsPopup* BuildSettings(World& world) {
    Orvanta::PopupBuilder b(world, "SettingsPopup", "settings_title", {900, 1660});
    b.Space(1080).Button("settings_rate", {}, "Match/ButtonBlue").CloseButton();
    auto* popup = b.Build<SettingsPopup>();
    GameObject* body = b.body();
    const float top = b.contentTop();

    // Language: < name >
    kit::Label(world, "LanguageCaption", body, "settings_language", {0, top - 40}, {760, 70}, 44, kit::PANEL_MUTED);
    GameObject* language = kit::Node(world, "Language", body, {0, top - 140}, {760, 120});
    popup->prevLanguage = kit::Button(world, "Prev", language, "", {-300, 0}, {120, 110}, {}, "Match/ButtonBlue");
    // Label takes a text code and the arrow has none, so the code stays empty and the sign is set
    // as plain text.
    kit::Label(world, "Arrow", popup->prevLanguage->gameObject(), "", {0, 4}, {100, 100}, 60)->SetText("<");
    popup->nextLanguage = kit::Button(world, "Next", language, "", {300, 0}, {120, 110}, {}, "Match/ButtonBlue");
    kit::Label(world, "Arrow", popup->nextLanguage->gameObject(), "", {0, 4}, {100, 100}, 60)->SetText(">");
    kit::Label(world, "Name", language, "language_name", {0, 0}, {440, 100}, 52)->SetBold(true);

    popup->audioButton = SwitchRow(world, body, "Sound", "settings_sound", top - 290, popup->audioOn, popup->audioOff);
    popup->musicButton = SwitchRow(world, body, "Music", "settings_music", top - 420, popup->musicOn, popup->musicOff);
    popup->fairButton =
        SwitchRow(world, body, "FairOpponent", "settings_fair_opponent", top - 550, popup->fairOn, popup->fairOff);
    // Privacy options: only for a player inside the GDPR area, once the consent form is known; without
    // them the panel closes up.
    engine::Button* privacy =
        kit::Button(world, "PrivacyOptions", body, "settings_privacy", {0, top - 690}, {720, 110}, {}, "Match/ButtonBlue");
    if (auto* label = privacy->gameObject()->GetComponentInChildren<engine::Text>(true)) label->SetFontSize(38);
    Orvanta::ModifyConsentButton::AddTo(privacy);
    popup->optionalRow = privacy->gameObject();
    // The height to take out when the row is hidden. Closing up by 140 brings the more-games
    // button from 820 to 680 below the top, 130 under the fair-opponent switch at 550, the same
    // step as between the switches.
    popup->optionalRowRoom = 140;
    popup->panel = body;
    popup->panelFace = body->Find("Face");

    // The maker's other games, and its social networks.
    popup->moreGamesButton = kit::Button(world, "MoreGames", body, "settings_more_games", {0, top - 820}, {600, 110}, {},
                                         "Match/ButtonBlue");
    popup->moreGamesAndroid = MORE_GAMES_URL;
    popup->moreGamesIOS = MORE_GAMES_URL;
    kit::Label(world, "FollowUs", body, "settings_follow_us", {0, top - 940}, {760, 70}, 44, kit::PANEL_MUTED);
    const char* socialCodes[SOCIAL_NETWORK_COUNT] = {"social_facebook", "social_instagram", "social_twitter",
                                                     "social_tiktok"};
    // Centres run -285, -95, 95, 285, symmetric about the middle, and buttons 180 wide leave a gap
    // of 10. The numbers suit four networks: a fifth would be centred at 475, past the edge of the
    // 900 wide panel.
    for (int i = 0; i < SOCIAL_NETWORK_COUNT; ++i) {
        const float x = -285 + 190.f * i;
        popup->socialNetworkButtons[i] =
            kit::Button(world, "Social", body, socialCodes[i], {x, top - 1040}, {180, 96}, {}, "Match/ButtonBlue");
        if (auto* label = popup->socialNetworkButtons[i]->gameObject()->GetComponentInChildren<engine::Text>(true))
            label->SetFontSize(26);
        popup->socialNetworkLinks[i] = SOCIAL_URLS[i];
    }
    auto* rate = popup->gameObject()->AddComponent<Orvanta::RateButton>();
    rate->button = b.buttons()[0];
    BackToPreviousLayer(popup);
    return popup;
}

// The two spaces are filled by hand afterwards. The first is 190 high, so the balance is centred
// at 95. The second begins after that and the first message, at 190 + 90 = 280, and is 200 high,
// which puts the rewarded slot at 380. Changing a height in the builder chain means working these
// out again.
CoinShopPopup* BuildCoinShop(World& world) {
    Orvanta::PopupBuilder b(world, "CoinShopPopup", "shop_title", {900, 1080});
    b.Space(190).Message("shop_sink_to_earn", 90).Space(200).Message("shop_nothing_for_money", 150, 38).CloseButton();
    auto* popup = b.Build<CoinShopPopup>();
    GameObject* body = b.body();
    const float top = b.contentTop();

    // The balance.
    GameObject* balance = kit::Node(world, "Balance", body, {0, top - 95}, {420, 130});
    auto* pill = balance->AddComponent<engine::Image>();
    pill->SetColor(engine::Color::Hex(0x0B2545, 0.85f));
    pill->SetCornerRadius(65);
    auto* coin = kit::Node(world, "Coin", balance, {-130, 0}, {96, 96})->AddComponent<engine::Image>();
    coin->SetSprite(engine::Resources::LoadSprite("Match/Coin"));
    engine::Text* amount = kit::Label(world, "Coins", balance, "", {50, 0}, {260, 110}, 64, kit::PANEL_GOLD);
    amount->SetBold(true);
    CoinTextUpdater::Attach(balance, amount, coin->gameObject());

    // The rewarded-coins slot: coins for a rewarded ad, pressable while one is loaded.
    GameObject* slot = kit::Node(world, "RewardedCoinsSlot", body, {0, top - 380}, {760, 150});
    // The popup holds the slot rather than the button, so hiding the slot takes along whatever is
    // built inside it.
    popup->rewardedCoinsSlot = slot;
    BuildRewardedCoinsButton(world, slot, {0, 0}, {760, 130}, REWARDED_COINS);
    BackToPreviousLayer(popup);
    return popup;
}

// The managers of the remote-configured popups and of the rating, once per run.
void EnsurePopupManagers(World& world) {
    // Not behind a guard like the managers below, so it runs on each build of the popups and has
    // to bear being repeated.
    Orvanta::ConnectAdsToPopups();
    // Instance covers a manager that has registered itself, the search one that is in the world
    // but not returned by Instance. Without these tests, building the scene again would add a
    // second manager beside the one kept by DontDestroyOnLoad.
    if (!Orvanta::RemoteConfigPopupsManager::Instance() && !world.FindObjectOfType<Orvanta::RemoteConfigPopupsManager>(true)) {
        GameObject* g = world.Create("RemoteConfigPopupsManager");
        g->DontDestroyOnLoad();
        auto* m = g->AddComponent<Orvanta::RemoteConfigPopupsManager>();
        m->remoteKey = "PopupsConfig";
        m->defaultJsonResourceName = "RemoteConfigPopups";
        // The menu is a layer of the game scene: arriving in that scene counts the session, and arriving
        // back in it from anywhere but the start-up scenes is a return to the menu.
        m->appStartTargetScene = "Game";
        m->menuSceneName = "Game";
        m->ignoredSceneNames = {"Splash", "Intro"};
    }
    if (!Orvanta::RateNativo::Instance() && !world.FindObjectOfType<Orvanta::RateNativo>(true)) {
        GameObject* g = world.Create("RateNativo");
        g->DontDestroyOnLoad();
        g->AddComponent<Orvanta::RateNativo>();
    }
}

Orvanta::RatePopup* BuildRatePopup(World& world) {
    Orvanta::PopupBuilder b(world, "RatePopup", "rate_title", {900, 1110});
    b.Message("rate_message", 150, 44).Space(150);
    b.Button("rate_now", {}).Button("rate_later", {}, "Match/ButtonBlue").Button("rate_never", {}, "Match/ButtonBlue");
    auto* popup = b.Build<Orvanta::RatePopup>();
    popup->_popupName = "RatePopup";
    popup->_priority = 1;
    // Wired by position, in the order of the Button calls above: 0 is rate_now, 1 rate_later, 2
    // rate_never. Reordering those calls without these lines would swap what the buttons do.
    popup->rateButton = b.buttons()[0];
    popup->closeButtons = {b.buttons()[1]};
    popup->notShowAgainButton = b.buttons()[2];
    GameObject* stars = kit::Node(world, "Stars", b.body(), {0, b.contentTop() - 75}, {700, 140});
    // Taking 2 from i centres five stars, at -280, -140, 0, 140 and 280; at 120 wide they leave
    // gaps of 20. They are plain images with no button on them, so they do not pick a rating.
    for (int i = 0; i < 5; ++i) {
        auto* star = kit::Node(world, "Star", stars, {(i - 2) * 140.f, 0}, {120, 120})->AddComponent<engine::Image>();
        star->SetSprite(engine::Resources::LoadSprite("Review/Star"));
        star->SetColor(kit::PANEL_GOLD);
    }
    return popup;
}

Orvanta::RemoteConfigPopup* BuildTipsPopup(World& world) {
    Orvanta::PopupBuilder b(world, "TipsPopup", "tips_title", {900, 700});
    b.Message("tips_message", 260, 44).CloseButton("button_ok");
    auto* popup = b.Build<Orvanta::RemoteConfigPopup>();
    popup->_popupName = "TipsPopup";
    popup->_priority = 5;
    return popup;
}

}  // namespace

// One BuildScope spans the whole build, up to the return. The results go out by two ways: settings
// and coin shop through both the manager's fields and the returned struct, the stores and the
// fades through the manager alone, and the rate, tips and exit popups through the struct alone.
ShellPopups BuildShellPopups(World& world, GameManager& manager) {
    World::BuildScope scope(world);
    ShellPopups out;
    kit::CreateManager(world);
    manager._Fades = BuildFades(world);

    SettingsPopup* settings = BuildSettings(world);
    manager.settingsPopup = settings;
    out.settings = settings->gameObject();
    CoinShopPopup* shop = BuildCoinShop(world);
    manager.coinShopPopup = shop;
    out.coinShop = shop->gameObject();
    manager.avatarStorePopup = BuildAvatarStorePopup(world);
    manager.shipStorePopup = BuildShipStorePopup(world);

    EnsurePopupManagers(world);
    out.rate = BuildRatePopup(world)->gameObject();
    out.tips = BuildTipsPopup(world)->gameObject();
    // Unlike the two managers, this object is neither looked for first nor kept across loads, so
    // it belongs to the scene being built.
    world.Create("RemoteConfigMoments")->AddComponent<RemoteConfigMoments>();

    Orvanta::PopupBuilder exit(world, "ExitPopup", "exit_title", {900, 720});
    exit.Message("exit_message", 120, 44).Button("exit_quit", {}).Button("exit_stay", {}, "Match/ButtonBlue");
    auto* exitPopup = exit.Build<Orvanta::ExitPopup>();
    exitPopup->exitButton = exit.buttons()[0];
    // No CloseButton was added to this popup, so exit_stay does the closing.
    exitPopup->closeButtons = {exit.buttons()[1]};
    out.exit = exitPopup->gameObject();
    return out;
}
