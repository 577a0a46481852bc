// The ad phase over accumulated play time, and the remote record it is read from.
#include <gtest/gtest.h>

#include "AdsRig.h"
#include "engine/Application.h"

namespace {

using namespace adsrig;
using RC = AdsManager::RemoteConfigStructure;

// PhaseForPlayTime depends only on its arguments, so the borders can be checked without a rig. The
// phase lengths add up: 100 s each gives borders at 100, 200 and 300, and 200 s each on low-memory
// devices gives 200, 400 and 600. A border second already belongs to the next phase, so 199 is
// HIGH_CPM and 200 is MEDIUM_CPM.
TEST(AdPhaseSchedule, PhaseFollowsAccumulatedPlayTimeOnBothDeviceClasses) {
    struct Case {
        int seconds;
        bool lowMemory;
        AdPhase phase;
    };
    const Case cases[] = {
        {0, false, AdPhase::NO_ADS},        {99, false, AdPhase::NO_ADS},     {100, false, AdPhase::HIGH_CPM},
        {199, false, AdPhase::HIGH_CPM},    {200, false, AdPhase::MEDIUM_CPM}, {299, false, AdPhase::MEDIUM_CPM},
        {300, false, AdPhase::NORMAL_CPM},  {5000, false, AdPhase::NORMAL_CPM},
        {199, true, AdPhase::NO_ADS},       {200, true, AdPhase::HIGH_CPM},    {399, true, AdPhase::HIGH_CPM},
        {400, true, AdPhase::MEDIUM_CPM},   {599, true, AdPhase::MEDIUM_CPM},  {600, true, AdPhase::NORMAL_CPM},
    };
    const RC defaults;
    for (const Case& c : cases)
        EXPECT_EQ(AdsManager::PhaseForPlayTime(c.seconds, defaults, c.lowMemory), c.phase)
            << c.seconds << " s, low memory " << c.lowMemory;
    EXPECT_EQ(defaults.GetPhaseTime(AdPhase::NO_ADS, false), 100);
    // GetPhaseTime returns the total play time at which a phase ends, not its own length: 200 +
    // 200 + 200 = 600. NORMAL_CPM has no end and returns 0.
    EXPECT_EQ(defaults.GetPhaseTime(AdPhase::MEDIUM_CPM, true), 600);
    EXPECT_EQ(defaults.GetPhaseTime(AdPhase::NORMAL_CPM, false), 0);
}

TEST(AdPhaseSchedule, RemoteRecordKeepsDefaultsForAbsentMembersAndClampsNegatives) {
    // Unknown members are ignored, and a member that is absent keeps its default.
    std::optional<RC> only = RC::FromJson(R"({"TimeBetweenFullScreenAds": 12.5, "Unknown": true})");
    ASSERT_TRUE(only);
    EXPECT_FLOAT_EQ(only->TimeBetweenFullScreenAds, 12.5f);
    EXPECT_EQ(only->TimeNoAds, 100);
    EXPECT_EQ(only->LowEndTimeMediumCPM, 200);
    EXPECT_EQ(only->NativeAdOrder, -1);

    std::optional<RC> negative = RC::FromJson(R"({"TimeNoAds": -5, "RAM_Limit_GB": -1, "NativeAdOrder": -3, "ActionWithANR": -2})");
    ASSERT_TRUE(negative);
    // Parsing keeps negative values as they are. Clamping is a separate step that must follow
    // FromJson before the times are used.
    negative->RemoveNegatives();
    EXPECT_EQ(negative->TimeNoAds, 0);
    EXPECT_EQ(negative->RAM_Limit_GB, 0);
    // The default is -1, so a negative order is a legal value that clamping would destroy.
    EXPECT_EQ(negative->NativeAdOrder, -3);  // not a time or a limit
    EXPECT_EQ(negative->ActionWithANR, -2);

    // One member of the wrong type, even a fraction where a whole number is expected, rejects the
    // whole record and not just that member.
    for (const char* bad : {"", "not json", "[1,2]", R"({"TimeNoAds": "ten"})", R"({"TimeNoAds": 1.5})"})
        EXPECT_FALSE(RC::FromJson(bad)) << bad;
}

// A counter ticks every 10 s of real time, stores the total and advances one phase at each border.
TEST(AdPhaseSchedule, CounterStoresPlayTimeAndAdvancesOnePhaseAtEachBorder) {
    RigSetup s;
    s.skipNoAds = false;
    // Starting from 90 puts the first border one tick away.
    s.configure = [](AdsManager&) { engine::Prefs::SetInt(AdsManager::PLAYED_TIME_PPKEY, 90); };
    Rig rig(s);
    std::vector<AdPhase> changes;
    auto id = AdsManager::OnAdPhaseChanged.Subscribe([&](AdPhase p) { changes.push_back(p); });
    ASSERT_TRUE(rig.RunUntil([&] { return rig.ads->IsInitialized(); }));
    EXPECT_EQ(rig.ads->CurrentAdPhase(), AdPhase::NO_ADS);  // resumed at the last full tick
    // Room for exactly one tick: 90 + 10 = 100. The extra half second keeps the check clear of the
    // tick itself.
    rig.Run(10.5f);
    EXPECT_EQ(engine::Prefs::GetInt(AdsManager::PLAYED_TIME_PPKEY), 100);
    EXPECT_EQ(rig.ads->CurrentAdPhase(), AdPhase::HIGH_CPM);
    EXPECT_TRUE(rig.log.Contains("HIGH_CPM phase started"));
    // Twenty more ticks take the total from 100 to 300, through the borders at 200 and 300.
    rig.Run(200);
    EXPECT_EQ(rig.ads->CurrentAdPhase(), AdPhase::NORMAL_CPM);
    // The exact list shows that no phase is skipped or repeated, and that the starting NO_ADS is
    // not announced as a change.
    EXPECT_EQ(changes, (std::vector<AdPhase>{AdPhase::HIGH_CPM, AdPhase::MEDIUM_CPM, AdPhase::NORMAL_CPM}));
    // Counting stops on reaching NORMAL_CPM, as no later border exists, so the total stays at 300
    // through the next 30 s.
    const int stored = engine::Prefs::GetInt(AdsManager::PLAYED_TIME_PPKEY);
    EXPECT_EQ(stored, 300);
    rig.Run(30);
    EXPECT_EQ(engine::Prefs::GetInt(AdsManager::PLAYED_TIME_PPKEY), stored);  // no longer counted
    AdsManager::OnAdPhaseChanged.Unsubscribe(id);
}

// Broken text and an absent record end alike: AdsInfoRetrieved is false and the defaults apply.
// The first row also shows that the manager clamps what it receives, turning -5 into 0.
TEST(AdPhaseSchedule, RemoteSettingsReachTheManagerOrFallBackOnTheDefaults) {
    struct Case {
        std::optional<std::string> value;
        bool retrieved;
        float interval;
        int noAds;
    };
    const Case cases[] = {
        {R"({"TimeBetweenFullScreenAds": 12, "TimeNoAds": -5})", true, 12.f, 0},
        {"{broken", false, 30.f, 100},
        {std::nullopt, false, 30.f, 100},
    };
    for (const Case& c : cases) {
        RigSetup s;
        s.skipNoAds = false;
        s.remoteAdSettings = c.value;
        Rig rig(s);
        ASSERT_TRUE(rig.RunUntil([&] { return rig.ads->IsInitialized(); }));
        EXPECT_EQ(rig.ads->AdsInfoRetrieved(), c.retrieved);
        EXPECT_FLOAT_EQ(rig.ads->AdsInfo().TimeBetweenFullScreenAds, c.interval);
        EXPECT_EQ(rig.ads->AdsInfo().TimeNoAds, c.noAds);
        // Comparing with !retrieved makes the error line obligatory on fallback and forbidden on
        // success.
        EXPECT_EQ(rig.log.Contains("[AdsManager.GetAdsInfoFromRemoteConfig]: ERROR retrieving json from RemoteConfig with key 'AdSettings'"),
                  !c.retrieved);
    }
}

// The device class comes from comparing system memory with the record's RAM limit. The stored 150
// s is chosen to lie between the two NO_ADS borders, so using the wrong set of times would give
// HIGH_CPM.
TEST(AdPhaseSchedule, LowMemoryDeviceUsesTheLowEndTimes) {
    {
        RigSetup s;
        s.memoryMB = 1536;  // 1.5 GB, under the 2 GB limit
        s.skipNoAds = false;
        s.configure = [](AdsManager&) { engine::Prefs::SetInt(AdsManager::PLAYED_TIME_PPKEY, 150); };
        Rig rig(s);
        ASSERT_TRUE(rig.RunUntil([&] { return rig.ads->IsInitialized(); }));
        EXPECT_TRUE(rig.ads->IsLowMemoryDevice());
        EXPECT_EQ(rig.ads->CurrentAdPhase(), AdPhase::NO_ADS);  // 150 s is past 100 but short of 200
        EXPECT_TRUE(rig.log.Contains("Low-end device (Limit: 2GB)"));
    }
}

}  // namespace
