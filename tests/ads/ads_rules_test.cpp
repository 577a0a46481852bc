// Which network serves each format after the ANR and region rules, and the low-memory report.
#include <gtest/gtest.h>

#include "AdsRig.h"
#include "ads/AdsDebugger.h"

namespace {

using namespace adsrig;

// The second network is not set up in this rig, so a rule that picks LEVELPLAY leaves the format
// unused. Both the region and ANR action 1 therefore expect false.
TEST(NetworkRules, EarlierAnrsAndTheRegionDecideWhoServesEachFormat) {
    struct Case {
        const char* name;
        bool hadANR;
        int action;
        std::optional<std::string> country;
        bool rewardedInUse;
        // Several rows share the same outcome, so the expected log line shows which rule produced
        // it.
        const char* line;
    };
    const Case cases[] = {
        {"no ANR, elsewhere", false, 2, "GB", true, "Country: GB, Region: NON_RUSSIA"},
        {"ANR, carry on", true, 0, "GB", true, "User experienced ANRs before, but Ads will continue normally"},
        {"ANR, no ads", true, 2, "RU", false, "User experienced ANRs before, Ads will be disabled"},
        // The other network has no adapter in this game, so its formats are switched off.
        {"ANR, other network", true, 1, "GB", false, "LEVELPLAY does not support ad format: REWARDED"},
        {"region by exact code", false, 0, "RU", false, "Country: RU, Region: RUSSIA"},
        {"lower-case code", false, 0, "ru", true, "Country: ru, Region: NON_RUSSIA"},
        {"no locale", false, 0, std::nullopt, true, "Country: UNKNOWN, Region: NON_RUSSIA"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RigSetup s;
        s.remoteAdSettings = "{\"ActionWithANR\": " + std::to_string(c.action) + "}";
        Rig rig(s);
        AdsPlatform::Current().hadANR = [&] { return c.hadANR; };
        AdsPlatform::Current().localeCountry = [&] { return c.country; };
        ASSERT_TRUE(rig.RunUntil([&] { return rig.ads->IsInitialized(); }));
        // The banner must follow the rewarded format, as the rules here act on both alike.
        EXPECT_EQ(rig.ads->IsUsingAdFormat(AdFormat::REWARDED), c.rewardedInUse);
        EXPECT_EQ(rig.ads->IsUsingAdFormat(AdFormat::BANNER), c.rewardedInUse);
        EXPECT_TRUE(rig.log.Contains(c.line)) << c.line;
        // The region rule runs only when the ANR rule left the networks alone.
        EXPECT_EQ(rig.ads->locationInfo().has_value(), !(c.hadANR && c.action != 0));
    }
}

TEST(LowMemory, ReportedOnceWithTheDeviceFacts) {
    Rig rig;
    std::vector<std::pair<std::string, std::vector<EventManager::Parameter>>> sent;
    // The hook collects events in a list, so their number, names and parameters can be checked.
    AdsPlatform::Current().sendEvent = [&](const std::string& name, const std::vector<EventManager::Parameter>& p) {
        sent.push_back({name, p});
    };
    // Set after the rig is built, so the report must read the memory when it is sent: 2560 / 1024
    // = 2.5, reported as "2".
    engine::Application::device().systemMemoryMB = 2560;  // 2.5 GB: the half goes to the even 2
    engine::Application::NotifyLowMemory();
    // A second trigger after the system's own notice must add nothing, which is why exactly one
    // event is expected.
    rig.ads->ForceLowMemoryEvent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].first, "low_memory");
    ASSERT_EQ(sent[0].second.size(), 3u);
    // In a parameter, eventName holds the parameter's own key, not the name of the event.
    EXPECT_EQ(sent[0].second[0].eventName, "memory");
    EXPECT_EQ(sent[0].second[0].TextValue(), "2");
    EXPECT_EQ(sent[0].second[1].TextValue(), engine::Application::device().model);
    EXPECT_EQ(sent[0].second[2].TextValue(), "none");
}

}  // namespace

namespace {

TEST(DebugOverlay, ShowsTheManagersLinesByFormatAndHides) {
    adsrig::Rig rig;
    // The overlay is opened before the ads load, so that it is there to receive the load line
    // checked below.
    rig.ads->ShowDebugger();
    ASSERT_TRUE(rig.ads->isDebuggerActive());
    ASSERT_TRUE(rig.RunUntil([&] { return rig.ads->IsRewardedAdLoaded(); }));
    auto* overlay = rig.engine.world().FindObjectOfType<Orvanta::AdsDebugger>();
    ASSERT_NE(overlay, nullptr);
    bool rewardedLine = false;
    // A match needs both the REWARDED tag and the event text at the very start of the line, since
    // find returns 0 only there. One such line is enough.
    for (auto& [text, context] : overlay->lines())
        rewardedLine |= context == Orvanta::AdFormat::REWARDED && text.find("[Rewarded.OnLoadedEvent]") == 0;
    EXPECT_TRUE(rewardedLine);
    // The overlay keeps a bounded number of lines, however many the manager writes.
    EXPECT_LE(overlay->lines().size(), Orvanta::AdsDebugger::MAX_LINES);
    rig.ads->HideDebugger();
    EXPECT_FALSE(rig.ads->isDebuggerActive());
}

}  // namespace
