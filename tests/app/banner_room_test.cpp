// The screens that show a banner keep their controls out of its strip: the match's power-up buttons
// above the standard banner, the result windows' home and play-again buttons above the collapsed
// banner. The bot folds an expanded banner before pressing what lies under it and never presses a strip,
// so a whole run with ads opens next to no advert by mistake.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "ads/Ads.h"
#include "ads/AdsOverlay.h"
#include "ads/AdsPlatform.h"
#include "ads/AdsSetup.h"
#include "app/scenes/Autoplay.h"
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
    void Start(uint32_t seed, bool pastTutorial) {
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
        if (pastTutorial) engine::Prefs::SetInt(DataAccess::TUTORIAL_PROGRESS, DataAccess::TUTORIAL_STEPS);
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
    L Layer() const { return GameManager::Instance() ? GameManager::Instance()->ActiveLayer() : L::NONE; }
    static bool BannerShown() {
        Orvanta::AdsOverlay* ads = Orvanta::AdsOverlay::Current();
        return ads && ads->IsBannerVisible() && !VisibleBannerRects().empty();
    }
    // Every named control against every banner strip on screen.
    static void ExpectClearOfBanners(const std::vector<engine::GameObject*>& controls, const char* where) {
        const std::vector<engine::Rect> strips = VisibleBannerRects();
        ASSERT_FALSE(strips.empty()) << where;
        for (engine::GameObject* c : controls) {
            ASSERT_NE(c, nullptr) << where;
            const engine::Rect r = ScreenRectOf(c);
            EXPECT_GT(r.height, 0.f) << where << " " << c->name();
            for (const engine::Rect& s : strips)
                EXPECT_FALSE(Overlaps(r, s)) << where << ": " << c->name() << " at y " << r.y << ".." << r.y + r.height
                                             << " meets the banner at y " << s.y << ".." << s.y + s.height;
        }
    }

    std::unique_ptr<engine::Engine> eng;
    std::unique_ptr<AutoplayBot> bot;
    bool botOn = false;
    int hook = 0;
};

TEST_F(BannerRoomTest, PowerUpsAndTheResultButtonsStandAboveTheBanner) {
    Start(5, true);
    // The match: its banner is the standard one, and the power-up row in place (not slid away).
    ASSERT_TRUE(PlayUntil([&] {
        MatchAnimations* anim = MatchAnimations::Instance();
        engine::GameObject* panel = anim ? anim->_PowerUps.Get() : nullptr;
        return Layer() == L::Game && BannerShown() && panel &&
               std::abs(panel->transform().position().y - anim->_PowerUpStartPosition) < 1e-3f;
    })) << bot->lastAction();
    ASSERT_FALSE(Orvanta::AdsOverlay::Current()->IsBannerExpanded());
    std::vector<engine::GameObject*> powerUps;
    for (PowerUp* p : MatchAnimations::Instance()->_PowerUps->GetComponentsInChildren<PowerUp>()) powerUps.push_back(p->gameObject());
    ASSERT_EQ(powerUps.size(), 3u);
    ExpectClearOfBanners(powerUps, "match");

    // The result window: once its collapsible banner is folded, home and play again are free.
    ASSERT_TRUE(PlayUntil([&] { return (Layer() == L::Win || Layer() == L::Lose) && BannerShown(); }))
        << bot->lastAction();
    Orvanta::AdsOverlay::Current()->CollapseBanner();
    eng->Step(1.f / 60);
    GameManager* gm = GameManager::Instance();
    engine::GameObject* window = Layer() == L::Win ? gm->WinWindow.Get() : gm->LoseWindow.Get();
    eng->StepSeconds(3.f);  // the window's buttons have risen into place
    ExpectClearOfBanners({window->Find("BottomButtons/Home"), window->Find("BottomButtons/PlayAgain")},
                         Layer() == L::Win ? "win window" : "lose window");
}

TEST_F(BannerRoomTest, TheBotFoldsTheCollapsibleBannerAndOpensNoAdvertByMistake) {
    Start(5, false);  // a fresh install: the tutorial match first, with its power-up presses
    engine::LogCapture log;
    ASSERT_TRUE(PlayUntil([&] { return bot->stats().matches >= 6; }, 6 * 60000)) << bot->lastAction();
    int clicks = 0;
    for (const engine::LogEntry& e : log.Entries()) clicks += e.text.find("[Banner.OnClickedEvent]") != std::string::npos;
    EXPECT_LE(clicks, 3) << "presses meant for the game opened the banner's advert";
    EXPECT_GT(bot->stats().bannersCollapsed, 0) << "the result windows' collapsible banners were folded";
    EXPECT_GE(bot->stats().homes + bot->stats().playAgains, 5);
}

}  // namespace
