// The power-up buttons: prices from the economy table, what the balance can pay, the coin shop when it
// cannot, one power-up per turn, the radar, shield and bomb as the player sees them, the rewarded kind,
// and buttons that work after at most 10 s of real time when the analytics service never starts.
#include <map>

#include "MatchTestWorld.h"
#include "ads/Ads.h"
#include "analytics/EventManager.h"
#include "data/CoinTextUpdater.h"
#include "data/EconomyData.h"
#include "engine/Input.h"
#include "engine/ui/ParticleEmitter.h"
#include "match/PowerUp.h"
#include "match/RadarEffect.h"
#include "popups/Popup.h"
#include "popups/PopupKit.h"
#include "services/RemoteConfigService.h"
#include "shell/Kelvast_SetLayerOnPopup.h"

using namespace Kelvast;

namespace {

// Presses coin-priced, rewarded and tutorial power-up buttons in a headless match and steps
// simulated time to see what happens to coins, armed state, turn and visuals. The fixture adds
// three buttons and a coin shop popup to the shared match world and records click events as text
// lines. Tests start a match, let time pass so the buttons initialize, set a balance and then
// press; a press before initialization meets a disabled button. The service check, the ads
// provider and the time scale are global, so teardown puts them back.
class PowerUps : public kt::MatchTestWorld {
protected:
    void SetUp() override {
        MatchTestWorld::SetUp();
        // The lambda reads serviceUp at every call, so a test can switch the service on or off
        // after SetUp. It captures the fixture, which is why TearDown must replace it.
        PowerUp::IsServiceInitialized() = [this] { return serviceUp; };
        {
            engine::World::BuildScope scope(eng->world());
            engine::GameObject* panel = eng->world().Create("PowerUps", m.matchRoot.Get());
            for (AttackType t : {AttackType::ATOMIC, AttackType::SHIELD, AttackType::RADAR})
                buttons[t] = MakeButton(panel, t, false);
            Orvanta::PopupKit::CreateManager(eng->world());
            shopPopup = Orvanta::PopupBuilder(eng->world(), "CoinShop", "shop_title").Build<Orvanta::Popup>();
            shopPopup->gameObject()->AddComponent<Kelvast_SetLayerOnPopup>()->popup = shopPopup;
            shop = shopPopup->popupObject;
            m.gameManager->coinShopPopup = shopPopup;
        }
        sent = engine::Subscription(Orvanta::EventManager::OnSent(),
                                    [this](const std::string& name, const std::vector<Orvanta::EventManager::Parameter>& p) {
                                        if (name != "powerup_click") return;
                                        std::string line;
                                        // Each parameter becomes "name=value " with a trailing
                                        // space, so an exact comparison against a recorded line
                                        // has to end in a space too.
                                        for (auto& q : p) line += q.eventName + "=" + q.TextValue() + " ";
                                        clicks.push_back(line);
                                    });
        HoldComputer();
    }
    // The global hooks go back before the base teardown: the service check points into this
    // fixture and an ads provider may live on a test's stack, so neither may outlast the test.
    void TearDown() override {
        PowerUp::IsServiceInitialized() = [] { return Orvanta::Services::RemoteConfigService::HasActiveValues(); };
        Orvanta::Ads::SetProvider(nullptr);
        engine::Time::SetTimeScale(1.f);
        MatchTestWorld::TearDown();
    }

    // Builds a button with a separate child object for each visual, so a test can read the active
    // state of the price frame, the glow or the selection on its own. With rewarded set, the
    // button is paid for by an advertisement instead of coins.
    PowerUp* MakeButton(engine::GameObject* parent, AttackType type, bool rewarded) {
        engine::GameObject* g = eng->world().Create(AttackTypeName(type), parent);
        auto* p = g->AddComponent<PowerUp>();
        p->_Kelvast_AttackType = type;
        p->RewardedAdd = rewarded;
        p->button = g->AddComponent<engine::Button>();
        p->_PriceText = eng->world().Create("Price", g)->AddComponent<engine::Text>();
        p->_Selected = eng->world().Create("Selected", g);
        p->_AddIcon = eng->world().Create("Ad", g);
        p->_LoadingRewardedIcon = eng->world().Create("Loading", g);
        p->_CoinFrame = eng->world().Create("Frame", g);
        p->_GlowEffect = eng->world().Create("Glow", g);
        return p;
    }
    // A press on the button, as the pointer's click reaches it: ignored unless it is touchable.
    void Press(PowerUp* p) {
        engine::PointerEventData d;
        p->button->OnPointerClick(d);
    }
    // Both conditions are needed: a button can be interactable while its visual group lets touches
    // pass through, which is how a hidden button is told from a shown one.
    bool Touchable(PowerUp* p) { return p->button->IsInteractable() && engine::VisualGroup::EffectiveBlocksRaycasts(p->gameObject()); }
    // Brings the match to the point where buttons accept presses. The Game layer is set first so
    // that there is a layer to return to when the shop closes, and 0.6 s is enough for the first
    // service check while serviceUp is true.
    void StartReady() {
        m.gameManager->SetActiveLayer(Kelvast_Layer::Game);
        StartStandardMatch();
        StepSeconds(0.6f);
        ASSERT_TRUE(buttons[AttackType::ATOMIC]->initialized());
    }

    // Tests of the waiting path set this to false before starting the match; otherwise the buttons
    // initialize at the first check.
    bool serviceUp = true;
    std::map<AttackType, PowerUp*> buttons;
    engine::Ref<engine::GameObject> shop;
    engine::Ref<Orvanta::Popup> shopPopup;
    engine::Subscription sent;
    // One line per powerup_click event, in sending order. Tests clear it before the press they
    // want to examine.
    std::vector<std::string> clicks;
};

}  // namespace

TEST_F(PowerUps, ABalanceEqualToThePriceBuysItAndOneCoinLessOpensTheShop) {
    StartReady();
    for (AttackType t : {AttackType::ATOMIC, AttackType::SHIELD, AttackType::RADAR}) {
        SCOPED_TRACE(AttackTypeName(t));
        PowerUp* p = buttons[t];
        // The price comes from the data layer rather than a literal, so the test still holds when
        // the economy table changes.
        const int price = DataAccess::GetPowerUpPrice(t);
        // A price of 0 would leave no balance that is too small, and price - 1 would be negative.
        ASSERT_GT(price, 0);
        EXPECT_EQ(p->Price, price);
        EXPECT_EQ(p->_PriceText->text(), std::to_string(price));

        // One coin short: the shop opens, nothing is armed or counted, and the buttons stay usable.
        DataAccess::SetCurrentCoins(price - 1);
        // No refresh is requested here: setting the balance alone has to recolour the price text.
        EXPECT_EQ(p->_PriceText->color(), p->_UnavailableColor);
        clicks.clear();
        Press(p);
        EXPECT_TRUE(shop->activeSelf());
        EXPECT_EQ(m.gameManager->ActiveLayer(), Kelvast_Layer::Shop);
        EXPECT_EQ(DataAccess::CurrentCoins(), price - 1);
        EXPECT_FALSE(m.controller->powerUpUsed);
        ASSERT_EQ(clicks.size(), 1u);
        EXPECT_EQ(clicks[0], std::string("powerup_name=") + AttackTypeName(t) + " cost=" + std::to_string(price) +
                                 " enough_money=no ");
        // No time is stepped after Close, so the popup must hide and the layer must return within
        // the call itself.
        shopPopup->Close();
        EXPECT_FALSE(shop->activeSelf());
        EXPECT_EQ(m.gameManager->ActiveLayer(), Kelvast_Layer::Game);
        EXPECT_TRUE(Touchable(p));
    }
    // Exactly the price: bought, balance 0, counted, armed.
    PowerUp* bomb = buttons[AttackType::ATOMIC];
    DataAccess::SetCurrentCoins(bomb->Price);
    EXPECT_EQ(bomb->_PriceText->color(), bomb->_AvailableColor);
    clicks.clear();
    Press(bomb);
    // The coins go at the press, before a target is chosen; the bomb is only armed at this point.
    EXPECT_EQ(DataAccess::CurrentCoins(), 0);
    EXPECT_EQ(m.controller->atomicBombUsed, 1);
    EXPECT_TRUE(m.controller->powerUpUsed);
    EXPECT_TRUE(local()._bombSelectionActive);
    EXPECT_TRUE(bomb->_Selected->activeSelf());
    ASSERT_EQ(clicks.size(), 1u);
    EXPECT_NE(clicks[0].find("enough_money=yes"), std::string::npos);
    // A second power-up in the same turn is blocked.
    DataAccess::SetCurrentCoins(5000);
    // With 5000 coins the refusal cannot come from the balance, only from the power-up already
    // used in this turn.
    Press(buttons[AttackType::RADAR]);
    EXPECT_EQ(m.controller->radarUsed, 0);
    EXPECT_EQ(DataAccess::CurrentCoins(), 5000);
}

TEST_F(PowerUps, TheBombShootsA3x3BlockAndEndsTheTurnTwoSecondsAfterLanding) {
    StartReady();
    DataAccess::SetCurrentCoins(5000);
    Press(buttons[AttackType::ATOMIC]);
    // The touched square is the centre of the block, so (5, 5) covers x and y from 4 to 6.
    P(5, 5).OnSquareClicked();
    // The armed flag drops when the bomb has landed, so the two seconds checked below are counted
    // from here.
    ASSERT_TRUE(StepUntil([&] { return !local()._bombSelectionActive; }, 10.f));
    int revealed = 0;
    for (int x = 4; x <= 6; ++x)
        for (int y = 4; y <= 6; ++y) revealed += P(x, y).isRevealed ? 1 : 0;
    EXPECT_EQ(revealed, 9);
    // Nine revealed in the block and nine on the whole board together prove that nothing outside
    // the block was opened.
    EXPECT_EQ(Revealed(playerBoard()), 9) << "the standard fleet has no ship there to sink";
    // At 1.8 s the two-second pause is still running; the wait after it then sees the turn pass to
    // the computer.
    StepSeconds(1.8f);
    EXPECT_TRUE(local().IsMyTurn());
    ASSERT_TRUE(StepUntil([&] { return m.controller->currentTurnPlayer.Get() == &ai(); }, 5.f));
    // The next turn change gives the buttons back.
    EXPECT_FALSE(buttons[AttackType::RADAR]->_Selected->activeSelf());
}

TEST_F(PowerUps, TheShieldGoesOnTheTouchedOwnShipEndsTheTurnAndHidesWhenNoShipCanTakeOne) {
    StartReady();
    DataAccess::SetCurrentCoins(5000);
    Press(buttons[AttackType::SHIELD]);
    EXPECT_TRUE(local()._shieldSelectionActive);
    // The boards are named after the side that shoots at them: computerBoard() holds the local
    // player's own ships, and playerBoard() holds the computer's.
    auto& fleet = computerBoard().ShipsInGame;
    for (auto& s : fleet) EXPECT_TRUE(s->_WaitingForShield);
    engine::PointerEventData d;
    fleet[2]->OnPointerDown(d);  // the player touches one of their own ships
    EXPECT_TRUE(fleet[2]->Shielded());
    EXPECT_FALSE(local()._shieldSelectionActive);
    // The local turn is over within the touch itself, but the computer's turn begins later, hence
    // the stepping before currentTurnPlayer is compared.
    EXPECT_FALSE(local().IsMyTurn());
    for (auto& s : fleet) EXPECT_FALSE(s->_WaitingForShield);
    ASSERT_TRUE(StepUntil([&] { return m.controller->currentTurnPlayer.Get() == &ai(); }, 5.f));
    EXPECT_EQ(m.controller->shieldUsed, 1);

    // Every own ship shielded or sunk: the shield button hides at the next refresh; one free ship shows it.
    for (auto& s : fleet) s->_Shielded = true;
    fleet[0]->_Shielded = false;
    // The only ship without a shield is sunk, so both reasons for refusing a ship are present at
    // once: five or more are shielded and one is gone.
    fleet[0]->_Sunk = true;
    // The ship fields were written directly, which tells the button nothing, so the refresh is
    // called by hand.
    buttons[AttackType::SHIELD]->SetVisuals();
    EXPECT_FALSE(Touchable(buttons[AttackType::SHIELD]));
    fleet[5]->_Shielded = false;
    buttons[AttackType::SHIELD]->SetVisuals();
    EXPECT_TRUE(Touchable(buttons[AttackType::SHIELD]));
}

TEST_F(PowerUps, TheRadarShowsTracesOverEveryComputerShipSunkOrNotThenEndsTheTurn) {
    StartReady();
    ShipInGame* single = playerBoard().ShipsInGame[6].Get();  // size 1 at (9, 0)
    // Every ship gets its own trace object, and the loop after this adds the image whose alpha is
    // read later.
    for (auto& s : playerBoard().ShipsInGame) s->_RadarTrace = eng->world().Create("Trace", s->gameObject());
    for (auto& s : playerBoard().ShipsInGame) s->_RadarTrace->AddComponent<engine::Image>();
    // One ship is sunk before the radar starts, to show that sunk ships get a trace as well. The
    // hit also keeps the turn with the player, so the radar can still be bought.
    ASSERT_TRUE(Shoot(9, 0));
    ASSERT_TRUE(single->_Sunk);
    DataAccess::SetCurrentCoins(5000);
    Press(buttons[AttackType::RADAR]);
    // The ship at (9, 0) sits in a corner, so its ring is cut to (8, 0), (8, 1) and (9, 1): three
    // squares and the ship make 4.
    EXPECT_EQ(Revealed(playerBoard()), 4) << "the radar reveals no square (the sunk ship and its ring only)";
    ASSERT_NE(eng->world().FindObjectOfType<RadarEffect>(), nullptr);
    // 3.2 s lies inside the radar's 4 s, and the further second below brings the total to 4.2 s,
    // just past its end.
    StepSeconds(3.2f);
    for (auto& s : playerBoard().ShipsInGame) {
        EXPECT_TRUE(s->_RadarTrace->activeSelf());
        EXPECT_GT(s->_RadarTrace->GetComponent<engine::Image>()->alpha(), 0.5f);
    }
    EXPECT_TRUE(local().IsMyTurn());
    StepSeconds(1.f);
    EXPECT_FALSE(local().IsMyTurn()) << "the turn ends after the radar's 4 s";
    EXPECT_EQ(eng->world().FindObjectOfType<RadarEffect>(), nullptr);
    StepSeconds(3.f);
    for (auto& s : playerBoard().ShipsInGame) EXPECT_FALSE(s->_RadarTrace->activeSelf());
}

TEST_F(PowerUps, WithoutTheAnalyticsServiceTheButtonsWorkAfterTenSecondsOfRealTime) {
    serviceUp = false;
    // At this scale 10 s of real time are about 1 s of game time, so a limit measured in game time
    // would still be far off when the buttons are expected to work.
    engine::Time::SetTimeScale(0.1f);  // game time crawls; the limit is real time
    StartStandardMatch();
    PowerUp* bomb = buttons[AttackType::ATOMIC];
    const double start = engine::Time::unscaledTime();
    while (engine::Time::unscaledTime() - start < 9.4) Step(0.1f);
    // The two waits stop at 9.4 s and 10.6 s, on either side of the 10 s limit, with room for the
    // size of a step and the interval between checks.
    EXPECT_FALSE(bomb->button->IsInteractable());
    EXPECT_FALSE(bomb->initialized());
    while (engine::Time::unscaledTime() - start < 10.6) Step(0.1f);
    EXPECT_TRUE(bomb->initialized());
    EXPECT_TRUE(bomb->button->IsInteractable());
    for (auto& [t, p] : buttons) EXPECT_TRUE(p->button->IsInteractable()) << AttackTypeName(t);
}

TEST_F(PowerUps, OfflineTheDefaultServiceCheckFallsBackAndAPurchaseStillWorks) {
    // Replaces the fixture's flag with the check that TearDown also installs, so the wait depends
    // on the remote config service.
    PowerUp::IsServiceInitialized() = [] { return Orvanta::Services::RemoteConfigService::HasActiveValues(); };
    // The service keeps static state, so values left by an earlier test are dropped before it goes
    // offline, and it is reset again at the end.
    Orvanta::Services::RemoteConfigService::Reset();
    Orvanta::Services::RemoteConfigService::SetOffline(true);
    StartStandardMatch();
    StepSeconds(5.f);
    EXPECT_FALSE(buttons[AttackType::RADAR]->button->IsInteractable());
    // 5 s and 5.5 s add up to 10.5 s, just past the limit; after the first 5 s the button had to
    // be still disabled.
    StepSeconds(5.5f);
    ASSERT_TRUE(buttons[AttackType::RADAR]->button->IsInteractable());
    DataAccess::SetCurrentCoins(1000);
    Press(buttons[AttackType::RADAR]);
    EXPECT_EQ(DataAccess::CurrentCoins(), 1000 - DataAccess::GetPowerUpPrice(AttackType::RADAR));
    EXPECT_EQ(clicks.size(), 1u);
    Orvanta::Services::RemoteConfigService::Reset();
}

TEST_F(PowerUps, WhenTheServiceIsUpTheButtonsWorkAtTheFirstCheck) {
    StartStandardMatch();
    StepSeconds(0.6f);
    EXPECT_TRUE(buttons[AttackType::SHIELD]->button->IsInteractable());
}

namespace {
// Stands in for an advertisement network. It pays the reward inside ShowRewarded, so a press has
// its full effect before it returns, and shown counts how many advertisements were requested.
class FakeAds : public Orvanta::IRewardedAdsProvider {
public:
    bool loaded = false;
    int shown = 0;
    bool IsRewardedAdLoaded() override { return loaded; }
    void ShowRewarded(std::function<void()> onRewardEarned) override {
        ++shown;
        onRewardEarned();
    }
};
}  // namespace

TEST_F(PowerUps, ARewardedButtonWaitsForAnAdAndGrantsThePowerUpWithoutCoins) {
    FakeAds ads;
    Orvanta::Ads::SetProvider(&ads);
    PowerUp* rewarded = nullptr;
    {
        engine::World::BuildScope scope(eng->world());
        // Made before the match starts, so it goes through the same initialization as the others.
        // It is not in the buttons map, so loops over the map skip it.
        rewarded = MakeButton(m.matchRoot.Get(), AttackType::ATOMIC, true);
    }
    StartReady();
    rewarded->SetVisuals();
    EXPECT_FALSE(rewarded->button->IsInteractable()) << "no advertisement ready";
    EXPECT_TRUE(rewarded->_LoadingRewardedIcon->activeSelf());
    EXPECT_FALSE(rewarded->_CoinFrame->activeSelf());
    ads.loaded = true;
    // Changing the flag notifies nobody; the button learns that an advertisement is ready through
    // this event.
    Orvanta::Ads::OnRewardedLoaded().Invoke();
    EXPECT_TRUE(rewarded->button->IsInteractable());
    EXPECT_TRUE(rewarded->_AddIcon->activeSelf());
    // With an empty balance, any charge or coin check would show up as a changed balance or an
    // open shop.
    DataAccess::SetCurrentCoins(0);
    Press(rewarded);
    EXPECT_EQ(ads.shown, 1);
    EXPECT_TRUE(local()._bombSelectionActive);
    EXPECT_EQ(DataAccess::CurrentCoins(), 0);
    EXPECT_FALSE(shop->activeSelf());
    // The facade with no provider never has one ready and never grants anything.
    Orvanta::Ads::SetProvider(nullptr);
    EXPECT_FALSE(Orvanta::Ads::IsRewardedAdLoaded());
    bool granted = false;
    // With no provider the callback is dropped, not called later or with a failure value.
    Orvanta::Ads::ShowRewarded([&] { granted = true; });
    EXPECT_FALSE(granted);
}

TEST_F(PowerUps, DuringTheTutorialOnlyTheStepsPowerUpShowsFreeAndGlowing) {
    MatchServices::Table tutorial;
    // The cached step and the stored progress are both set to 1, and both before the match starts,
    // so the buttons see one consistent tutorial step.
    tutorial.tutorialCachedStep = [] { return 1; };
    MatchServices::Install(tutorial);
    engine::Prefs::SetInt(DataAccess::TUTORIAL_PROGRESS, 1);  // the step that teaches the bomb
    DataAccess::SetTutorialAvailable(true);
    StartReady();
    for (auto& [t, p] : buttons) {
        SCOPED_TRACE(AttackTypeName(t));
        EXPECT_EQ(p->Price, 0);
        EXPECT_TRUE(p->_GlowEffect->activeSelf());
        // Price and glow are the same on all three buttons; only being touchable separates the
        // power-up being taught from the other two.
        EXPECT_EQ(Touchable(p), t == AttackType::ATOMIC);
    }
    DataAccess::SetCurrentCoins(0);
    Press(buttons[AttackType::ATOMIC]);
    EXPECT_TRUE(local()._bombSelectionActive);
}

TEST_F(PowerUps, SinkRewardsFlyFromTheEconomyTableIntoTheScenesCounter) {
    // Without these hooks the match has no link to the counter, and sinking a ship would start no
    // flight.
    CoinTextUpdater::InstallMatchHooks();
    CoinTextUpdater* counter = nullptr;
    {
        engine::World::BuildScope scope(eng->world());
        engine::GameObject* coins = eng->world().Create("Coins");
        counter = CoinTextUpdater::Attach(coins, nullptr, nullptr);
    }
    StartReady();
    DataAccess::SetCurrentCoins(100);
    ASSERT_TRUE(Shoot(9, 0));  // a size-1 computer ship
    const int reward = DataAccess::GetSinkShipReward(1);
    ASSERT_EQ(counter->FlightCount(), 1);
    auto* particles = counter->gameObject()->GetComponentInChildren<engine::ParticleEmitter>();
    ASSERT_NE(particles, nullptr);
    // The particles are counted after one step, when the flight has emitted them.
    Step();
    // Live and arrived particles are added, so one that lands early is still counted.
    EXPECT_EQ(particles->particleCount() + particles->arrivedCount(), reward) << "one particle per coin";
    EXPECT_EQ(DataAccess::CurrentCoins(), 100) << "nothing is paid while the coins fly";
    // The flight ends with the particles' lifetime, and only then is the reward paid: 100 before
    // landing, 100 + reward after it.
    StepSeconds(particles->startLifetime + 0.1f);
    EXPECT_EQ(counter->FlightCount(), 0);
    EXPECT_EQ(DataAccess::CurrentCoins(), 100 + reward);
    EXPECT_EQ(DataAccess::GetSinkShipReward(1), EconomyTable::GetSinkShipReward(1));
    EXPECT_EQ(DataAccess::GetPowerUpPrice(AttackType::BASIC), 0);
}

TEST_F(PowerUps, ANewMatchStartsWithNothingInFlightAndNothingArmed) {
    StartReady();
    // As when the last ship sank under a bomb: the attack flag and an armed power-up were left set.
    local()._isAnimatingAttack = true;
    local()._shieldSelectionActive = true;
    // Deactivating the match root is how these tests leave a match; the next start has to clear
    // what was left set.
    m.matchRoot->SetActive(false);
    Step();
    StartStandardMatch();
    EXPECT_FALSE(local()._isAnimatingAttack);
    EXPECT_FALSE(local()._bombSelectionActive || local()._shieldSelectionActive);
    EXPECT_TRUE(Shoot(4, 4)) << "the player can shoot in the new match";
}

TEST_F(PowerUps, AFinishedMatchSellsNothingAndTakesNoShotsThoughTheWinnersTurnIsStillOn) {
    m.gameManager->SetActiveLayer(Kelvast_Layer::Game);
    // The computer gets a single ship of size 1, so one hit ends the match while the shooter keeps
    // the turn.
    StartMatch(kt::StandardFleet(), {kt::Ship(1, 5, 5)});
    StepSeconds(0.6f);
    ASSERT_TRUE(Shoot(5, 5));  // the computer's only ship: the winning hit
    ASSERT_EQ(m.gameManager->ActiveLayer(), Kelvast_Layer::Win);
    ASSERT_TRUE(local().IsMyTurn()) << "a hit gives another shot, so the turn is still on";
    DataAccess::SetCurrentCoins(5000);
    clicks.clear();
    for (auto& [t, p] : buttons) {
        Press(p);
        // A direct call skips the button's interactable state, so UsePowerUp must itself refuse
        // after the match is over.
        p->UsePowerUp();  // and past the button, as a scene's own binding would call it
        EXPECT_FALSE(p->_Selected->activeSelf()) << AttackTypeName(t);
        EXPECT_FALSE(Touchable(p)) << AttackTypeName(t);
    }
    EXPECT_EQ(DataAccess::CurrentCoins(), 5000);
    EXPECT_TRUE(clicks.empty());
    EXPECT_FALSE(local()._bombSelectionActive || local()._shieldSelectionActive);
    EXPECT_EQ(m.controller->atomicBombUsed + m.controller->shieldUsed + m.controller->radarUsed, 0);
    const int revealed = Revealed(playerBoard());
    // (4, 4) borders the sunk ship, the other three squares lie far from it; all must be refused.
    for (auto [x, y] : {std::pair{0, 0}, {9, 9}, {0, 5}, {4, 4}}) EXPECT_FALSE(Shoot(x, y)) << x << "," << y;
    // A shot reveals its square only when it lands, so time passes before the counts are compared.
    StepSeconds(2.f);
    EXPECT_EQ(Revealed(playerBoard()), revealed);
    // Own ships cannot be shielded either, even if a shield had been armed.
    ShipInGame* own = computerBoard().ShipsInGame[0].Get();
    // Puts the ship into the waiting state without a purchase, so the touch below is refused
    // because of the finished match and not for want of an armed shield.
    own->SetWaitingForShield();
    engine::PointerEventData d;
    own->OnPointerDown(d);
    EXPECT_FALSE(own->Shielded());
}

TEST_F(PowerUps, AShieldPlacedInTheComputersTurnProtectsTheShipAndPassesNoTurn) {
    StartReady();
    DataAccess::SetCurrentCoins(5000);
    // A miss leaves the turn with the player for one more second, which is the gap the purchase
    // needs.
    ASSERT_TRUE(Shoot(5, 5));  // water: the turn ends one second after the shot lands
    ASSERT_TRUE(local().IsMyTurn());
    Press(buttons[AttackType::SHIELD]);  // bought in that second, still armed across the turn change
    ASSERT_TRUE(StepUntil([&] { return ai().IsMyTurn(); }, 5.f));
    ASSERT_TRUE(local()._shieldSelectionActive);
    ShipInGame* own = computerBoard().ShipsInGame[2].Get();
    engine::PointerEventData d;
    own->OnPointerDown(d);
    EXPECT_TRUE(own->Shielded());
    EXPECT_FALSE(local()._shieldSelectionActive);
    for (auto& s : computerBoard().ShipsInGame) EXPECT_FALSE(s->_WaitingForShield);
    // Placing a shield in one's own turn ends that turn. Three seconds are stepped here to catch a
    // delayed turn change that the same placement might start in the computer's turn.
    StepSeconds(3.f);
    EXPECT_EQ(m.controller->currentTurnPlayer.Get(), &ai());
    EXPECT_TRUE(ai().IsMyTurn());
    EXPECT_FALSE(local().IsMyTurn()) << "only one side is in a turn";
}

TEST_F(PowerUps, LeavingTheMatchLayerDuringTheRadarTakesItAwayAndTheNextMatchsButtonsWork) {
    // During the radar: the effect goes with the abandoned match and the next match's buttons work.
    StartReady();
    DataAccess::SetCurrentCoins(5000);
    Press(buttons[AttackType::RADAR]);
    // One second into the radar's four, so its end is still pending when the match is left.
    StepSeconds(1.f);
    ASSERT_NE(eng->world().FindObjectOfType<RadarEffect>(), nullptr);
    m.matchRoot->SetActive(false);
    StepSeconds(1.f);
    EXPECT_EQ(eng->world().FindObjectOfType<RadarEffect>(), nullptr);
    StartStandardMatch();
    // Six seconds exceed what the old radar had left, so a surviving timer would have ended the
    // new match's turn by now.
    StepSeconds(6.f);
    EXPECT_EQ(eng->world().FindObjectOfType<RadarEffect>(), nullptr);
    EXPECT_TRUE(local().IsMyTurn()) << "no radar of the old match ends a turn of the new one";
    for (auto& [t, p] : buttons) EXPECT_TRUE(Touchable(p)) << AttackTypeName(t);
}

TEST_F(PowerUps, AStartWaitCutShortByTheLayerSwitchGoesOnWhenTheLayerIsShownAgain) {
    serviceUp = false;
    StartStandardMatch();
    PowerUp* bomb = buttons[AttackType::ATOMIC];
    const double start = engine::Time::unscaledTime();
    while (engine::Time::unscaledTime() - start < 3) Step(0.1f);
    m.matchRoot->SetActive(false);
    while (engine::Time::unscaledTime() - start < 5) Step(0.1f);
    // The timeline is 3 s of waiting, hidden until 5 s, then waiting again until 9.4 s, all on the
    // same real-time clock.
    StartStandardMatch();
    while (engine::Time::unscaledTime() - start < 9.4) Step(0.1f);
    EXPECT_FALSE(bomb->initialized()) << "the limit counts from the first start";
    serviceUp = true;
    // The match was hidden in between, so the button can only initialize now if its wait was taken
    // up again.
    StepSeconds(0.6f, 0.1f);
    EXPECT_TRUE(bomb->initialized());
    for (auto& [t, p] : buttons) EXPECT_TRUE(p->button->IsInteractable()) << AttackTypeName(t);
}
