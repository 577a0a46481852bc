// The screens that show a banner keep their controls out of its strip: the match's power-up buttons
// above the standard banner, the result windows' home and play-again buttons above the collapsed
// banner. The bot folds an expanded banner before pressing what lies under it and never presses a strip,
// so a whole run with ads opens next to no advert by mistake.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>

#include "ads/Ads.h"
#include "ads/AdsOverlay.h"
#include "ads/AdsPlatform.h"
#include "ads/AdsSetup.h"
#include "app/scenes/Autoplay.h"
#include "app/scenes/EndWindowViews.h"
#include "app/scenes/MatchScene.h"
#include "app/scenes/GameScene.h"
#include "data/DataAccess.h"
#include "data/MatchServices.h"
#include "data/Screens.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/Prefs.h"
#include "engine/Time.h"
#include "engine/World.h"
#include "localization/Localization.h"
#include "match/MatchAnimations.h"
#include "match/PowerUp.h"
#include "services/ConsentService.h"
#include "services/MobileAds.h"
#include "services/ServiceFaults.h"
#include "shell/GameManager.h"

using namespace Kelvast;
using L = Kelvast_Layer;

namespace {

bool Overlaps(const engine::Rect& a, const engine::Rect& b) {
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

class BannerRoomTest : public ::testing::Test {
protected:
    void Start(uint32_t seed) {
        engine::Log::SetEchoLevel(engine::LogLevel::Error);
        DataAccess::ResetRunState();
        Orvanta::Services::ServiceFaults::SetMode(Orvanta::Services::ServicesMode::Offline);
        auto options = Orvanta::AdsOptions::Parse("region=other,skipnoads=1", nullptr);
        ASSERT_TRUE(options);
        Orvanta::AdsSetup::Configure(*options);
        // The ads start without waiting on the remote configuration, which stays offline here.
        Orvanta::AdsPlatform::Current().remoteConfigReady = [] { return true; };
        eng = std::make_unique<engine::Engine>(engine::EngineConfig::ForTests(seed));
        eng->renderEnabled = false;
        BuildGameScene(eng->world());
        bot = std::make_unique<AutoplayBot>(seed);
        hook = eng->world().AddFrameHook(engine::FramePhase::AfterUpdate, [this] {
            if (botOn) bot->Tick(eng->world());
        });
    }
    void TearDown() override {
        if (eng) eng->world().RemoveFrameHook(hook);
        bot.reset();
        eng.reset();
        engine::Time::SetTimeScale(1.f);
        engine::Input::Reset();
        Orvanta::AdsSetup::ClearConfiguration();
        Orvanta::Services::MobileAds::Reset();
        Orvanta::Services::ConsentService::Reset();
        Orvanta::AdsPlatform::ResetToDefaults();
        Orvanta::Ads::SetProvider(nullptr);
        Orvanta::Services::ServiceFaults::SetMode(Orvanta::Services::ServicesMode::Ok);
        MatchServices::ResetToDefaults();
        Screens::ResetToDefaults();
        Orvanta::Localization::SetPlatform(Orvanta::Localization::DefaultPlatform());
        DataAccess::ResetRunState();
        engine::Log::SetEchoLevel(engine::LogLevel::Info);
    }
    // Lets the bot play until the condition holds; false when it never did.
    bool PlayUntil(const std::function<bool()>& done, int maxFrames = 60000) {
        engine::Time::SetTimeScale(8.f);
        botOn = true;
        for (int i = 0; i < maxFrames && !done(); ++i) eng->Step(1.f / 60);
        botOn = false;
        return done();
    }

    std::unique_ptr<engine::Engine> eng;
    std::unique_ptr<AutoplayBot> bot;
    bool botOn = false;
    int hook = 0;
};

// The screens with a banner of their own, each under the banner the layer table gives it: the match
// under the standard one, the result windows under the collapsible one (expanded, then folded).
struct Screen {
    const char* name;
    std::function<void(engine::World&)> build;
    L layer;
    bool collapsible;
};
void PrintTo(const Screen& s, std::ostream* os) { *os << s.name; }

class BannerScreens : public ::testing::TestWithParam<Screen> {
protected:
    void SetUp() override {
        engine::Log::SetEchoLevel(engine::LogLevel::Error);
        DataAccess::ResetRunState();
        Screens::ResetToDefaults();
        eng = std::make_unique<engine::Engine>(engine::EngineConfig::ForTests(5));
        eng->renderEnabled = false;
        GetParam().build(eng->world());
        ASSERT_TRUE(eng->StepUntil([] { return GameManager::Instance() && GameManager::Instance()->ActiveLayer() == GetParam().layer; }, 5.f));
        eng->StepSeconds(8.f);  // everything has slid into place
        overlay = Orvanta::AdsOverlay::Create(eng->world());
        Orvanta::Services::BannerPresentation banner;
        banner.bannerId = 1;
        banner.size = Orvanta::Services::AdSize::AnchoredAdaptive(411);  // the canvas as a phone's screen
        banner.collapsible = GetParam().collapsible;
        banner.onClicked = [this] { ++clicks; };
        overlay->PresentBanner(banner);
        overlay->SetBannerVisible(1, true);
        eng->Step(1.f / 60);
    }
    void TearDown() override {
        eng.reset();
        engine::Input::Reset();
        MatchServices::ResetToDefaults();
        Screens::ResetToDefaults();
        DataAccess::ResetRunState();
        engine::Log::SetEchoLevel(engine::LogLevel::Info);
    }
    std::vector<engine::GameObject*> Controls() const {
        GameManager* gm = GameManager::Instance();
        std::vector<engine::GameObject*> out;
        if (GetParam().layer == L::Game) {
            for (PowerUp* p : MatchAnimations::Instance()->_PowerUps->GetComponentsInChildren<PowerUp>()) out.push_back(p->gameObject());
        } else {
            engine::GameObject* window = (GetParam().layer == L::Win ? gm->WinWindow : gm->LoseWindow).Get();
            out = {window->Find("BottomButtons/Home"), window->Find("BottomButtons/PlayAgain")};
        }
        return out;
    }
    static bool MeetsABanner(engine::GameObject* control) {
        for (const engine::Rect& s : VisibleBannerRects())
            if (Overlaps(ScreenRectOf(control), s)) return true;
        return false;
    }

    std::unique_ptr<engine::Engine> eng;
    Orvanta::AdsOverlay* overlay = nullptr;
    int clicks = 0;
};

TEST_P(BannerScreens, ControlsStandClearOfTheStandardBannerAndTheBotFoldsAnExpandedOne) {
    const std::vector<engine::GameObject*> controls = Controls();
    ASSERT_EQ(controls.size(), GetParam().layer == L::Game ? 3u : 2u);
    for (engine::GameObject* c : controls) ASSERT_NE(c, nullptr);
    AutoplayBot bot(5);
    bool botOn = false;
    const int hook = eng->world().AddFrameHook(engine::FramePhase::AfterUpdate, [&] {
        if (botOn) bot.Tick(eng->world());
    });
    if (GetParam().collapsible) {
        // Expanded, the banner lies over the buttons (that is what it is for); the bot's first press is
        // its chevron, not the advert.
        ASSERT_TRUE(overlay->IsBannerExpanded());
        EXPECT_TRUE(MeetsABanner(controls.front())) << "the expanded banner is taller than the buttons' room";
        botOn = true;
        ASSERT_TRUE(eng->StepUntil([&] { return bot.stats().bannersCollapsed > 0; }, 5.f)) << bot.lastAction();
        botOn = false;
        eng->Step(1.f / 60);
        EXPECT_FALSE(overlay->IsBannerExpanded());
    }
    const std::vector<engine::Rect> strips = VisibleBannerRects();
    ASSERT_EQ(strips.size(), 1u);
    for (engine::GameObject* c : controls) {
        const engine::Rect r = ScreenRectOf(c);
        EXPECT_GT(r.height, 0.f) << c->name();
        EXPECT_FALSE(Overlaps(r, strips[0])) << c->name() << " at y " << r.y << ".." << r.y + r.height
                                             << " meets the banner at y " << strips[0].y << ".." << strips[0].y + strips[0].height;
    }
    if (GetParam().collapsible) {
        // Folded, the banner leaves the window's buttons free: the bot's next press leaves the window.
        botOn = true;
        ASSERT_TRUE(eng->StepUntil([] { return GameManager::Instance()->ActiveLayer() != GetParam().layer; }, 10.f))
            << bot.lastAction();
        EXPECT_EQ(bot.stats().bannersCollapsed, 1);
        EXPECT_EQ(bot.stats().tapsHeldBack, 0);
    }
    EXPECT_EQ(clicks, 0) << "a press meant for the screen opened the advert";
    eng->world().RemoveFrameHook(hook);
}

INSTANTIATE_TEST_SUITE_P(Screens, BannerScreens,
                         ::testing::Values(Screen{"Match", BuildMatchScene, L::Game, false},
                                           Screen{"WinWindow", BuildWinWindowScene, L::Win, true},
                                           Screen{"LoseWindow", BuildLoseWindowScene, L::Lose, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(BannerRoomTest, AWholeRunWithAdsOpensNoAdvertByMistake) {
    Start(5);  // a fresh install: the tutorial match first, with its power-up presses
    engine::LogCapture log;
    ASSERT_TRUE(PlayUntil([&] { return bot->stats().matches >= 6; }, 6 * 60000)) << bot->lastAction();
    int clicks = 0;
    for (const engine::LogEntry& e : log.Entries()) clicks += e.text.find("[Banner.OnClickedEvent]") != std::string::npos;
    EXPECT_LE(clicks, 3) << "presses meant for the game opened the banner's advert";
    EXPECT_GE(bot->stats().homes + bot->stats().playAgains, 5);
}

}  // namespace
