// The coin counter: the rolling number, coin flights that pay exactly once whatever happens to their
// counter, the rewarded-coins button and the coin-shop button.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ads/Ads.h"
#include "analytics/EventManager.h"
#include "data/CoinButtons.h"
#include "data/CoinTextUpdater.h"
#include "data/DataAccess.h"
#include "data/Screens.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Time.h"
#include "engine/ui/Camera.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/ParticleEmitter.h"

using namespace Kelvast;
using engine::GameObject;
using engine::ParticleEmitter;

namespace {

// Starts each test with a balance of 200 coins and records every increase, so a test can check
// both the final balance and how many payments led to it. A double payment followed by a
// correction would show up in the record.
class CoinCounter : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Log::SetEchoLevel(engine::LogLevel::Error);
        eng = std::make_unique<engine::Engine>(engine::EngineConfig::ForTests());
        eng->renderEnabled = false;
        Orvanta::EventManager::SetLogFileName("");
        DataAccess::ResetRunState();
        Screens::ResetToDefaults();
        DataAccess::SetCurrentCoins(START);
        // Every raise of the balance, as the setter sees it (before the new value is stored).
        credits = std::make_shared<std::vector<int>>();
        // The event fires before the new balance is stored, so the difference to CurrentCoins is
        // the amount gained: 240 arriving while 200 is stored records 40. Decreases are ignored.
        // The lambda holds its own share of the vector, so the record lives as long as the
        // subscription.
        creditWatch = engine::Subscription(DataAccess::OnCoinAmountChange, [c = credits](int v) {
            if (v > DataAccess::CurrentCoins()) c->push_back(v - DataAccess::CurrentCoins());
        });
    }
    void TearDown() override {
        // The world goes first, since counters that disappear pay out the coins they still have in
        // flight. Only then are the watch, the ads provider and the balance reset, so nothing
        // leaks into the next test.
        eng.reset();
        creditWatch.Reset();
        Orvanta::Ads::SetProvider(nullptr);
        Screens::ResetToDefaults();
        DataAccess::ResetRunState();
    }

    // Builds the smallest working counter: a host object with a text for the number and an icon as
    // the place the coins fly to. With a parent given, the counter belongs to that part of the
    // scene.
    CoinTextUpdater* MakeCounter(const char* name = "Counter", GameObject* parent = nullptr) {
        engine::World::BuildScope scope(eng->world());
        GameObject* host = eng->world().Create(name, parent);
        auto* label = eng->world().Create("Amount", host)->AddComponent<engine::Text>();
        GameObject* icon = eng->world().Create("Coin", host);
        icon->transform().SetPosition({500, 1700, 0});
        return CoinTextUpdater::Attach(host, label, icon);
    }
    // Reads the number the player sees, which lags behind the real balance during a roll.
    static int Shown(CoinTextUpdater* c) { return std::stoi(c->coinText->text()); }
    void StepSeconds(float s) { eng->StepSeconds(s, 1.f / 60); }
    int Credited() const {
        int n = 0;
        for (int c : *credits) n += c;
        return n;
    }

    static constexpr int START = 200;
    std::unique_ptr<engine::Engine> eng;
    std::shared_ptr<std::vector<int>> credits;
    engine::Subscription creditWatch;
};

// Runs the same reward through each way a flight can end. Whatever happens, the balance must rise
// by 40 in one single change: early when the flight is cut short, at landing otherwise.
TEST_F(CoinCounter, CoinsAreCreditedExactlyOnceOnEveryPath) {
    constexpr int COINS = 40;
    struct Case {
        const char* name;
        bool counter;                                  // a counter is on screen when the reward comes
        std::function<void(engine::World&, CoinTextUpdater*)> midFlight;  // what happens while the coins fly
        bool paidAtOnce;                               // credited before the flight could have landed
    };
    const Case cases[] = {
        {"the flight lands", true, nullptr, false},
        {"the counter is disabled", true, [](engine::World&, CoinTextUpdater* c) { c->SetEnabled(false); }, true},
        {"the counter's object is hidden", true,
         [](engine::World&, CoinTextUpdater* c) { c->gameObject()->SetActive(false); }, true},
        {"the counter is destroyed", true,
         [](engine::World& w, CoinTextUpdater* c) { w.Destroy(c->gameObject()); }, true},
        {"the scene is left", true, [](engine::World& w, CoinTextUpdater*) { w.ClearScene(); }, true},
        {"no counter is active", false, nullptr, true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        DataAccess::SetCurrentCoins(START);
        credits->clear();
        CoinTextUpdater* counter = k.counter ? MakeCounter() : nullptr;
        // Lets the new counter live through a frame before the reward arrives.
        eng->Step(1.f / 60);
        // This reference turns empty when the counter is destroyed, whereas the plain pointer
        // would dangle. After the interruption only this one may be used.
        engine::Ref<CoinTextUpdater> alive = counter;

        // Without an active counter there is nothing to fly to, so the coins are credited at once.
        CoinTextUpdater::RewardCoinsAt({100, 300, 0}, COINS);
        if (counter) {
            EXPECT_EQ(counter->CoinsInFlight(), COINS);
            eng->Step(1.f / 60);
            auto* particles = counter->gameObject()->GetComponentInChildren<ParticleEmitter>();
            ASSERT_NE(particles, nullptr);
            EXPECT_EQ(particles->particleCount(), COINS) << "one particle per coin";
            // Short enough that the coins are still in the air, which makes the unchanged balance
            // below meaningful.
            StepSeconds(0.3f);
            EXPECT_EQ(DataAccess::CurrentCoins(), START) << "nothing is paid while the coins fly";
            if (k.midFlight) k.midFlight(eng->world(), counter);
            eng->Step(1.f / 60);  // deferred destruction happens at the end of the frame
        }
        if (k.paidAtOnce) {
            EXPECT_EQ(DataAccess::CurrentCoins(), START + COINS);
        }
        StepSeconds(2.f);  // well past the particles' lifetime
        // Skipped when the case destroyed the counter. Otherwise it is switched off and on again,
        // because disabling pays open flights and a flight already paid must not be paid a second
        // time.
        if (CoinTextUpdater* c = alive.Get()) {
            c->SetEnabled(false);  // and disabling afterwards pays nothing more
            c->gameObject()->SetActive(true);
            c->SetEnabled(true);
            StepSeconds(0.5f);
        }
        EXPECT_EQ(DataAccess::CurrentCoins(), START + COINS);
        EXPECT_EQ(Credited(), COINS);
        // The total alone could hide a payment made in parts, so the number of changes is checked
        // too.
        EXPECT_EQ(credits->size(), 1u) << "one balance change per flight";
        // Clears this case's counter away, so that the last case really runs with none active.
        if (GameObject* g = alive ? alive->gameObject() : nullptr) eng->world().Destroy(g);
        eng->world().ClearScene();
        eng->Step(1.f / 60);
    }
}

TEST_F(CoinCounter, FlightsOfOneCounterCutShortTogetherPayTheirSumOnce) {
    CoinTextUpdater* counter = MakeCounter();
    eng->Step(1.f / 60);
    counter->EmitCoinsFromPosition({0, 0, 0}, 100);
    // The first flight is half a second old when the second begins, and both are still open when
    // the counter goes: 100 + 25 = 125 must be paid, nothing lost and nothing doubled.
    StepSeconds(0.5f);
    counter->EmitCoinsFromPosition({0, 0, 0}, 25);
    EXPECT_EQ(counter->FlightCount(), 2);
    eng->world().Destroy(counter->gameObject());
    eng->Step(1.f / 60);
    EXPECT_EQ(DataAccess::CurrentCoins(), START + 125);
    EXPECT_EQ(Credited(), 125);
}

TEST_F(CoinCounter, TheCoinsFlyIntoTheIconAndArriveWithinTheirLifetime) {
    CoinTextUpdater* counter = MakeCounter();
    eng->Step(1.f / 60);
    counter->EmitCoinsFromPosition({100, 300, 0}, 30);
    auto* particles = counter->gameObject()->GetComponentInChildren<ParticleEmitter>();
    ASSERT_NE(particles, nullptr);
    EXPECT_EQ(particles->attractionTarget.Get(), counter->coinImage.Get());
    EXPECT_EQ(particles->transform().position(), engine::Vec3(100, 300, 0));
    // Copied, together with the reference below, because the effect removes itself after paying
    // and the plain pointer is then no longer valid.
    const float lifetime = particles->startLifetime;
    engine::Ref<ParticleEmitter> effect = particles;
    // The payment is pinned between two moments: 0.05 s before the lifetime ends nothing is paid,
    // and 0.05 s after it everything is.
    StepSeconds(lifetime - 0.05f);
    EXPECT_EQ(DataAccess::CurrentCoins(), START);
    StepSeconds(0.1f);
    EXPECT_EQ(DataAccess::CurrentCoins(), START + 30);
    eng->Step(1.f / 60);
    EXPECT_FALSE(effect) << "the effect goes away once it has paid";
}

TEST_F(CoinCounter, TheStartSizeComesFromTheSquaredReferenceResolution) {
    // 1080 * 1080 + 1920 * 1920 = 4852800, the squared diagonal, and 121.32 is that number divided
    // by 40000.
    EXPECT_NEAR(CoinTextUpdater::CoinStartSize(), 121.32f, 1e-3f);  // 1080 x 1920
    std::vector<std::string> lines;
    // The hook keeps a reference to the local vector, so it is removed again before the test ends.
    int hook = engine::Log::AddHook([&](engine::LogLevel, const std::string& line) { lines.push_back(line); });
    // On an overlay canvas sizes are canvas pixels; seen through a camera 10 units tall, the same
    // pixels are 1920 / 10 times fewer units.
    GameObject* canvas = engine::Canvas::CreateOverlay(eng->world(), "Canvas")->gameObject();
    CoinTextUpdater* overlayCounter = MakeCounter("OverlayCounter", canvas);
    // The orthographic size is half the visible height, so 5 means 10 units for 1920 pixels, or
    // 192 pixels to a unit. The world counter's coins are therefore 121.32 / 192, about 0.63
    // units.
    eng->world().Create("Camera")->AddComponent<engine::Camera>()->orthographicSize = 5;
    CoinTextUpdater* worldCounter = MakeCounter("WorldCounter");
    eng->Step(1.f / 60);
    overlayCounter->EmitCoinsFromPosition({0, 0, 0}, 5);
    worldCounter->EmitCoinsFromPosition({0, 0, 0}, 5);
    engine::Log::RemoveHook(hook);
    auto* overlay = overlayCounter->gameObject()->GetComponentInChildren<ParticleEmitter>();
    auto* seen = worldCounter->gameObject()->GetComponentInChildren<ParticleEmitter>();
    ASSERT_TRUE(overlay && seen);
    EXPECT_NEAR(overlay->startSize, 121.32f, 1e-3f);
    EXPECT_NEAR(seen->startSize, 121.32f / 192.f, 1e-4f);
    // One line for each of the two bursts.
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "referenceResolution: 4852800"), 2);
}

TEST_F(CoinCounter, TheNumberRollsToEveryNewBalanceAndTheLastChangeWins) {
    CoinTextUpdater* counter = MakeCounter();
    eng->Step(1.f / 60);
    EXPECT_EQ(Shown(counter), START);

    DataAccess::SetCurrentCoins(250);
    std::vector<int> seen;
    // 18 frames of 1/60 s make up the whole 0.3 s roll. From 200 to 250 that is about 2.8 coins a
    // frame, so the first frame shows 202 or 203, well under the limit of 215 below.
    for (int i = 0; i < 18; ++i) {  // 0.3 s
        eng->Step(1.f / 60);
        seen.push_back(Shown(counter));
    }
    EXPECT_EQ(seen.back(), 250);
    EXPECT_EQ(counter->currentValue, 250);
    // The number may only climb during the roll; a drop would mean it had restarted or overshot.
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
    EXPECT_GT(seen.front(), START);
    EXPECT_LT(seen.front(), 215) << "the first step is one frame of a linear 0.3 s roll";
    EXPECT_LT(seen[seen.size() / 2], 250) << "it passes through intermediate values";

    // A change in the middle of a roll rolls on from what is shown.
    DataAccess::SetCurrentCoins(1000);
    // Half of the roll from 250 to 1000, so the number is somewhere in between when the balance
    // changes again.
    StepSeconds(0.15f);
    const int midway = Shown(counter);
    DataAccess::SetCurrentCoins(100);
    eng->Step(1.f / 60);
    // A single frame later the number is already falling, so the new roll has replaced the old one
    // instead of running beside it.
    EXPECT_LT(Shown(counter), midway);
    StepSeconds(0.35f);
    EXPECT_EQ(Shown(counter), 100);
}

TEST_F(CoinCounter, AHiddenCounterShowsTheBalanceAtOnceWhenShownAgain) {
    CoinTextUpdater* counter = MakeCounter();
    eng->Step(1.f / 60);
    counter->gameObject()->SetActive(false);
    DataAccess::SetCurrentCoins(640);
    counter->gameObject()->SetActive(true);
    // No frame is stepped after the object is shown: activation itself must bring the number up to
    // date, without rolling from the old 200.
    EXPECT_EQ(Shown(counter), 640);
    DataAccess::SetCurrentCoins(650);
    eng->Step(1.f / 60);
    EXPECT_GE(Shown(counter), 640) << "the next roll starts from what is shown";
}

// ---------------------------------------------------------------------------------------------------
// The buttons

class FakeRewardedAds : public Orvanta::IAdsProvider {
public:
    bool loaded = false;
    int shows = 0;
    // The reward callback is kept here until the test calls it, which lets a test decide when the
    // reward is earned, how often, and what has disappeared in the meantime.
    std::function<void()> pending;
    bool IsRewardedAdLoaded() override { return loaded; }
    void ShowRewarded(std::function<void()> onRewardEarned) override {
        ++shows;
        // Showing an ad uses it up, so the button has to wait for the next one to load.
        loaded = false;
        pending = std::move(onRewardEarned);
    }
};

// Adds a fake ads provider and a record of reward events to the coin fixture, so the buttons can
// be followed from the press through the ad to the balance.
class CoinButtons : public CoinCounter {
protected:
    void SetUp() override {
        CoinCounter::SetUp();
        Orvanta::Ads::SetProvider(&ads);
        sent = engine::Subscription(Orvanta::EventManager::OnSent(),
                                    [this](const std::string& name, const std::vector<Orvanta::EventManager::Parameter>& p) {
                                        // Only the first parameter of each reward event is kept,
                                        // as text; other events pass by unrecorded.
                                        if (name == "ad_reward_custom" && !p.empty()) rewardEvents.push_back(p[0].TextValue());
                                    });
    }
    void TearDown() override {
        // The listener writes into this fixture, so it is dropped first. The base class then takes
        // the provider away while the fake ads object still exists.
        sent.Reset();
        CoinCounter::TearDown();
    }
    // Builds the button at a known position, so a test can check where the coins start. The text
    // and amount are set after the component is added, and the test that reads the label steps a
    // frame first.
    ButtonCoinsReward* MakeRewardButton(int coins, GameObject* parent = nullptr) {
        engine::World::BuildScope scope(eng->world());
        GameObject* g = eng->world().Create("FreeCoins", parent);
        g->transform().SetPosition({300, 900, 0});
        g->AddComponent<engine::Button>();
        auto* reward = g->AddComponent<ButtonCoinsReward>();
        reward->coinsText = eng->world().Create("Label", g)->AddComponent<engine::Text>();
        reward->coinsAmount = coins;
        return reward;
    }
    static bool Pressable(ButtonCoinsReward* r) { return r->button->interactable(); }

    FakeRewardedAds ads;
    engine::Subscription sent;
    std::vector<std::string> rewardEvents;
};

TEST_F(CoinButtons, TheRewardedButtonIsPressableExactlyWhileAnAdIsLoaded) {
    ButtonCoinsReward* reward = MakeRewardButton(50);
    eng->Step(1.f / 60);
    EXPECT_EQ(reward->coinsText->text(), "+50");
    EXPECT_FALSE(Pressable(reward));
    ads.loaded = true;
    // Setting the flag tells nobody; the event is what makes the button look again. The check
    // follows directly, with no frame in between.
    Orvanta::Ads::OnRewardedLoaded().Invoke();
    EXPECT_TRUE(Pressable(reward));
    reward->button->onClick.Invoke();
    EXPECT_EQ(ads.shows, 1);
    EXPECT_FALSE(Pressable(reward)) << "until the next ad has loaded";
}

TEST_F(CoinButtons, ARewardFliesFromTheButtonIntoTheBalanceBesideItAndIsPaidOnceWithOneEvent) {
    // A second counter outside the shop is there to be passed over: the reward has to go to the
    // one under the same parent as the button.
    CoinTextUpdater* elsewhere = MakeCounter("MenuCounter");
    GameObject* shop = eng->world().Create("Shop");
    CoinTextUpdater* counter = MakeCounter("ShopCounter", shop);
    ButtonCoinsReward* reward = MakeRewardButton(50, shop);
    ads.loaded = true;
    eng->Step(1.f / 60);
    reward->OnClick();
    ASSERT_TRUE(ads.pending);
    EXPECT_EQ(DataAccess::CurrentCoins(), START) << "nothing before the reward is earned";
    ads.pending();
    // The repeated call must change nothing, so 50 coins are in flight rather than 100, and only
    // one event is sent.
    ads.pending();  // a network that calls back twice
    EXPECT_EQ(counter->CoinsInFlight(), 50);
    EXPECT_EQ(elsewhere->FlightCount(), 0);
    auto* particles = counter->gameObject()->GetComponentInChildren<ParticleEmitter>();
    ASSERT_NE(particles, nullptr);
    EXPECT_EQ(particles->transform().position(), engine::Vec3(300, 900, 0)) << "from the button";
    StepSeconds(2.f);
    EXPECT_EQ(DataAccess::CurrentCoins(), START + 50);
    EXPECT_EQ(rewardEvents, std::vector<std::string>{"extra_coins"});
}

TEST_F(CoinButtons, ARewardThatArrivesAfterTheButtonAndCounterAreGoneIsStillPaid) {
    MakeCounter();
    ButtonCoinsReward* reward = MakeRewardButton(75);
    ads.loaded = true;
    eng->Step(1.f / 60);
    reward->OnClick();
    // The button and the counter are gone while the provider still holds the callback. When it is
    // called it may no longer depend on either of them, and with no counter left the 75 coins go
    // straight to the balance.
    eng->world().ClearScene();  // the player left the screen while the ad played
    eng->Step(1.f / 60);
    ads.pending();
    EXPECT_EQ(DataAccess::CurrentCoins(), START + 75);
    EXPECT_EQ(Credited(), 75);
}

TEST_F(CoinButtons, WithoutAnAdAPressGivesNothing) {
    ButtonCoinsReward* reward = MakeRewardButton(50);
    eng->Step(1.f / 60);
    // Calls the handler directly, past the button's own disabled state, so the handler itself has
    // to notice that no ad is loaded.
    reward->OnClick();
    EXPECT_EQ(ads.shows, 0);
    EXPECT_EQ(DataAccess::CurrentCoins(), START);
    EXPECT_TRUE(rewardEvents.empty());
}

TEST_F(CoinButtons, TheShopButtonOpensTheShopUnlessItIsTheActiveLayer) {
    std::vector<Kelvast_Layer> changes;
    engine::Subscription watch(Screens::OnLayerChanged(), [&](Kelvast_Layer l) { changes.push_back(l); });
    OpenCoinsShopButton* shop = nullptr;
    {
        engine::World::BuildScope scope(eng->world());
        GameObject* g = eng->world().Create("Shop");
        g->AddComponent<engine::Button>();
        shop = g->AddComponent<OpenCoinsShopButton>();
    }
    Screens::SetActiveLayer(Kelvast_Layer::Game);
    // Entering the game layer was recorded as well, so the list is emptied to leave only what the
    // presses cause.
    changes.clear();
    shop->button->onClick.Invoke();
    EXPECT_EQ(Screens::ActiveLayer(), Kelvast_Layer::Shop);
    // The shop is now the active layer, so this press must not announce a second change.
    shop->button->onClick.Invoke();
    EXPECT_EQ(changes, std::vector<Kelvast_Layer>{Kelvast_Layer::Shop}) << "a second press does nothing";
}

}  // namespace
