// The end-of-match windows: the reward and its count-up, the rewarded multiplication, the end-of-match
// event and the crediting on home and play again, and both entrances, on bare components stepped frame
// by frame (the economy of the default table: 0 per enemy ship sunk, 50 per own ship afloat, 100 for a
// win, multiplier 2).
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "ads/Ads.h"
#include "analytics/EventManager.h"
#include "data/DataAccess.h"
#include "data/EconomyData.h"
#include "data/LoseWindow.h"
#include "data/MatchSummary.h"
#include "data/Screens.h"
#include "data/WinWindow.h"
#include "engine/DataFiles.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Time.h"
#include "engine/storage_temp_dir.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "services/RemoteConfigService.h"

using namespace Kelvast;
using Orvanta::Services::RemoteConfigService;

namespace {

// An ads manager that has a rewarded ad exactly when told, and records what the window asks of it.
class FakeAds : public Orvanta::IAdsProvider {
public:
    // Read again on each query, so a test can flip it between frames to make an ad arrive late.
    bool loaded = false;
    bool grant = true;  // the player watches to the end
    std::vector<std::string> calls;
    bool IsRewardedAdLoaded() override { return loaded; }
    // The request is recorded even when no ad is loaded. The callback runs inside the call itself,
    // so with an ad the reward has already been handled when the press returns. Without an ad, or
    // with grant false, it is dropped and never runs later.
    void ShowRewarded(std::function<void()> onRewardEarned) override {
        calls.push_back("rewarded");
        if (loaded && grant) onRewardEarned();
    }
    void ShowBanner(bool collapsible) override { calls.push_back(collapsible ? "banner collapsible" : "banner"); }
    void DestroyBanner() override { calls.push_back("destroy banner"); }
    void ShowInterstitialAd() override { calls.push_back("interstitial"); }
};

// A copy of one analytics event with its parameters as text. A parameter name sent twice keeps its
// last value.
struct Sent {
    std::string name;
    std::map<std::string, std::string> params;
};

// Ads, screens, remote config, the economy table and the match source are global, so each test
// sets them up anew and puts them back afterwards. Otherwise one test would see the providers or
// coins of the one before.
class EndWindows : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Log::SetEchoLevel(engine::LogLevel::Error);
        engine::EngineConfig config;
        config.inMemoryPrefs = true;
        eng = std::make_unique<engine::Engine>(config);
        eng->renderEnabled = false;
        engine::DataFiles::SetDirectory(dir.str());
        RemoteConfigService::Reset();
        // With these values a won match with 10 sunk and 3 afloat pays 10 * 0 + 3 * 50 + 100 =
        // 250. Sinking pays nothing, so the sunk count can vary without changing an expected
        // reward.
        RemoteConfigService::SetServerValues({{"Economy", R"({"EconomyData":{"finalRewards":{
            "enemyShipDestroyed":0,"alliedShipSaved":50,"victoryBonus":100,"rewardedMultiplier":2}}})"}});
        RemoteConfigService::FetchAndActivateNow();
        // Comes after the activation, so that the table cannot keep values from before the ones
        // just served.
        EconomyTable::Reset();
        DataAccess::ResetRunState();
        Screens::ResetToDefaults();
        Orvanta::Ads::SetProvider(&ads);
        // Hands out the current value of summary at each call, so a test may change the match
        // after SetUp. An empty optional stands for no match at all.
        MatchSummary::SetSource([this] { return summary; });
        sent = engine::Subscription(Orvanta::EventManager::OnSent(),
                                    [this](const std::string& name, const std::vector<Orvanta::EventManager::Parameter>& p) {
                                        Sent s{name, {}};
                                        // A parameter carries its own name in eventName, which
                                        // serves as the key here.
                                        for (auto& q : p) s.params[q.eventName] = q.TextValue();
                                        events.push_back(s);
                                    });
    }
    void TearDown() override {
        // The subscription goes first, so nothing sent while the engine shuts down is recorded.
        // The engine goes before the match source and the ads provider, which its windows may
        // still reach until then.
        sent = {};
        eng.reset();
        MatchSummary::SetSource(nullptr);
        // The provider is a pointer to a member of this fixture and the match source captures
        // this, so both must be withdrawn before the fixture is destroyed.
        Orvanta::Ads::SetProvider(nullptr);
        Screens::ResetToDefaults();
        EconomyTable::Reset();
        RemoteConfigService::Reset();
        DataAccess::ResetRunState();
        engine::DataFiles::SetDirectory("");
    }

    // A finished match: enemy ships sunk, own ships afloat, the winner.
    void Finished(int sunk, int afloat, bool win) {
        // Starts from a blank summary, so nothing set for an earlier match carries over.
        summary = MatchSummary{};
        summary->enemyShipsSunk = sunk;
        summary->ownShipsAfloat = afloat;
        summary->LocalWinner = win;
        summary->startTime = engine::Clock::UtcNow();
    }

    // The position given here is the place of rest the entrance has to end at. The coins button,
    // for example, is built at y -90, starts its entrance at 500 and must come back to -90.
    engine::GameObject* Element(engine::GameObject* root, const char* name, engine::Vec2 at) {
        engine::GameObject* g = eng->world().CreateUI(name, root);
        g->transform().SetAnchoredPosition(at);
        return g;
    }
    // A win window with every element it animates, hidden until Open.
    WinWindow* MakeWin() {
        engine::World::BuildScope scope(eng->world());
        engine::GameObject* root = engine::Canvas::CreateOverlay(eng->world(), "Win")->gameObject();
        // Deactivated before the window component is added, so that the opening happens in Open,
        // when all the references below are set.
        root->SetActive(false);
        auto* w = root->AddComponent<WinWindow>();
        w->coinsText = eng->world().CreateUI("Coins", root)->AddComponent<engine::Text>();
        w->_RewardedButton = Element(root, "Rewarded", {0, 0});
        w->_BackgroundImage = Element(root, "Background", {0, 0})->AddComponent<engine::Image>();
        w->_Wings = Element(root, "Wings", {0, -440});
        w->_CoinsButton = Element(root, "CoinsButton", {330, -90});
        w->_WinText = Element(root, "WinText", {0, -700});
        w->_CoinsEarnedPanel = Element(root, "Panel", {0, -40});
        w->_BottomButtons = Element(root, "BottomButtons", {0, 230});
        w->_BottomBackground = Element(root, "BottomBackground", {0, 260});
        w->confettiContainer = Element(root, "Confetti", {0, 0});
        // A factory rather than an object: each opening makes a new sheet, which the window holds
        // in confettiObject until it is hidden.
        w->confettiPrefab = [](engine::GameObject* parent) { return engine::World::Get().CreateUI("Sheet", parent); };
        return w;
    }
    // Built in the same order as the win window: inactive root first, then the component, then its
    // references. The flags stand 400 to either side, as they are expected to turn in opposite
    // directions.
    LoseWindow* MakeLose() {
        engine::World::BuildScope scope(eng->world());
        engine::GameObject* root = engine::Canvas::CreateOverlay(eng->world(), "Lose")->gameObject();
        root->SetActive(false);
        auto* w = root->AddComponent<LoseWindow>();
        w->coinsText = eng->world().CreateUI("Coins", root)->AddComponent<engine::Text>();
        w->_BackgroundGroup = Element(root, "Background", {0, 0})->AddComponent<engine::VisualGroup>();
        w->_HangingSign = Element(root, "Sign", {0, -300});
        w->_CoinsButton = Element(root, "CoinsButton", {330, -90});
        w->_Floatie = Element(root, "Floatie", {0, -60});
        w->_LeftFlag = Element(root, "LeftFlag", {-400, -700});
        w->_RightFlag = Element(root, "RightFlag", {400, -700});
        return w;
    }
    // Activating the root is what opens the window. The engine time at that moment becomes the
    // zero that At counts from.
    void Open(EndWindow* w) {
        w->gameObject()->SetActive(true);
        opened = engine::Time::time();
    }
    // Only deactivates, so the same window can be opened again with its elements and references
    // intact.
    void Close(EndWindow* w) { w->gameObject()->SetActive(false); }
    void Step() { eng->Step(1.f / 60); }
    // Steps until `t` seconds after the window opened.
    void At(double t) {
        while (engine::Time::time() - opened < t - 1e-6) Step();
    }
    static float Y(const engine::Ref<engine::GameObject>& g) { return g->transform().anchoredPosition().y; }
    static float X(const engine::Ref<engine::GameObject>& g) { return g->transform().anchoredPosition().x; }
    // Counts over the whole test, not per opening, since events is never cleared.
    int EndGameEvents() const {
        int n = 0;
        for (auto& e : events) n += e.name == "end_game" ? 1 : 0;
        return n;
    }

    engine_test::TempDir dir;
    std::unique_ptr<engine::Engine> eng;
    FakeAds ads;
    std::optional<MatchSummary> summary;
    engine::Subscription sent;
    std::vector<Sent> events;
    double opened = 0;
};

}  // namespace

TEST_F(EndWindows, TheRewardPaysSunkEnemyShipsOwnShipsAfloatAndTheVictoryAndCountsUpOverTwoSeconds) {
    struct Case {
        int sunk, afloat;
        bool win;
        int reward;
    };
    // The rewards are 3 * 50 + 100 = 250, 10 * 50 + 100 = 600, 0 + 100 = 100, and 0 for a loss
    // with nothing afloat.
    for (Case c : {Case{10, 3, true, 250}, Case{10, 10, true, 600}, Case{10, 0, true, 100}, Case{4, 0, false, 0}}) {
        SCOPED_TRACE(testing::Message() << c.sunk << " sunk, " << c.afloat << " afloat, win " << c.win);
        Finished(c.sunk, c.afloat, c.win);
        EXPECT_EQ(EndWindow::ComputeReward(), c.reward);
        WinWindow* w = MakeWin();
        Open(w);
        At(1.0);
        // For 250 this accepts 125 within 13, a few frames of counting either way. For a reward of
        // 0 the added 1 still leaves a valid tolerance.
        EXPECT_NEAR(w->CoinsEarned(), c.reward / 2, c.reward / 20 + 1) << "linear: half way after one second";
        At(2.1);
        EXPECT_EQ(w->CoinsEarned(), c.reward);
        EXPECT_EQ(w->coinsText->text(), std::to_string(c.reward));
        eng->world().Destroy(w->gameObject());
        // A frame passes between the destruction and the next case, which builds a window of its
        // own.
        Step();
    }
    // The banner is removed, then shown collapsible a frame later.
    EXPECT_EQ(std::vector<std::string>(ads.calls.begin(), ads.calls.begin() + 2),
              (std::vector<std::string>{"destroy banner", "banner collapsible"}));
    // Without a match there is nothing to pay.
    summary.reset();
    EXPECT_EQ(EndWindow::ComputeReward(), 0);
}

TEST_F(EndWindows, TheRewardedOfferDoublesTheCoinsOncePerOpeningAndShowsOnlyWithAnAd) {
    Finished(10, 3, true);
    WinWindow* w = MakeWin();
    Open(w);
    At(0.5);
    EXPECT_FALSE(w->_RewardedButton->activeSelf()) << "no ad loaded";
    // A press without an ad must not use up the offer: the button still has to appear below once
    // an ad is loaded.
    w->PressRewarded();
    At(2.5);
    EXPECT_EQ(w->CoinsEarned(), 250) << "without an ad the reward never comes";
    ads.loaded = true;
    // A single frame is enough, so the window has to look for an ad while it is open and not just
    // when it opens.
    Step();
    EXPECT_TRUE(w->_RewardedButton->activeSelf()) << "shown as soon as an ad is ready";

    // The fake grants the reward within the press, so the hidden button and the event can be
    // checked before any frame runs.
    w->PressRewarded();
    EXPECT_FALSE(w->_RewardedButton->activeSelf());
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.back().name, "ad_reward_custom");
    EXPECT_EQ(events.back().params["type"], "double_coins");
    At(3.5);
    // The second count-up runs from 250 to 500 over two seconds from the press at about 2.52, so
    // at 3.5 it is roughly half way, near 373.
    EXPECT_NEAR(w->CoinsEarned(), 375, 15);
    At(4.6);
    EXPECT_EQ(w->CoinsEarned(), 500);
    w->PressRewarded();
    // Calls the reward handler directly as well, so the limit must hold in the handler and not
    // just in the button.
    w->RewardedHasBeenUsed();
    At(7);
    EXPECT_EQ(w->CoinsEarned(), 500) << "once per opening";
    EXPECT_FALSE(w->_RewardedButton->activeSelf());

    // Opened anew: the count starts over and the offer is back.
    Close(w);
    Open(w);
    At(0.2);
    EXPECT_TRUE(w->_RewardedButton->activeSelf());
    At(2.1);
    EXPECT_EQ(w->CoinsEarned(), 250);

    // A reward that arrives during the count-up doubles the whole reward.
    Close(w);
    Open(w);
    At(0.6);
    w->PressRewarded();
    // The press at 0.6 restarts the two seconds, so the count ends at about 2.6. The target is 2 *
    // 250 = 500, not twice the roughly 75 coins shown at the press.
    At(2.7);
    EXPECT_EQ(w->CoinsEarned(), 500);
}

TEST_F(EndWindows, LeavingSendsOneEndOfMatchEventThenCreditsTheCoinsShownOnce) {
    DataAccess::SetCurrentCoins(1000);
    // The 2, 1 and 0 are the power-up uses expected in the event below. The start lies 76.4
    // seconds back, which is cut to 76 and leaves 0.6 seconds of real time before the value would
    // become 77.
    summary = MatchSummary{true, 10, 3, 2, 1, 0, true, engine::Clock::UtcNow() - std::chrono::milliseconds(76400)};
    std::vector<std::string> order;
    Screens::Table screens;
    // Writes down how many end_game events exist when the screen changes, which proves that the
    // event is sent before leaving.
    screens.pressHome = [&] { order.push_back("home after " + std::to_string(EndGameEvents()) + " event(s)"); };
    screens.pressPlayAgain = [&] { order.push_back("again"); };
    Screens::Install(screens);

    WinWindow* w = MakeWin();
    Open(w);
    At(1.0);
    // Taken half way through the count-up, at about 125, so that crediting the full 250 by mistake
    // would be noticed.
    const int shown = w->CoinsEarned();
    ASSERT_GT(shown, 0);
    ASSERT_LT(shown, 250);
    w->PressHome();
    EXPECT_EQ(DataAccess::CurrentCoins(), 1000 + shown) << "the amount shown at the press";
    EXPECT_EQ(order, (std::vector<std::string>{"home after 1 event(s)"}));
    ASSERT_EQ(EndGameEvents(), 1);
    // Refers into the events vector, so it must not be used after a further event is recorded. All
    // its checks therefore come before the second press.
    const Sent& e = events.back();
    EXPECT_EQ(e.params.at("game_result"), "win");
    EXPECT_EQ(e.params.at("coins"), std::to_string(shown));
    EXPECT_EQ(e.params.at("time_played"), "76") << "whole seconds since the match start";
    EXPECT_EQ(e.params.at("atomic_bomb_uses"), "2");
    EXPECT_EQ(e.params.at("shield_uses"), "1");
    EXPECT_EQ(e.params.at("radar_uses"), "0");
    EXPECT_EQ(e.params.at("powerup_yes_no"), "yes");
    // A second press of the same opening (home or play again) credits nothing more.
    w->PressHome();
    w->PressPlayAgain();
    EXPECT_EQ(DataAccess::CurrentCoins(), 1000 + shown);
    EXPECT_EQ(EndGameEvents(), 1);
    // The later presses must not reach the screen actions either, not just leave the coins alone.
    EXPECT_EQ(order.size(), 1u);
}

TEST_F(EndWindows, ALostMatchCreditsNothingAndPlayAgainGoesBackToPlacementAfterAnInterstitial) {
    DataAccess::SetCurrentCoins(300);
    // This match is worth 6 * 0 + 0 * 50 = 0, and no victory bonus is added.
    Finished(6, 0, false);
    LoseWindow* w = MakeLose();
    Open(w);
    At(3);
    EXPECT_EQ(w->CoinsEarned(), 0) << "the lose window runs no reward routine";
    // Drops what the opening recorded, so the list checked below holds just the calls made by the
    // press.
    ads.calls.clear();
    // No screen actions are installed here, so the press runs through the defaults restored in
    // SetUp.
    w->PressPlayAgain();
    EXPECT_EQ(DataAccess::CurrentCoins(), 300);
    // Guards the index size() - 2 below. The end of the old match has to be reported before the
    // start of the new one.
    ASSERT_GE(events.size(), 2u);
    const Sent& end = events[events.size() - 2];
    EXPECT_EQ(end.name, "end_game");
    EXPECT_EQ(end.params.at("game_result"), "lose");
    EXPECT_EQ(end.params.at("coins"), "0");
    EXPECT_EQ(events.back().name, "start_game");
    EXPECT_EQ(events.back().params.at("source"), "replay");
    EXPECT_EQ(ads.calls, (std::vector<std::string>{"destroy banner", "interstitial"}));
    EXPECT_EQ(Screens::ActiveLayer(), Kelvast_Layer::PreMatch);
}

TEST_F(EndWindows, TheWinEntranceBringsEveryElementInOnTimeAndAHiddenWindowLeavesThemInPlace) {
    Finished(10, 3, true);
    WinWindow* w = MakeWin();
    Open(w);
    // Checked before any frame has run: opening must move the elements to their starting places at
    // once, or they would flash at rest for a frame. The values are set directly, so exact
    // comparison works.
    EXPECT_EQ(Y(w->_Wings), 500);
    EXPECT_EQ(Y(w->_CoinsButton), 500);
    EXPECT_EQ(w->_WinText->transform().localScale().x, 0);
    EXPECT_EQ(X(w->_CoinsEarnedPanel), 1000);
    EXPECT_EQ(Y(w->_BottomButtons), -700);
    EXPECT_EQ(Y(w->_BottomBackground), -700);
    EXPECT_EQ(w->_BackgroundImage->alpha(), 0);
    EXPECT_NE(w->confettiObject.Get(), nullptr);
    // What begins to move at each moment of the entrance.
    struct Moment {
        double at;
        std::vector<std::pair<const char*, std::function<bool()>>> moved;
    };
    const std::vector<Moment> moments = {
        {0.5, {{"background", [&] { return w->_BackgroundImage->alpha() > 0; }}}},
        {1.2, {{"wings", [&] { return Y(w->_Wings) < 500; }}}},
        {2.61, {{"win text", [&] { return w->_WinText->transform().localScale().x > 0; }}}},
        {2.86, {{"coins button", [&] { return Y(w->_CoinsButton) < 500; }},
                {"coins panel", [&] { return X(w->_CoinsEarnedPanel) < 1000; }}}},
        {3.11, {{"bottom background", [&] { return Y(w->_BottomBackground) > -700; }}}},
        {3.41, {{"bottom buttons", [&] { return Y(w->_BottomButtons) > -700; }}}},
    };
    // Each element must be still 0.04 before its moment and moving 0.05 after it, a margin of two
    // to three frames. The win text is checked at 2.57 and 2.66. Moments must stay in ascending
    // order with more than 0.09 between them, since At cannot go back.
    for (const Moment& m : moments) {
        At(m.at - 0.04);
        for (auto& [what, moved] : m.moved) EXPECT_FALSE(moved()) << what << " before " << m.at;
        At(m.at + 0.05);
        for (auto& [what, moved] : m.moved) EXPECT_TRUE(moved()) << what << " after " << m.at;
    }
    // The last moment above already left the time at about 3.46, so this takes no further step.
    At(3.41);
    EXPECT_EQ(w->CoinsEarned(), 250) << "the count-up is over before the bottom buttons come";
    At(6);
    EXPECT_NEAR(Y(w->_CoinsButton), -90, 0.01);
    EXPECT_NEAR(X(w->_CoinsEarnedPanel), 0, 0.01);
    EXPECT_NEAR(Y(w->_BottomButtons), 230, 0.01);
    EXPECT_NEAR(Y(w->_BottomBackground), 260, 0.01);
    EXPECT_NEAR(Y(w->_Wings), -440, 3.01) << "breathing by up to 3";
    // The wings are still animated long after the entrance has ended, so hiding the window has to
    // stop that motion explicitly.
    EXPECT_TRUE(engine::Tween::IsTweening(w->_Wings.Get()));

    // Hidden in the middle of the entrance, shown again: nothing drifts, the entrance starts over.
    Close(w);
    Open(w);
    At(1.0);
    // At 1.0 the wings, panel and buttons are still waiting at their starting places. Hiding must
    // put them back at rest, or the next opening could take 500 or -700 for the place to return
    // to.
    Close(w);
    EXPECT_EQ(w->confettiObject.Get(), nullptr);
    EXPECT_FALSE(engine::Tween::IsTweening(w->_Wings.Get()));
    EXPECT_NEAR(Y(w->_Wings), -440, 1e-3);
    EXPECT_NEAR(Y(w->_BottomButtons), 230, 1e-3);
    EXPECT_NEAR(X(w->_CoinsEarnedPanel), 0, 1e-3);
    EXPECT_EQ(w->_WinText->transform().localScale().x, 1);
    EXPECT_EQ(w->_BackgroundImage->alpha(), 1);
    Open(w);
    EXPECT_EQ(Y(w->_BottomButtons), -700);
    At(6);
    EXPECT_NEAR(Y(w->_BottomButtons), 230, 0.01);
}

TEST_F(EndWindows, TheLoseEntranceDropsTheSignWavesTheFlagsAndBringsTheCoinsButtonLast) {
    // No match is set, so the entrance must run without a summary.
    LoseWindow* w = MakeLose();
    Open(w);
    // The starting pose before any frame: background invisible, coins button and sign above their
    // places of rest at -90 and -300, sign tilted.
    EXPECT_EQ(w->_BackgroundGroup->alpha, 0);
    EXPECT_EQ(Y(w->_CoinsButton), 90);
    EXPECT_EQ(Y(w->_HangingSign), 350);
    EXPECT_EQ(w->_HangingSign->transform().localRotation(), 17);
    // The checks come in pairs around each start: the background between 0.45 and 0.6, the sign
    // between 1.15 and 1.3, the coins button between 2.65 and 2.8.
    At(0.45);
    EXPECT_EQ(w->_BackgroundGroup->alpha, 0);
    At(0.6);
    EXPECT_GT(w->_BackgroundGroup->alpha, 0);
    EXPECT_GT(w->_LeftFlag->transform().localRotation(), 0);
    EXPECT_LT(w->_RightFlag->transform().localRotation(), 0);
    EXPECT_GT(w->_Floatie->transform().localScale().x, 1);
    At(1.15);
    EXPECT_EQ(Y(w->_HangingSign), 350);
    At(1.3);
    EXPECT_LT(Y(w->_HangingSign), 350);
    At(2.65);
    EXPECT_EQ(Y(w->_CoinsButton), 90);
    At(2.8);
    EXPECT_LT(Y(w->_CoinsButton), 90);
    At(3.6);
    EXPECT_NEAR(Y(w->_HangingSign), -300, 0.01);
    EXPECT_NEAR(w->_HangingSign->transform().localRotation(), 0, 0.01);
    EXPECT_NEAR(Y(w->_CoinsButton), -90, 0.01);
    EXPECT_NEAR(w->_BackgroundGroup->alpha, 1, 1e-3);

    // The flags and the floatie may be anywhere in their motion now, so hiding must bring them
    // back to rotation 0 and scale 1 itself.
    Close(w);
    EXPECT_NEAR(w->_LeftFlag->transform().localRotation(), 0, 1e-3);
    EXPECT_NEAR(w->_Floatie->transform().localScale().x, 1, 1e-3);
    EXPECT_FALSE(engine::Tween::IsTweening(w->_Floatie.Get()));
}
