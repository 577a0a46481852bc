// The settings' links (the ads told first, then the URL handler) and the animated popup, which waits its
// turn behind other popups and scales in and out.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ads/Ads.h"
#include "engine/Application.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "popups/Popup.h"
#include "popups/PopupKit.h"
#include "popups/PopupManager.h"
#include "popups/AnimatedPopUp.h"
#include "shell/SettingsPopup.h"

using namespace Kelvast;
using Orvanta::AnimatedPopUp;

namespace {

// Writes into a list it does not own, the same one the test's URL opener uses. Sharing it is what
// makes the order between the ads' notice and the opened address visible.
struct RecordingAds : Orvanta::IAdsProvider {
    std::vector<std::string>* calls;
    explicit RecordingAds(std::vector<std::string>* c) : calls(c) {}
    bool IsRewardedAdLoaded() override { return false; }
    void ShowRewarded(std::function<void()>) override {}
    void SetAppPausedInternally() override { calls->push_back("paused internally"); }
};

}  // namespace

TEST(SettingsPopup, LinksTellTheAdsFirstThenOpenTheirAddress) {
    engine::Engine eng(engine::EngineConfig::ForTests());
    // Declared before the provider and the opener, which both keep referring to it.
    std::vector<std::string> calls;
    RecordingAds ads(&calls);
    Orvanta::Ads::SetProvider(&ads);
    engine::Application::SetUrlOpener([&](const std::string& url) {
        calls.push_back("open " + url);
        return true;
    });
    SettingsPopup* popup;
    {
        // The popup wakes when this scope closes, with its links and buttons already filled in.
        engine::World::BuildScope scope(eng.world());
        engine::GameObject* g = eng.world().CreateUI("Settings");
        popup = g->AddComponent<SettingsPopup>();
        popup->moreGamesAndroid = "https://games.example/";
        popup->moreGamesButton = eng.world().CreateUI("More", g)->AddComponent<engine::Button>();
        for (int i = 0; i < SOCIAL_NETWORK_COUNT; ++i) {
            // Each address ends in its index, so the 3 expected for TIKTOK shows that the enum
            // value picks the link.
            popup->socialNetworkLinks[i] = "https://social.example/" + std::to_string(i);
            popup->socialNetworkButtons[i] = eng.world().CreateUI("Social", g)->AddComponent<engine::Button>();
        }
    }
    popup->moreGamesButton->onClick.Invoke();
    popup->socialNetworkButtons[static_cast<int>(SocialNetworks::TIKTOK)]->onClick.Invoke();
    // Leaves no trace in the list: neither the ads' notice nor an address, so only the two clicks
    // appear.
    popup->OpenSocialNetwork(SocialNetworks::NONE);
    EXPECT_EQ(calls, (std::vector<std::string>{"paused internally", "open https://games.example/", "paused internally",
                                               "open https://social.example/3"}));
    // The provider and the opener refer to locals of this test and must be detached before those
    // go.
    Orvanta::Ads::SetProvider(nullptr);
    engine::Application::SetUrlOpener(nullptr);
}

TEST(AnimatedPopUp, WaitsForTheOtherPopupsThenScalesInAndOut) {
    engine::Log::SetEchoLevel(engine::LogLevel::Error);
    engine::Engine eng(engine::EngineConfig::ForTests());
    Orvanta::Popup* other;
    AnimatedPopUp* animated;
    engine::Image* bg;
    {
        engine::World::BuildScope scope(eng.world());
        Orvanta::PopupKit::CreateManager(eng.world());
        other = Orvanta::PopupBuilder(eng.world(), "Other", "button_ok").CloseButton().Build<Orvanta::Popup>();
        engine::GameObject* root = eng.world().CreateUI("Animated");
        animated = root->AddComponent<AnimatedPopUp>();
        animated->_canvas = eng.world().CreateUI("Canvas", root);
        // The popup's own object and the canvas it hides are the same here, so the checks on
        // _canvas cover both.
        animated->popupObject = animated->_canvas;
        bg = eng.world().CreateUI("Background", animated->_canvas.Get())->AddComponent<engine::Image>();
        // The popup takes this alpha as the target of its background, so it has to be set before
        // the popup wakes.
        bg->SetColor({0, 0, 0, 0.6f});
        animated->_bgColor = bg;
        animated->_popUp = eng.world().CreateUI("Panel", animated->_canvas.Get());
    }
    eng.StepFrames(1);
    EXPECT_FLOAT_EQ(animated->_targetBgAlpha, 0.6f);
    EXPECT_FALSE(animated->_canvas->activeSelf()) << "hidden when created";

    other->Open();
    animated->Open();
    animated->Open();  // no extra effect while it waits
    // Longer than the whole opening takes, so it is the other popup and not a running animation
    // that holds this one back.
    eng.StepSeconds(1);
    EXPECT_TRUE(animated->IsWaitingToOpen());
    EXPECT_FALSE(animated->_canvas->activeSelf());
    other->Close();
    // Enough for the waiting popup to notice the close and begin, but far too short for it to
    // finish scaling.
    eng.StepFrames(2);
    EXPECT_FALSE(animated->IsWaitingToOpen());
    EXPECT_TRUE(animated->IsInTransition());
    EXPECT_TRUE(animated->_canvas->activeSelf());
    // The closed popup has left the count and the two Open() calls added a single entry.
    EXPECT_EQ(Orvanta::PopupManager::Instance()->openPopupCount(), 1) << "opened once";
    // By now the opening is over: the panel is at full scale and the background back at its alpha
    // of 0.6.
    eng.StepSeconds(0.6f);
    EXPECT_TRUE(animated->IsOpen());
    EXPECT_FALSE(animated->IsInTransition());
    EXPECT_NEAR(animated->_popUp->transform().localScale().x, 1, 1e-4);
    EXPECT_NEAR(bg->color().a, 0.6f, 1e-4);

    animated->Close();
    // Still in transition, as closing has to scale the panel out first; the canvas is switched off
    // only at the end.
    EXPECT_TRUE(animated->IsInTransition());
    animated->Close();  // ignored while it closes
    eng.StepSeconds(0.4f);
    EXPECT_FALSE(animated->IsOpen());
    EXPECT_FALSE(animated->_canvas->activeSelf());
    // The closed popup has given up its place in the manager, so it no longer holds others back.
    EXPECT_EQ(Orvanta::PopupManager::Instance()->openPopupCount(), 0);
    engine::Log::SetEchoLevel(engine::LogLevel::Info);
}
