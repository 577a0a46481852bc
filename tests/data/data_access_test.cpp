// The player data store: keys and encodings of existing installs, coins and milestones, catalogues,
// fleets and the generated opponent.
#include <gtest/gtest.h>

#include <functional>
#include <limits>

#include "analytics/EventManager.h"
#include "data/DataAccess.h"
#include "engine/Log.h"
#include "engine/Prefs.h"
#include "engine/Random.h"
#include "engine/Resources.h"
#include "data/MatchServices.h"
#include "engine/storage_temp_dir.h"
#include "shell/GameManager.h"

using engine::Prefs;
using Kelvast::AttackType;
using Kelvast::DataAccess;

namespace {

// Tests write through DataAccess and check through Prefs, or the other way round, so both must
// start from the same empty store. DataAccess, Prefs, MatchServices and Resources hold their state
// outside the fixture, which is why SetUp puts each of them back instead of relying on the order
// of the tests.
class Store : public ::testing::Test {
protected:
    void SetUp() override {
        // This limits the echo alone. Warnings are still recorded, and a later test counts them
        // through LogCapture.
        engine::Log::SetEchoLevel(engine::LogLevel::Error);
        Prefs::UseInMemory();
        // The switch to memory comes first, so that the deletion empties that store and not one
        // that was active before.
        Prefs::DeleteAll();
        Orvanta::EventManager::SetLogFileName("");
        DataAccess::ResetRunState();
        Kelvast::MatchServices::ResetToDefaults();
        engine::Resources::ResetRoots();
    }
    // Some tests leave the asset root on a missing or temporary directory. Without this reset,
    // suites that run later in the same process would look for their assets there.
    void TearDown() override {
        DataAccess::ResetRunState();
        engine::Resources::ResetRoots();
    }
};

}  // namespace

TEST_F(Store, AFreshInstallReadsTheDefaults) {
    EXPECT_EQ(DataAccess::CurrentCoins(), 200);
    EXPECT_EQ(DataAccess::GetCurrentAvatarID(), 0);
    EXPECT_EQ(DataAccess::GetCurrentShipID(), 0);
    EXPECT_EQ(DataAccess::GetTutorialProgress(), 0);
    // Stored progress 0 is not enough to be in the tutorial; it must also have been made
    // available. That flag belongs to the run, and SetUp clears it.
    EXPECT_FALSE(DataAccess::IsInTutorial()) << "no tutorial in the scene to run it";
    DataAccess::SetTutorialAvailable(true);  // as the game scene's tutorial does
    EXPECT_TRUE(DataAccess::IsInTutorial());
    EXPECT_EQ(DataAccess::GetCurrentTutorialAttackType(), AttackType::BASIC);
    EXPECT_EQ(DataAccess::GetMatchPlayed() + DataAccess::GetVictories() + DataAccess::GetDefeats(), 0);
    EXPECT_FALSE(DataAccess::OpponentInfo().has_value());
    EXPECT_EQ(DataAccess::PlayerInfo().Name, "Captain") << "the localised \"default_username\"";
}

// The keys are spelt out instead of taken from the DataAccess constants, so changing a constant
// fails here. With a changed key, what an installed game has stored under the old one would no
// longer be found and the player would start again from the defaults.
TEST_F(Store, TheStoredKeysAreThoseOfExistingInstalls) {
    DataAccess::SavePlayerInfo(Kelvast::UserInfo("Nemo", 3, 2));
    DataAccess::SetCurrentCoins(150);
    DataAccess::AddMatchPlayed(2);
    DataAccess::AddVictory(1);
    DataAccess::AddDefeat(1);
    DataAccess::SetNextTutorialProgress();
    DataAccess::SetAvatarUnlocked(3, true);
    DataAccess::SetShipUnlocked(12, false);
    EXPECT_EQ(Prefs::GetString("98fh3ioincf398nc2cm1c9dhsmh"), "Nemo");
    EXPECT_EQ(Prefs::GetInt("asdfaiun329hf2e"), 3);
    EXPECT_EQ(Prefs::GetInt("avlceun3o92784ai3u2"), 2);
    EXPECT_EQ(Prefs::GetInt("dgfasf4a322dfasdf"), 150);
    EXPECT_EQ(Prefs::GetInt("aib3qiou287fi2jef2e"), 2);
    EXPECT_EQ(Prefs::GetInt("valci4uno2quncalsi7389o2u"), 1);
    EXPECT_EQ(Prefs::GetInt("acrluich29o8h1pendoiusdfgsda082"), 1);
    // No call above passes 50. It is the fall from the default balance of 200 to the 150 set here,
    // counted by SetCurrentCoins itself.
    EXPECT_EQ(Prefs::GetInt("rcslw84292hfo8w74fgsoliurg"), 50);
    EXPECT_EQ(Prefs::GetInt("fsleufoih2987hf9ueskjf"), 1);
    EXPECT_EQ(Prefs::GetInt("arcs54w9854wviubn4oa8u34bfoq_3", -1), 1);
    // An item's key is the common prefix, an underscore and its id. The fallback of -1 tells a
    // stored 0 from a missing key: locking an item writes 0 and does not delete the entry.
    EXPECT_EQ(Prefs::GetInt("crsiucnqwo8732oqiu3hro3q8u_12", -1), 0);
    EXPECT_EQ(DataAccess::PlayerInfo(), Kelvast::UserInfo("Nemo", 3, 2));
}

TEST_F(Store, OnlyOneReadsAsOwned) {
    struct Case {
        int stored;
        bool owned;
    };
    for (Case c : {Case{1, true}, Case{0, false}, Case{2, false}, Case{-1, false}}) {
        // The raw integer goes in through Prefs because the setters take a bool and could not
        // store 2 or -1. Ownership is a comparison with 1, not a test for non-zero.
        Prefs::SetInt(DataAccess::ItemKey(DataAccess::PP_AvatarUnlocked, 5), c.stored);
        Prefs::SetInt(DataAccess::ItemKey(DataAccess::PP_ShipUnlocked, 5), c.stored);
        EXPECT_EQ(DataAccess::IsAvataUnlocked(5), c.owned) << c.stored;
        EXPECT_EQ(DataAccess::IsShipUnlocked(5), c.owned) << c.stored;
    }
    EXPECT_FALSE(DataAccess::IsAvataUnlocked(6)) << "absent";
}

// SetCurrentCoins notifies before it stores. A listener must use the value it is given, since
// CurrentCoins still returns the previous balance during the call.
TEST_F(Store, SpendingIsCountedOnlyWhenTheBalanceFallsAndListenersSeeTheOldBalance) {
    DataAccess::SetCurrentCoins(1000);
    std::vector<std::pair<int, int>> seen;  // (new, stored during the notification)
    // Subscribing after the first set keeps the step from 200 to 1000 out of the recorded list.
    engine::Subscription s(DataAccess::OnCoinAmountChange,
                           [&](int value) { seen.push_back({value, DataAccess::CurrentCoins()}); });
    DataAccess::SetCurrentCoins(700);
    DataAccess::SetCurrentCoins(900);
    DataAccess::SetCurrentCoins(900);
    // Only the step from 1000 to 700 adds to the counter. The rise to 900 neither adds nor takes
    // back, and setting 900 again counts nothing, although it still notifies.
    EXPECT_EQ(Prefs::GetInt(DataAccess::COINS_SPENT), 300);
    EXPECT_EQ(seen, (std::vector<std::pair<int, int>>{{700, 1000}, {900, 700}, {900, 900}}));
}

// The running totals are 900, 6000, 6100 and 10100. The second call passes 1000 and 5000 at once
// and reports both in rising order, the third passes nothing new, and the last passes 10000. A
// stored flag of 1 per milestone records that it has been reported.
TEST_F(Store, MilestonesAreReportedOnceLowestFirst) {
    std::vector<std::string> events;
    engine::Subscription s(Orvanta::EventManager::OnSent(),
                           [&](const std::string& name, const std::vector<Orvanta::EventManager::Parameter>&) {
                               events.push_back(name);
                           });
    DataAccess::AddTotalCoinsSpent(900);
    EXPECT_TRUE(events.empty());
    DataAccess::AddTotalCoinsSpent(5100);
    EXPECT_EQ(events, (std::vector<std::string>{"Spent_Money_1000", "Spent_Money_5000"}));
    DataAccess::AddTotalCoinsSpent(100);
    DataAccess::AddTotalCoinsSpent(4000);
    EXPECT_EQ(events.size(), 3u);
    EXPECT_EQ(events.back(), "Spent_Money_10000");
    EXPECT_EQ(Prefs::GetInt(DataAccess::COINS_1000_SPENT), 1);
    EXPECT_EQ(Prefs::GetInt(DataAccess::COINS_10000_SPENT), 1);
}

// Steps 0 to 3 are the tutorial. From 4 on the attack type falls back to BASIC, the same answer as
// for step 0, so callers need IsInTutorial to tell the two apart.
TEST_F(Store, TheTutorialTeachesOnePowerUpPerStep) {
    const std::vector<AttackType> expected = {AttackType::BASIC, AttackType::ATOMIC, AttackType::SHIELD,
                                              AttackType::RADAR, AttackType::BASIC, AttackType::BASIC};
    DataAccess::SetTutorialAvailable(true);
    for (int progress = 0; progress < 6; ++progress) {
        Prefs::SetInt(DataAccess::TUTORIAL_PROGRESS, progress);
        EXPECT_EQ(DataAccess::GetCurrentTutorialAttackType(), expected[size_t(progress)]) << progress;
        EXPECT_EQ(DataAccess::IsInTutorial(), progress < 4) << progress;
    }
}

// A new list gives the composition only: ten ships, all at square (0, 0) and facing up, so they
// overlap until something places them.
TEST_F(Store, FleetsAreTheStandardCompositionAndTheHeldListIsShared) {
    auto list = DataAccess::GetNewShipsList();
    std::vector<int> sizes;
    for (auto& s : *list) {
        sizes.push_back(s.size_);
        EXPECT_EQ(s.originSquare_, (engine::Vec2Int{0, 0}));
        EXPECT_EQ(s.direction_, Kelvast::ShipDirection::UPWARDS);
    }
    EXPECT_EQ(sizes, (std::vector<int>{4, 3, 3, 2, 2, 2, 1, 1, 1, 1}));
    auto held = DataAccess::LocalPlayerShips();
    // Comparing the pointers shows that repeated calls hand out one list. A change made by one
    // holder is seen by every other.
    EXPECT_EQ(held.get(), DataAccess::LocalPlayerShips().get());
    EXPECT_EQ(held->size(), 10u);
    auto mine = Kelvast::MakeShipDataList({Kelvast::ShipData(1, {3, 3}, Kelvast::ShipDirection::LEFT)});
    DataAccess::SetAIPlayerShips(mine);
    // The setter keeps the very list it receives, not a copy, so the caller still shares it
    // afterwards.
    EXPECT_EQ(DataAccess::AIPlayerShips().get(), mine.get());
}

TEST_F(Store, PlayerInfoIsAFreshRecordEachTime) {
    Kelvast::UserInfo info = DataAccess::PlayerInfo();
    info.Name = "Changed";
    EXPECT_EQ(DataAccess::PlayerInfo().Name, "Captain");
    // Falling back to the default name is a read and stores nothing, so the key stays absent.
    EXPECT_FALSE(Prefs::HasKey(DataAccess::PP_PlayerName));
}

// Ids must equal positions because an opponent's avatar and ship are drawn as a number from 0 to
// the catalogue size and used as the id. An entry inserted in the middle would also shift the
// items that stored ids refer to.
TEST_F(Store, TheCataloguesArePackagedWithIdsEqualToPositionsAndFreeItemsOwned) {
    auto& avatars = DataAccess::AvatarItemsInfos();
    auto& ships = DataAccess::ShipItemsInfos();
    // These are assertions, not expectations, because with an empty catalogue the loops below
    // would pass without checking anything.
    ASSERT_GE(avatars.size(), 8u);
    ASSERT_GE(ships.size(), 4u);
    int free = 0, priced = 0;
    for (size_t i = 0; i < avatars.size(); ++i) {
        EXPECT_EQ(avatars[i].Id, int(i));
        ASSERT_TRUE(avatars[i].Sprite) << i;
        EXPECT_TRUE(avatars[i].Sprite->isSvg);
        (avatars[i].Price == 0 ? free : priced)++;
        // The store is empty at this point, so a free item counts as owned without the player
        // having unlocked it.
        EXPECT_EQ(DataAccess::IsAvataUnlocked(int(i)), avatars[i].Price == 0);
    }
    EXPECT_GT(free, 0);
    EXPECT_GT(priced, 0);
    for (size_t i = 0; i < ships.size(); ++i) {
        EXPECT_EQ(ships[i].Id, int(i));
        ASSERT_TRUE(ships[i].Sprite);
        ASSERT_TRUE(ships[i].PlaneData);
        EXPECT_TRUE(ships[i].PlaneData->PlaneImage && ships[i].PlaneData->PlaneShadow);
        // Searching backwards from position 0 can match only at the start, which makes this a
        // prefix test.
        EXPECT_EQ(ships[i].PlaneData->PlaneClip.rfind("Sounds/Attack", 0), 0u) << ships[i].PlaneData->PlaneClip;
        EXPECT_EQ(ships[i].Hulls.size(), 4u);
        EXPECT_EQ(ships[i].Wrecks.size(), 4u);
        EXPECT_EQ(DataAccess::IsShipUnlocked(int(i)), ships[i].Price == 0);
    }
    // Equal addresses mean that the second call did not build a new catalogue and that references
    // taken earlier still refer to the current one.
    EXPECT_EQ(&DataAccess::AvatarItemsInfos(), &avatars) << "loaded once";
}

// Each of the four lookups falls back to item 0 and logs a warning. Reading does not repair the
// preference, so a stored 99 would count again if the catalogue grew to hold it.
TEST_F(Store, IdentifiersOutsideTheCatalogueReadAsItemZeroWithAWarning) {
    engine::LogCapture log;
    Prefs::SetInt(DataAccess::PP_Avatar, 99);
    Prefs::SetInt(DataAccess::PP_Ship, -4);
    EXPECT_EQ(DataAccess::GetCurrentAvatarID(), 0);
    EXPECT_EQ(DataAccess::GetCurrentShipID(), 0);
    EXPECT_EQ(DataAccess::AvatarItemAt(1000), &DataAccess::AvatarItemsInfos()[0]);
    EXPECT_EQ(DataAccess::ShipItemAt(-1), &DataAccess::ShipItemsInfos()[0]);
    EXPECT_GE(log.Count(engine::LogLevel::Warning), 4);
    EXPECT_EQ(Prefs::GetInt(DataAccess::PP_Avatar), 99) << "the stored value itself is left as it is";
}

TEST_F(Store, AMissingCatalogueIsLoggedOnceAndStaysEmpty) {
    engine::LogCapture log;
    // The root has to change before the first catalogue query, because a catalogue that is already
    // loaded is not read again.
    engine::Resources::SetRoot("/nonexistent-kelvast-assets");
    EXPECT_TRUE(DataAccess::AvatarItemsInfos().empty());
    EXPECT_TRUE(DataAccess::AvatarItemsInfos().empty());
    // With an empty catalogue there is no item 0 to fall back to, so the lookup returns null and
    // callers must be ready for it.
    EXPECT_EQ(DataAccess::AvatarItemAt(0), nullptr);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "avatar data asset"));
    int errors = 0;
    // The conjunction is evaluated before the addition, so an entry adds 1 when it is an error and
    // also names LoadAvatarItems. A total of 1 after several queries shows that a failed load is
    // not tried again.
    for (auto& e : log.Entries()) errors += e.level == engine::LogLevel::Error && e.text.find("LoadAvatarItems") != std::string::npos;
    EXPECT_EQ(errors, 1);
}

// The test seeds the generator, lets the store draw, then seeds it alike and repeats the draws by
// hand. The results agree only if both sides draw the same number of times, in the same order and
// over the same ranges.
TEST_F(Store, AnOpponentDrawsItsNameThenAvatarThenShip) {
    const int avatars = int(DataAccess::AvatarItemsInfos().size());
    const int ships = int(DataAccess::ShipItemsInfos().size());
    std::vector<std::string> names;
    // The call is made for the list it fills; the picked name is dropped. It stands before the
    // seeding so that its own draw does not shift the sequence being compared.
    Kelvast::GameManager::PickFakeName(names);  // the packaged names, as the store will load them
    engine::Random::Seed(42);
    DataAccess::GenerateNewRandomOpponent();
    engine::Random::Seed(42);
    const std::string name = names[size_t(engine::Random::Range(0, int(names.size())))];
    const int avatar = engine::Random::Range(0, avatars);
    const int ship = engine::Random::Range(0, ships);
    ASSERT_TRUE(DataAccess::OpponentInfo());
    EXPECT_EQ(*DataAccess::OpponentInfo(), Kelvast::UserInfo(name, avatar, ship));
}

// Counters and the balance at the int limits stay there instead of wrapping (undefined behaviour).
TEST_F(Store, CountersAndTheBalanceSaturateAtTheIntLimits) {
    constexpr int MAX = std::numeric_limits<int>::max();
    struct Case {
        const char* what;
        const char* key;
        std::function<void()> add;
    };
    const Case cases[] = {
        {"matches", DataAccess::MATCH_PLAYED, [] { DataAccess::AddMatchPlayed(1); }},
        {"victories", DataAccess::VICTORIES, [] { DataAccess::AddVictory(5); }},
        {"defeats", DataAccess::DEFEATS, [] { DataAccess::AddDefeat(MAX); }},
        {"coins spent", DataAccess::COINS_SPENT, [] { DataAccess::AddTotalCoinsSpent(1000); }},
        {"balance", DataAccess::PP_Coins, [] { DataAccess::AddCoins(MAX); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Starting one below the limit, the match counter reaches it exactly on the first call and
        // would pass it on the second. The larger amounts would pass it on the first call already.
        Prefs::SetInt(c.key, MAX - 1);
        c.add();
        c.add();
        EXPECT_EQ(Prefs::GetInt(c.key), MAX);
    }
    // A spend from the top of the range to the bottom is counted without overflowing either.
    Prefs::SetInt(DataAccess::COINS_SPENT, 0);
    DataAccess::SetCurrentCoins(MAX);
    // The fall is 4294967295, more than an int can hold, so the spent counter ends at its maximum.
    // It had to be set to 0 beforehand because the loop above left it at the limit, where this
    // check would pass without any spend.
    DataAccess::SetCurrentCoins(std::numeric_limits<int>::min());
    EXPECT_EQ(Prefs::GetInt(DataAccess::COINS_SPENT), MAX);
    DataAccess::SetCurrentCoins(10);
    DataAccess::AddCoins(-25);
    // The balance may go below zero. AddCoins does not check that the player can pay, so whoever
    // charges a price must do so first.
    EXPECT_EQ(DataAccess::CurrentCoins(), -15) << "a cost is a plain subtraction inside the range";
}

// A name of any length is stored and read back cut to the bound, never inside a character.
TEST_F(Store, PlayerNamesAreBoundedWhereTheyAreStored) {
    // The bound counts characters, not bytes. In the fourth case N - 1 letters and one é make N
    // characters but N + 1 bytes, and only the second é is cut. A buffer of N bytes would
    // therefore be too small for a stored name.
    const size_t N = DataAccess::MAX_NAME_LENGTH;
    struct Case {
        std::string typed, stored;
    };
    const Case cases[] = {
        {"Nemo", "Nemo"},
        {std::string(40000, 'x'), std::string(N, 'x')},
        {std::string(N, 'y'), std::string(N, 'y')},
        {std::string(N - 1, 'a') + "\xC3\xA9\xC3\xA9", std::string(N - 1, 'a') + "\xC3\xA9"},  // é is two bytes
        {"", ""},
    };
    for (const Case& c : cases) {
        DataAccess::SavePlayerInfo(Kelvast::UserInfo(c.typed, 0, 0));
        EXPECT_EQ(Prefs::GetString(DataAccess::PP_PlayerName), c.stored);
        EXPECT_EQ(DataAccess::PlayerInfo().Name, c.stored);
    }
    // A long name stored by an earlier version reads bounded too.
    Prefs::SetString(DataAccess::PP_PlayerName, std::string(5000, 'z'));
    // The name was written straight to Prefs, past the cut in SavePlayerInfo, so this exercises
    // the cut made on reading.
    EXPECT_EQ(DataAccess::PlayerInfo().Name, std::string(N, 'z'));
}

// A file that can be read but lists nothing is reported as an error as well, with a text of its
// own, so it can be told from a missing file in the log.
TEST_F(Store, AnEmptyCatalogueIsLogged) {
    engine_test::TempDir assets;
    assets.Write("Avatars/AvatarsData.json", R"({"avatars":[]})");
    assets.Write("Ships/ShipsData.json", R"({"ships":[]})");
    engine::Resources::SetRoot(assets.str());
    engine::LogCapture log;
    EXPECT_TRUE(DataAccess::AvatarItemsInfos().empty());
    EXPECT_TRUE(DataAccess::ShipItemsInfos().empty());
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "lists no avatars"));
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "lists no ship skins"));
}
