/*
 * Checks where EconomyTable takes the game's rewards and prices from, and what it does when a
 * source is bad. The first query loads a table, which then stays until Reset or an explicit
 * LoadEconomyData. The remote text is tried first, then the copy kept in the data directory, then
 * the packaged asset, and the built-in defaults apply when the chosen source gives no usable
 * table. Only a good remote table is written to the kept copy. The tests set up these sources,
 * query through the getters and compare both the values and the exact log lines, which show the
 * path taken.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "data/EconomyData.h"
#include "engine/DataFiles.h"
#include "engine/Log.h"
#include "engine/Resources.h"
#include "engine/storage_temp_dir.h"
#include "services/RemoteConfigService.h"

using namespace Kelvast;
using engine::LogCapture;
using Orvanta::Services::RemoteConfigService;

namespace {

// These constants carry the level prefix added by Lines and are compared whole, so changing a
// message or its level means changing it here too. This one is logged both when there is no remote
// value and when the value cannot be read.
const char* const kRemoteFailed = "INFO: Error al cargar datos de Economy desde Firebase, cargando desde local...";
const char* const kFromKept = "INFO: Cargando datos desde almacenamiento persistente.";
const char* const kFromPackaged = "INFO: Cargando datos desde Resources (archivo inicial).";
const char* const kNoPackaged = "ERROR: No se encontró el archivo JSON inicial en Resources.";
// The local warning covers three cases: a bad kept copy, a bad packaged text and no local text at
// all. The line logged before it tells which one it was.
const char* const kBrokenLocally = "WARNING: ECONOMY DATA BROKEN: Data loaded locally. Applying default configuration.";
const char* const kBrokenRemote =
    "WARNING: ECONOMY DATA BROKEN: Data loaded from Firebase. Applying default configuration.";

// A complete table with no default value in it, and the table it must read as.
const char* const kGoodText = R"({"EconomyData":{
    "sinkShipReward":{"shipX1":11,"shipX2":12,"shipX3":13,"shipX4":14},
    "finalRewards":{"enemyShipDestroyed":21,"alliedShipSaved":22,"victoryBonus":23,"rewardedMultiplier":3},
    "powerUpPrices":{"bomb":31,"shield":32,"radar":33}}})";
// The arguments follow the order of the members in the text above. No two values are equal, so a
// getter that returned its neighbour's value would show up in a comparison.
const EconomyData kGood(SinkShipReward(11, 12, 13, 14), FinalRewards(21, 22, 23, 3), PowerUpPrices(31, 32, 33));

// The price of 777 occurs in no other table here, so reading it back proves which text was used.
const char* const kOtherText = R"({"EconomyData":{"powerUpPrices":{"bomb":777}}})";

// Every value as the getters report it, so a test sees what the game sees.
EconomyData Queried() {
    // If no table is held, the first getter called here loads one and the others read the same
    // table. The text's "bomb" price is the one asked for as ATOMIC.
    return EconomyData(SinkShipReward(EconomyTable::GetSinkShipReward(1), EconomyTable::GetSinkShipReward(2),
                                      EconomyTable::GetSinkShipReward(3), EconomyTable::GetSinkShipReward(4)),
                       FinalRewards(EconomyTable::GetEnemyShipDestroyedReward(),
                                    EconomyTable::GetAlliedShipSavedReward(), EconomyTable::GetVictoryBonusReward(),
                                    EconomyTable::GetRewardedMultiplier()),
                       PowerUpPrices(EconomyTable::GetPowerUpPrice(AttackType::ATOMIC),
                                     EconomyTable::GetPowerUpPrice(AttackType::SHIELD),
                                     EconomyTable::GetPowerUpPrice(AttackType::RADAR)));
}

// The level goes in front of the text so that one comparison covers the wording, the level, the
// order and the absence of further lines.
std::vector<std::string> Lines(const LogCapture& log) {
    std::vector<std::string> out;
    for (auto& e : log.Entries()) out.push_back(std::string(engine::LogLevelName(e.level)) + ": " + e.text);
    return out;
}

using Lns = std::vector<std::string>;

// A fresh run: no table held, no remote value, empty data directory and an empty asset root.
class EconomyTest : public ::testing::Test {
protected:
    void SetUp() override {
        RemoteConfigService::Reset();
        EconomyTable::Reset();
        // The directory belongs to this test alone. A copy kept by one test would otherwise go
        // before the packaged text in the next.
        engine::DataFiles::SetDirectory(data.str());
        engine::Resources::SetRoot(assets.str());
    }
    // EconomyTable, DataFiles and Resources outlive the fixture, so they must let go of its table
    // and directories before other suites run.
    void TearDown() override {
        EconomyTable::Reset();
        RemoteConfigService::Reset();
        engine::DataFiles::SetDirectory("");
        engine::Resources::ResetRoots();
    }

    // The values take effect only through the fetch, so it has to follow them. A table that is
    // already held does not change; call this before the first query, or load explicitly
    // afterwards.
    static void SetRemote(const std::string& text) {
        RemoteConfigService::SetServerValues({{"Economy", text}});
        RemoteConfigService::FetchAndActivateNow();
    }
    void SetPackaged(const std::string& text) {
        assets.Write("Economy.json", text);
        // Tests that loop replace the asset several times, and a cached text would hide the new
        // one.
        engine::Resources::ClearCache();
    }
    // Writing the file directly gets past the checks on remote texts, so a test can also place a
    // copy that EconomyTable would never have kept.
    void SetKept(const std::string& text) { data.Write("Economy.json", text); }
    bool KeptExists() const { return std::filesystem::exists(data / "Economy.json"); }
    std::string Kept() const { return data.Read("Economy.json"); }
    // The next run of the application: nothing held, remote values gone.
    static void NextRun() {
        // Both files stay on disk, as they would between two starts of the game. Only what is held
        // in memory goes.
        EconomyTable::Reset();
        RemoteConfigService::Reset();
    }

    engine_test::TempDir data, assets;
};

TEST_F(EconomyTest, WithEverythingMissingTheDefaultsApplyExactly) {
    LogCapture log;
    EXPECT_EQ(EconomyTable::_EconomyData(), nullptr) << "nothing is held before the first query";
    EXPECT_EQ(EconomyTable::GetSinkShipReward(1), 100);
    // With no asset found, the line about loading from Resources does not appear; the error takes
    // its place.
    EXPECT_EQ(Lines(log), (Lns{kRemoteFailed, kNoPackaged, kBrokenLocally}));
    ASSERT_NE(EconomyTable::_EconomyData(), nullptr);

    const EconomyData expected(SinkShipReward(100, 50, 25, 10), FinalRewards(0, 50, 100, 2),
                               PowerUpPrices(200, 300, 400));
    EXPECT_EQ(Queried(), expected);
    EXPECT_EQ(EconomyData(), expected) << "the parameterless constructors carry the same defaults";
    // Defaults must not be kept: a kept copy goes before the packaged text and would hide it in
    // later runs.
    EXPECT_FALSE(KeptExists());
}

// The table in use has no zero in it, so each 0 comes from the handling of the argument and not
// from a stored value.
TEST_F(EconomyTest, OutOfRangeShipsAndTheBasicShotCostAndPayNothing) {
    SetRemote(kGoodText);
    for (int size : {0, 5, -1, 100}) EXPECT_EQ(EconomyTable::GetSinkShipReward(size), 0) << "size " << size;
    EXPECT_EQ(EconomyTable::GetPowerUpPrice(AttackType::BASIC), 0);
    EXPECT_EQ(EconomyTable::GetPowerUpPrice(static_cast<AttackType>(7)), 0);
}

// If the packaged text were kept, that copy would go before the asset, and new numbers shipped
// with the game would not be seen.
TEST_F(EconomyTest, PackagedValuesApplyAndAreNeverKept) {
    SetPackaged(kGoodText);
    LogCapture log;
    EXPECT_EQ(Queried(), kGood);
    EXPECT_EQ(Lines(log), (Lns{kRemoteFailed, kFromPackaged}));
    EXPECT_FALSE(KeptExists());
}

TEST_F(EconomyTest, ARemoteTableIsAppliedKeptAndServesALaterRunWithoutRemote) {
    // The packaged price of 777 differs from the remote one, so the second run shows whether the
    // kept copy or the asset was read.
    SetPackaged(kOtherText);
    SetRemote(kGoodText);
    {
        LogCapture log;
        EXPECT_EQ(Queried(), kGood);
        // A good remote table logs nothing but the save, so neither local source was consulted.
        EXPECT_EQ(Lines(log), (Lns{"INFO: Datos de Economy guardados en: " + (data / "Economy.json")}));
        EXPECT_EQ(Kept(), kGoodText) << "the remote text is kept as it came";
    }
    NextRun();
    LogCapture log;
    EXPECT_EQ(Queried(), kGood) << "the kept copy goes before the packaged text";
    EXPECT_EQ(Lines(log), (Lns{kRemoteFailed, kFromKept}));
}

// Reading starts from the defaults and replaces what the text names: here the bomb price goes from
// 200 to 150 while shield and radar stay at 300 and 400.
TEST_F(EconomyTest, MembersMissingFromTheTextKeepTheirDefaults) {
    SetRemote(R"({"version":4,"EconomyData":{"powerUpPrices":{"bomb":150,"laser":9},"extra":{"a":[1]}}})");
    EconomyData expected;
    expected.powerUpPrices.bomb = 150;
    EXPECT_EQ(Queried(), expected) << "unknown members are ignored, absent ones keep the default";
}

// The limits are inclusive. 1000000 and a multiplier of 100 are accepted here, while 1000001 and
// 101 are refused in the next test.
TEST_F(EconomyTest, TheRangeLimitsThemselvesAreReadable) {
    SetRemote(R"({"EconomyData":{"powerUpPrices":{"bomb":1000000,"shield":0},"finalRewards":{"rewardedMultiplier":100}}})");
    EXPECT_EQ(EconomyTable::GetPowerUpPrice(AttackType::ATOMIC), MAX_ECONOMY_VALUE);
    EXPECT_EQ(EconomyTable::GetPowerUpPrice(AttackType::SHIELD), 0);
    EXPECT_EQ(EconomyTable::GetRewardedMultiplier(), MAX_REWARDED_MULTIPLIER);
}

// Tables that read as JSON but would break the economy: a negative price pays the buyer, a reward at the
// 32-bit limit overflows the balance. Refused like an unreadable text, wherever they come from.
TEST_F(EconomyTest, ValuesOutOfRangeAreRefusedAndNeverKept) {
    // Each text has a single bad value and is otherwise valid. One such value refuses the whole
    // table; it is neither clamped nor replaced on its own.
    const char* const outOfRange[] = {
        R"({"EconomyData":{"powerUpPrices":{"bomb":-1}}})",
        R"({"EconomyData":{"powerUpPrices":{"radar":-2147483648}}})",
        R"({"EconomyData":{"sinkShipReward":{"shipX4":-10}}})",
        R"({"EconomyData":{"sinkShipReward":{"shipX1":2147483647}}})",
        R"({"EconomyData":{"finalRewards":{"victoryBonus":1000001}}})",
        R"({"EconomyData":{"finalRewards":{"rewardedMultiplier":101}}})",
        R"({"EconomyData":{"finalRewards":{"alliedShipSaved":-50}}})",
    };
    for (const char* text : outOfRange) {
        SCOPED_TRACE(text);
        // Without this the table held from the previous pass would answer and the new texts would
        // not be read.
        NextRun();
        SetKept(kGoodText);
        SetRemote(text);
        LogCapture log;
        EXPECT_EQ(Queried(), kGood) << "the kept copy applies";
        EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "out of range"));
        EXPECT_EQ(Kept(), kGoodText) << "a refused table is never kept";

        NextRun();
        // The same text now stands in the local file with no remote value to go before it. Range
        // checks therefore apply to the kept copy too, which could have been changed on disk.
        SetKept(text);
        EXPECT_EQ(Queried(), EconomyData()) << "a refused kept copy gives the defaults";
    }
}

// Texts that cannot be read as a table at all.
const char* const kUnreadable[] = {
    "",
    "not json",
    R"({"EconomyData":{"powerUpPrices":{"bomb":150})",  // cut short
    "[1, 2]",
    "42",
    R"("{\"EconomyData\":{}}")",  // a string holding a table is still a string
    R"({"EconomyData":[]})",
    R"({"EconomyData":7})",
    R"({"EconomyData":{"powerUpPrices":{"bomb":"150"}}})",
    R"({"EconomyData":{"powerUpPrices":{"bomb":true}}})",
    R"({"EconomyData":{"powerUpPrices":{"bomb":150.5}}})",
    R"({"EconomyData":{"powerUpPrices":{"bomb":150.0}}})",
    R"({"EconomyData":{"powerUpPrices":{"bomb":2147483648}}})",
    R"({"EconomyData":{"sinkShipReward":{"shipX1":-2147483649}}})",
    R"({"EconomyData":{"finalRewards":{"victoryBonus":18446744073709551616}}})",
    R"({"EconomyData":{"sinkShipReward":[100,50,25,10]}})",
    R"({"EconomyData":{"finalRewards":null}})",  // a null group is not a group of defaults
    R"({"EconomyData":{"powerUpPrices":{"bomb":null}}})",
};

// An unreadable remote text is treated like a failed download: the log is the same as with no
// remote value, and the next source is used. The kept copy must survive, since it is what the
// player falls back on.
TEST_F(EconomyTest, AnUnreadableRemoteTextFallsBackToTheKeptCopyAndLeavesItAlone) {
    for (const char* text : kUnreadable) {
        SCOPED_TRACE(text);
        NextRun();
        SetKept(kGoodText);
        SetRemote(text);
        LogCapture log;
        EXPECT_EQ(Queried(), kGood);
        EXPECT_EQ(Lines(log), (Lns{kRemoteFailed, kFromKept}));
        EXPECT_EQ(Kept(), kGoodText);
    }
}

TEST_F(EconomyTest, AnUnreadableKeptOrPackagedTextGivesTheDefaults) {
    std::vector<std::string> texts(std::begin(kUnreadable), std::end(kUnreadable));
    // Readable, but with no table in it.
    texts.push_back(R"({"Economy":{"powerUpPrices":{"bomb":1}}})");
    texts.push_back(R"({"EconomyData":null})");
    for (bool kept : {true, false}) {
        for (const std::string& text : texts) {
            SCOPED_TRACE((kept ? "kept: " : "packaged: ") + text);
            NextRun();
            // The passes with a kept text leave their file behind, and it would be read before the
            // packaged text under test.
            std::filesystem::remove(data / "Economy.json");
            // In the kept passes the packaged table is a good one, yet the defaults are expected.
            // A bad kept copy ends the search and does not lead on to the asset.
            SetPackaged(kept ? kGoodText : text);
            if (kept) SetKept(text);
            LogCapture log;
            EXPECT_EQ(Queried(), EconomyData());
            EXPECT_EQ(Lines(log), (Lns{kRemoteFailed, kept ? kFromKept : kFromPackaged, kBrokenLocally}));
            if (kept) EXPECT_EQ(Kept(), text) << "reading never rewrites the kept copy";
            else EXPECT_FALSE(KeptExists()) << "the packaged text is never kept";
        }
    }
}

// A remote text that is readable but holds no table counts as an answer, so the defaults apply at
// once and the kept copy is not consulted. This differs from an unreadable text, which moves on to
// the next source.
TEST_F(EconomyTest, ARemoteTextWithoutATableGivesTheDefaultsButKeepsTheLastGoodCopy) {
    for (const char* text : {R"({"Economy":{"powerUpPrices":{"bomb":1}}})", R"({"EconomyData":null})", "{}"}) {
        SCOPED_TRACE(text);
        NextRun();
        SetKept(kGoodText);
        SetRemote(text);
        LogCapture log;
        EXPECT_EQ(Queried(), EconomyData());
        EXPECT_EQ(Lines(log), (Lns{kBrokenRemote}));
        EXPECT_EQ(Kept(), kGoodText);

        // The remote value is gone after this, so the kept copy is read, and it is still the one
        // placed before the bad answer.
        NextRun();
        EXPECT_EQ(Queried(), kGood) << "an offline run still finds the last good table";
    }
}

TEST_F(EconomyTest, AFailedWriteIsLoggedAndTheRemoteTableStillApplies) {
    // A directory in the way makes the final rename fail, even for root.
    std::filesystem::create_directory(data / "Economy.json");
    SetRemote(kGoodText);
    LogCapture log;
    EXPECT_EQ(Queried(), kGood);
    auto lines = Lines(log);
    ASSERT_FALSE(lines.empty());
    // The save error is the last line, so no warning about defaults follows it: failing to keep
    // the table does not stop it from being used.
    EXPECT_EQ(lines.back(), "ERROR: Error al guardar datos de Economy en el archivo local: cannot write \"" +
                                (data / "Economy.json") + "\": Is a directory");
    EXPECT_FALSE(log.Contains("Datos de Economy guardados en: "));
    // A default-constructed iterator is the end of any listing, so equality means that the
    // directory is empty.
    EXPECT_EQ(std::filesystem::directory_iterator(data / "Economy.json"), std::filesystem::directory_iterator())
        << "nothing was written into the directory";
}

// A table that changed in mid-run could show one price and charge another. Later sources are
// therefore ignored until the next run or an explicit load.
TEST_F(EconomyTest, TheTableIsLoadedOnceAndKeptForTheRun) {
    SetRemote(kGoodText);
    EXPECT_EQ(EconomyTable::GetVictoryBonusReward(), 23);
    // A value activated later, or a new kept copy, is not seen before the next run.
    SetRemote(kOtherText);
    SetKept(kOtherText);
    LogCapture log;
    EXPECT_EQ(Queried(), kGood);
    EXPECT_TRUE(Lines(log).empty()) << "no file work after the first query";

    EconomyTable::LoadEconomyData();
    EXPECT_EQ(EconomyTable::GetPowerUpPrice(AttackType::ATOMIC), 777) << "an explicit load reads the sources again";
}

TEST_F(EconomyTest, ThePackagedTableIsReadableAndLetsAWinnerBuyAPowerUpEveryMatchOrTwo) {
    // This gives up the fixture's empty root for the real assets, so editing the shipped
    // Economy.json can make this test fail.
    engine::Resources::ResetRoots();
    LogCapture log;
    EconomyTable::LoadEconomyData();
    EXPECT_EQ(Lines(log), (Lns{kRemoteFailed, kFromPackaged}));
    // Equal values would leave open whether the file had been read or the defaults had stepped in.
    EXPECT_NE(Queried(), EconomyData()) << "the game ships its own numbers";

    // A typical win: the whole enemy fleet sunk (sizes 4,3,3,2,2,2,1,1,1,1) and half of ours afloat.
    int sunk = 0;
    for (int size : {4, 3, 3, 2, 2, 2, 1, 1, 1, 1}) sunk += EconomyTable::GetSinkShipReward(size);
    // All ten enemy ships count as destroyed and five of ours as saved, on top of the per-size
    // rewards. The rewarded multiplier is left out, so this is the plain income of a win.
    int win = sunk + 10 * EconomyTable::GetEnemyShipDestroyedReward() + 5 * EconomyTable::GetAlliedShipSavedReward() +
              EconomyTable::GetVictoryBonusReward();
    int cheapest = std::min({EconomyTable::GetPowerUpPrice(AttackType::ATOMIC),
                             EconomyTable::GetPowerUpPrice(AttackType::SHIELD),
                             EconomyTable::GetPowerUpPrice(AttackType::RADAR)});
    int dearest = std::max({EconomyTable::GetPowerUpPrice(AttackType::ATOMIC),
                            EconomyTable::GetPowerUpPrice(AttackType::SHIELD),
                            EconomyTable::GetPowerUpPrice(AttackType::RADAR)});
    // Together the three checks bound the prices. With a win of 300, the cheapest power-up must
    // cost from 151 to 300 and the dearest at most 600. When changing a reward, work out the win
    // again before touching the prices.
    EXPECT_GE(win, cheapest);
    EXPECT_GE(2 * win, dearest);
    EXPECT_LT(win, cheapest * 2) << "power-ups stay a choice, not one every turn";
}

}  // namespace
