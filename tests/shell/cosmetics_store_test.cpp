// The cosmetics stores as the game scene builds them: purchase and selection rules, price colours that
// follow the balance, purchases that survive a crash, scrolling to the selection, the avatar picture.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "analytics/EventManager.h"
#include "app/scenes/StoreScreens.h"
#include "data/DataAccess.h"
#include "data/MatchServices.h"
#include "data/Screens.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Prefs.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/ScrollView.h"
#include "popups/PopupKit.h"
#include "shell/CosmeticsStore.h"
#include "shell/GameManager.h"

using namespace Kelvast;
using engine::GameObject;

namespace {

// The packaged catalogues: avatars 0 to 3 are free, avatar 4 costs 150, 5 costs 200 and 11 costs 800;
// ship skin 0 is free, 1 costs 300, 2 costs 600, 3 costs 1000.
class Stores : public ::testing::Test {
protected:
    // DataAccess, MatchServices and Screens are reached through static calls, so what one test
    // leaves in them would carry over into the next. They are reset here, before Build creates
    // stores that read them, and again in TearDown.
    void SetUp() override {
        engine::Log::SetEchoLevel(engine::LogLevel::Error);
        eng = std::make_unique<engine::Engine>(engine::EngineConfig::ForTests());
        eng->renderEnabled = false;
        Orvanta::EventManager::SetLogFileName("");
        DataAccess::ResetRunState();
        MatchServices::ResetToDefaults();
        Screens::ResetToDefaults();
        // Keeps the purchase events alone, each as its name and first parameter with a space
        // between, as in "avatar_purchased avatar_4". A purchase event without parameters would be
        // kept as the name with a trailing space.
        sent = engine::Subscription(Orvanta::EventManager::OnSent(),
                                    [this](const std::string& name, const std::vector<Orvanta::EventManager::Parameter>& p) {
                                        if (name.find("purchased") != std::string::npos)
                                            events.push_back(name + " " + (p.empty() ? "" : p[0].TextValue()));
                                    });
        Build();
    }
    // The subscription goes first because its callback writes to this fixture's event list. The
    // engine follows, so the game objects are gone before the static state under them is reset.
    void TearDown() override {
        sent.Reset();
        eng.reset();
        Screens::ResetToDefaults();
        MatchServices::ResetToDefaults();
        DataAccess::ResetRunState();
    }
    // Called again by tests that replace the engine or clear the scene. It needs a live engine and
    // overwrites gm, avatars and ships, so pointers taken from an earlier build must not be used
    // after it.
    void Build() {
        {
            engine::World::BuildScope scope(eng->world());
            gm = eng->world().Create("GameManager")->AddComponent<GameManager>();
            Orvanta::PopupKit::CreateManager(eng->world());
            avatars = BuildAvatarStorePopup(eng->world());
            ships = BuildShipStorePopup(eng->world());
        }
        // Whatever was recorded while building and during these two frames is dropped on the next
        // line, so Sounds() lists only what the test itself causes.
        Step(2);
        MatchServices::ClearRecordedSounds();
    }
    void Step(int frames = 1) { eng->StepFrames(frames); }

    // Clip names in the order they were recorded; comparing the whole vector therefore also
    // catches an extra, missing or swapped sound.
    std::vector<std::string> Sounds() const {
        std::vector<std::string> out;
        for (const PlayedSound& s : MatchServices::RecordedSounds()) out.push_back(s.clip);
        return out;
    }

    std::unique_ptr<engine::Engine> eng;
    // The world owns these three objects. The raw pointers dangle once the engine is reset, until
    // Build sets them again.
    GameManager* gm = nullptr;
    AvatarStorePopup* avatars = nullptr;
    ShipStorePopup* ships = nullptr;
    engine::Subscription sent;
    // Build does not empty this list, so a test that runs several purchases has to do so between
    // them.
    std::vector<std::string> events;
};

TEST_F(Stores, EveryCatalogueItemHasItsButtonInCatalogueOrder) {
    // The sizes are asserted, not merely expected, since the loop below uses one index for both
    // the buttons and the catalogue.
    ASSERT_EQ(avatars->avatarButtonlist.size(), DataAccess::AvatarItemsInfos().size());
    ASSERT_EQ(ships->shipButtonlist.size(), DataAccess::ShipItemsInfos().size());
    for (size_t i = 0; i < avatars->avatarButtonlist.size(); ++i) {
        AvatarButton* b = avatars->avatarButtonlist[i].Get();
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->avatarIndex, static_cast<int>(i));
        EXPECT_EQ(b->gameObject()->name(), "Avatar_" + std::to_string(i));
        EXPECT_EQ(b->IsUnlocked(), DataAccess::AvatarItemsInfos()[i].Price == 0) << "free ones are owned";
        // With fresh state the current avatar is 0, so exactly the first button may show as
        // selected.
        EXPECT_EQ(b->IsSelected(), i == 0);
        EXPECT_EQ(b->avatarEffect->effectFactor, b->IsUnlocked() ? 0.f : 1.f);
    }
    EXPECT_EQ(ships->shipButtonlist[2]->gameObject()->name(), "Ship_2");
    EXPECT_EQ(ships->shipButtonlist[2]->priceText->text(), "600");
    avatars->LoadData();  // a second load only scrolls back
    // Had the second load created its buttons again, the container would hold more children than
    // the list has entries.
    EXPECT_EQ(avatars->avatarContainer->childCount(), static_cast<int>(avatars->avatarButtonlist.size()));
}

TEST_F(Stores, PurchaseAndSelectionRules) {
    enum class Outcome { Bought, Selected, CoinShop, Nothing };
    struct Case {
        const char* name;
        bool ship;
        int item;
        int balance;
        int ownedBefore;    // -1: none besides the free ones
        int currentBefore;  // the current item before the press
        Outcome outcome;
    };
    // The balances sit on the edges of the rule: 150 pays a price of 150 and leaves 0, while 199
    // against 200 and 999 against 1000 each fall one coin short. The owned items come with
    // balances as low as 0, which shows that selecting costs nothing.
    const Case cases[] = {
        {"avatar, exactly affordable", false, 4, 150, -1, 0, Outcome::Bought},
        {"avatar, one coin short", false, 5, 199, -1, 0, Outcome::CoinShop},
        {"avatar, owned (free)", false, 2, 50, -1, 0, Outcome::Selected},
        {"avatar, owned (bought)", false, 11, 0, 11, 2, Outcome::Selected},
        {"avatar, owned and current", false, 3, 500, -1, 3, Outcome::Nothing},
        {"ship skin, affordable", true, 1, 1000, -1, 0, Outcome::Bought},
        {"ship skin, short", true, 3, 999, -1, 0, Outcome::CoinShop},
        {"ship skin, owned", true, 0, 0, 2, 2, Outcome::Selected},
        {"ship skin, owned and current", true, 2, 900, 2, 2, Outcome::Nothing},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // A fresh store for every case, over fresh preferences.
        eng.reset();
        // The subscription made in SetUp does not depend on the engine and lives on through the
        // change, so events from the case before are still listed here.
        events.clear();
        eng = std::make_unique<engine::Engine>(engine::EngineConfig::ForTests());
        eng->renderEnabled = false;
        DataAccess::ResetRunState();
        // Ownership, the current item and the balance are all stored before Build, so the stores
        // start from them as after a restart. In "avatar, owned (bought)", avatar 11 is already
        // unlocked and avatar 2 is current when the buttons are created.
        if (k.ownedBefore >= 0) {
            if (k.ship) DataAccess::SetShipUnlocked(k.ownedBefore, true);
            else DataAccess::SetAvatarUnlocked(k.ownedBefore, true);
        }
        if (k.ship) DataAccess::SetCurrentShip(k.currentBefore);
        else DataAccess::SetCurrentAvatar(k.currentBefore);
        DataAccess::SetCurrentCoins(k.balance);
        Build();
        // The buttons are pressed without opening a store first, so the layer is set by hand. The
        // CoinShop cases need it: it is what PreviousLayer must report after the shop has come up.
        Screens::SetActiveLayer(k.ship ? Kelvast_Layer::ShipStore : Kelvast_Layer::AvatarStore);
        std::vector<int> raised;
        // Both signals feed one list, so a signal from the wrong store fails the comparison too.
        // The subscriptions are made after Build, to leave out anything raised while building, and
        // end with the iteration, before the next one destroys gm.
        engine::Subscription onAvatar(gm->OnAvatarSelected, [&](int i) { raised.push_back(i); });
        engine::Subscription onShip(GameManager::OnShipSelected, [&](int i) { raised.push_back(i); });

        // The casts are needed because pointers to two sibling button classes have no common type
        // for the conditional operator; from here on both kinds are handled through their base.
        BaseStoreButton* pressed = k.ship ? static_cast<BaseStoreButton*>(ships->shipButtonlist[k.item].Get())
                                          : static_cast<BaseStoreButton*>(avatars->avatarButtonlist[k.item].Get());
        BaseStoreButton* before = k.ship ? static_cast<BaseStoreButton*>(ships->shipButtonlist[k.currentBefore].Get())
                                         : static_cast<BaseStoreButton*>(avatars->avatarButtonlist[k.currentBefore].Get());
        // Read before the press, so that the expected balance does not depend on what a purchase
        // does to the button.
        const int price = pressed->Price();
        pressed->PressButton();

        const int current = k.ship ? DataAccess::GetCurrentShipID() : DataAccess::GetCurrentAvatarID();
        const bool owned = k.ship ? DataAccess::IsShipUnlocked(k.item) : DataAccess::IsAvataUnlocked(k.item);
        const std::string event = std::string(k.ship ? "ship_purchased ship_" : "avatar_purchased avatar_") + std::to_string(k.item);
        switch (k.outcome) {
            // Buying also selects. Ship skin 1 at a balance of 1000 leaves 700, becomes the
            // current skin and sends "ship_purchased ship_1"; the spending clip is the only sound,
            // without the selection clip on top.
            case Outcome::Bought:
                EXPECT_EQ(DataAccess::CurrentCoins(), k.balance - price);
                EXPECT_TRUE(owned);
                EXPECT_EQ(current, k.item);
                EXPECT_EQ(events, std::vector<std::string>{event});
                EXPECT_EQ(Sounds(), std::vector<std::string>{gm->spendCoinsClip});
                break;
            case Outcome::Selected:
                EXPECT_EQ(DataAccess::CurrentCoins(), k.balance);
                EXPECT_EQ(current, k.item);
                EXPECT_TRUE(events.empty());
                EXPECT_EQ(Sounds(), std::vector<std::string>{gm->selectAvatarClip});
                break;
            case Outcome::CoinShop:
                EXPECT_EQ(Screens::ActiveLayer(), Kelvast_Layer::Shop);
                EXPECT_EQ(gm->PreviousLayer(), k.ship ? Kelvast_Layer::ShipStore : Kelvast_Layer::AvatarStore)
                    << "closing the shop goes back to the store";
                // Being sent to the coin shop must leave coins, selection, events and sounds as
                // untouched as a press that does nothing, so both outcomes share the checks below.
                [[fallthrough]];
            case Outcome::Nothing:
                EXPECT_EQ(DataAccess::CurrentCoins(), k.balance) << "nothing is charged";
                // The one difference between the two outcomes: the item is unowned when the shop
                // was opened, and owned when it was already the current one.
                EXPECT_EQ(owned, k.outcome == Outcome::Nothing);
                EXPECT_EQ(current, k.currentBefore);
                EXPECT_TRUE(events.empty());
                EXPECT_TRUE(Sounds().empty());
                break;
        }
        const bool changed = k.outcome == Outcome::Bought || k.outcome == Outcome::Selected;
        // A change is announced exactly once, with the pressed index; a refused or pointless press
        // announces nothing.
        EXPECT_EQ(raised, changed ? std::vector<int>{k.item} : std::vector<int>{});
        // The buttons show what is stored: one selected button, the current one.
        EXPECT_TRUE(pressed->IsSelected() == (current == k.item));
        EXPECT_EQ(pressed->IsUnlocked(), owned);
        // When the current item itself was pressed, both pointers are the same button, already
        // checked above. Otherwise the former button gives up its selection only if the press
        // changed something, so after a trip to the coin shop it is still selected.
        if (before != pressed) {
            EXPECT_EQ(before->IsSelected(), !changed);
        }
    }
}

TEST_F(Stores, PriceColoursFollowTheBalanceWhileTheStoreIsOpen) {
    DataAccess::SetCurrentCoins(150);
    avatars->Open();
    Step();
    // Reads the label afresh on each call, so the same lambda serves before and after a balance
    // change.
    auto colour = [&](int i) { return avatars->avatarButtonlist[i]->priceText->color(); };
    const engine::Color affordable = avatars->avatarButtonlist[4]->_AvailablePriceTextColor;
    const engine::Color unaffordable = avatars->avatarButtonlist[4]->_UnavailablePriceTextColor;
    EXPECT_EQ(colour(4), affordable) << "a balance equal to the price pays it";
    EXPECT_EQ(colour(5), unaffordable);
    // No frame is stepped before the next check: the colour has to follow from the balance change
    // itself, not from a later update.
    DataAccess::SetCurrentCoins(149);
    EXPECT_EQ(colour(4), unaffordable) << "at once, with the balance change";
    avatars->avatarButtonlist[4]->PressButton();
    EXPECT_FALSE(DataAccess::IsAvataUnlocked(4));

    // Changes while the store is closed show when it opens again.
    avatars->Close();
    Step();
    DataAccess::SetCurrentCoins(1000);
    avatars->Open();
    Step();
    // Avatar 11 costs 800, so 1000 covers it. The balance rose while the store was closed, which
    // means opening has to refresh the colours.
    EXPECT_EQ(colour(11), affordable);
    avatars->avatarButtonlist[4]->PressButton();
    EXPECT_EQ(DataAccess::CurrentCoins(), 850);
    // The 850 left still cover the 800 of avatar 11. The range starts at 5 because avatar 4 has
    // just been bought.
    for (int i = 5; i <= 11; ++i) EXPECT_EQ(colour(i), affordable) << i;
}

TEST_F(Stores, APurchaseSurvivesACrashRightAfterIt) {
    // The process id in the name keeps test runs going on at the same time out of each other's
    // files.
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("kelvast-store-test-" + std::to_string(::getpid()));
    struct Case {
        const char* name;
        bool ship;
        int item;
    };
    for (const Case& k : {Case{"ship skin", true, 2}, Case{"avatar", false, 5}}) {
        SCOPED_TRACE(k.name);
        std::filesystem::remove_all(dir);
        ASSERT_TRUE(engine::Prefs::Open(dir.string()));
        DataAccess::ResetRunState();
        DataAccess::SetCurrentCoins(1000);
        // The stores from SetUp or from the previous case are still in the world; they are cleared
        // away so that Build does not add a second set.
        eng->world().ClearScene();
        Build();
        if (k.ship) ships->PressShip(k.item);
        else avatars->PressAvatar(k.item);
        // Ship skin 2 costs 600 and leaves 400, avatar 5 costs 200 and leaves 800. The assertion
        // makes sure that something was paid, or the checks after reopening would prove nothing.
        const int paid = DataAccess::CurrentCoins();
        ASSERT_LT(paid, 1000);
        engine::Prefs::Close();  // the process dies: nothing unsaved reaches the disk
        ASSERT_TRUE(engine::Prefs::Open(dir.string()));
        // Balance, ownership and selection are all read back, since saving the payment without the
        // item would lose the player's coins.
        EXPECT_EQ(DataAccess::CurrentCoins(), paid);
        EXPECT_TRUE(k.ship ? DataAccess::IsShipUnlocked(k.item) : DataAccess::IsAvataUnlocked(k.item))
            << "what was paid for is owned";
        EXPECT_EQ(k.ship ? DataAccess::GetCurrentShipID() : DataAccess::GetCurrentAvatarID(), k.item);
        // Leaves the directory, so that neither the next case nor the final removal deletes files
        // the preferences still have open.
        engine::Prefs::UseInMemory();
    }
    std::filesystem::remove_all(dir);
}

TEST_F(Stores, OpeningAStoreScrollsToTheSelection) {
    struct Case {
        int current;
        bool towardsTop;
    };
    for (const Case& k : {Case{0, true}, Case{11, false}}) {
        SCOPED_TRACE(k.current);
        // Unlocked first, so that pressing avatar 11 selects it rather than trying to buy it for
        // 800.
        DataAccess::SetAvatarUnlocked(11, true);
        avatars->PressAvatar(k.current);
        auto* view = avatars->gameObject()->GetComponentInChildren<engine::ScrollView>(true);
        ASSERT_NE(view, nullptr);
        // Starts halfway, so the view has to move whichever end the selection is near.
        view->SetVerticalNormalizedPosition(0.5f);
        avatars->Open();
        eng->StepSeconds(0.5f);
        AvatarButton* selected = avatars->avatarButtonlist[k.current].Get();
        // The expected value comes from the store's own formula, so this shows that the view
        // arrives there; the direction and viewport checks below do not rely on that formula.
        const float expected = StoreScrollResetOnEnable::TargetFor(selected->transform().anchoredPosition().y,
                                                                   avatars->avatarContainer->transform().rect().height);
        EXPECT_NEAR(view->verticalNormalizedPosition(), expected, 1e-3f);
        EXPECT_EQ(view->verticalNormalizedPosition() > 0.5f, k.towardsTop);
        // The whole selected button is inside the viewport.
        engine::Vec3 item[4], port[4];
        selected->transform().GetWorldCorners(item);
        view->viewport->transform().GetWorldCorners(port);
        // Corner 0 is a bottom corner and corner 1 a top one. One unit of slack on each side
        // absorbs rounding.
        EXPECT_GE(item[0].y, port[0].y - 1);
        EXPECT_LE(item[1].y, port[1].y + 1);
        // Closed so that the next case opens the store anew, which is what triggers the scrolling.
        avatars->Close();
        Step();
    }
    // Positions run downwards from 0 to minus the content height, while the scroll value runs from
    // 1 at the top to 0 at the bottom.
    EXPECT_EQ(StoreScrollResetOnEnable::TargetFor(0, 1000), 1.f) << "the top";
    EXPECT_EQ(StoreScrollResetOnEnable::TargetFor(-1000, 1000), 0.f) << "the bottom";
}

TEST_F(Stores, SelectingAnAvatarChangesEveryShownPlayerPictureAtOnce) {
    std::vector<engine::Image*> pictures;
    {
        engine::World::BuildScope scope(eng->world());
        // Two pictures, to show that a selection reaches more than one listener.
        for (int i = 0; i < 2; ++i) {
            GameObject* g = eng->world().Create("PlayerAvatar");
            pictures.push_back(g->AddComponent<engine::Image>());
            g->AddComponent<PlayerAvatarImage>();
        }
    }
    Step();
    EXPECT_EQ(pictures[0]->sprite(), DataAccess::AvatarItemsInfos()[0].Sprite);
    // Avatar 3 is free and so is selected without a purchase. No frame passes before the check, so
    // the pictures must change during the press.
    avatars->PressAvatar(3);
    for (engine::Image* p : pictures) EXPECT_EQ(p->sprite(), DataAccess::AvatarItemsInfos()[3].Sprite);
}

}  // namespace
