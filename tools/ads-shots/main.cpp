// ads-shots: walks through every ad the game shows on the ads demonstration screen, through the pointer
// as a player does, and writes a PNG of each moment: the consent form, the banner, the collapsible
// banner, an interstitial's countdown and its close button, a rewarded ad closed early (no coins) and
// one watched to the end (coins doubled), an app-open ad on the return to the window. Prints what it
// saw at each step with the seconds it took; exits 1 when something did not happen as it should.
//
//   SDL_VIDEODRIVER=dummy ./build/ads-shots --out DIR
#include <cstdio>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "../ShotTool.h"
#include "ads/AdsManager.h"
#include "ads/AdsOverlay.h"
#include "ads/AdsPlatform.h"
#include "ads/AdsSetup.h"
#include "ads/CollapsibleBannerManager.h"
#include "ads/SafeAreaResizer.h"
#include "data/DataAccess.h"
#include "shell/GameManager.h"
#include "services/ConsentService.h"
#include "services/LevelPlaySdk.h"
#include "app/Scenes.h"
#include "engine/Application.h"
#include "engine/Engine.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/Prefs.h"
#include "engine/SceneManager.h"
#include "engine/Time.h"
#include "engine/World.h"
#include "engine/backend/sdl/SdlBackend.h"
#include "engine/ui/Text.h"

using namespace Orvanta;

namespace {

// The demonstration screen's buttons (see app/scenes/AdsDemoScene.cpp), on the 1080 x 1920 canvas.
constexpr engine::Vec2 BANNER{540, 1240}, COLLAPSIBLE{540, 1100}, HIDE_BANNER{540, 960}, INTERSTITIAL{540, 820},
    REWARDED{540, 680};

// Plays a scripted session against the simulated ads and photographs it, then repeats a shorter
// one for each network rule. A Walk drives one engine: it presses at canvas points, steps until a
// condition holds or time runs out, prints the result and counts what failed. A failed step does
// not end the run, so one pass reports as many problems as it can, and the summed count decides
// the exit code. The steps build on each other: an ad must be loaded before it is opened, and
// closed before the next is tried.
engine::Vec2 CentreOf(engine::GameObject* g) {
    engine::Vec3 corners[4];
    g->transform().GetWorldCorners(corners);
    // Corners 0 and 2 lie on a diagonal, so half their sum is the centre: x values of 100 and 300
    // give 200.
    return {(corners[0].x + corners[2].x) / 2, (corners[0].y + corners[2].y) / 2};
}

// Everything static the ads keep, back to the start of a run.
void ResetAds() {
    // Called only between engines, when the one before has already been destroyed. Without it the
    // next run would inherit the earlier configuration and the notch insets set late in the long
    // walk.
    AdsSetup::ClearConfiguration();
    Services::MobileAds::Reset();
    Services::LevelPlaySdk::Reset();
    Services::ConsentService::Reset();
    AdsPlatform::ResetToDefaults();
    SafeAreaResizer::SetInsets(0, 0, 0, 0);
}

struct Walk {
    // Only a reference, so the engine has to be declared before the Walk and outlive it.
    engine::Engine& eng;
    std::string dir;
    int failures = 0;
    // Taken when the Walk is made, so the printed seconds count from the start of that run and not
    // of the program.
    double start = engine::Time::realtimeSinceStartup();

    void Shot(const char* name) {
        const std::string path = dir + "/" + name;
        if (!eng.backend().SaveScreenshot(path)) {
            std::fprintf(stderr, "ads-shots: could not write %s\n", path.c_str());
            ++failures;
        }
    }
    // Press and release fall in separate frames, so the screen sees the button held and then let
    // go. Only those two frames have run on return. An ad that needs longer has to be awaited with
    // Until.
    void Press(engine::Vec2 at) {
        engine::Input::PushPointerDown(0, at);
        eng.Step(1.f / 60);
        engine::Input::PushPointerUp(0, at);
        eng.Step(1.f / 60);
    }
    // Returns as soon as the condition holds, so one that is already true passes without waiting.
    // For something that must not happen, callers therefore step some frames first. A time-out
    // adds one failure, and the returned value lets a caller skip a picture that would show the
    // wrong moment.
    bool Until(const char* what, const std::function<bool()>& done, float seconds = 30) {
        const bool ok = eng.StepUntil(done, seconds, 1.f / 60);
        std::printf("%7.2f s  %-58s %s\n", engine::Time::realtimeSinceStartup() - start, what, ok ? "yes" : "NO");
        failures += !ok;
        return ok;
    }
    // Gives an empty string when the label or its text is missing, so callers can search the
    // result without a null check.
    std::string Coins() {
        engine::GameObject* g = eng.world().FindByName("Coins");
        auto* t = g ? g->GetComponent<engine::Text>() : nullptr;
        return t ? t->text() : "";
    }
};

}  // namespace

int main(int argc, char** argv) {
    std::string out;
    if (!shots::ReadOptions(argc, argv, "ads-shots", out)) return 2;
    auto window = shots::OpenWindow("ads-shots", out, 1080, 1920);  // screen points are canvas points
    if (!window) return 1;
    engine::EngineConfig config;
    // Keeps the settings in memory, so a run neither reads nor changes a player's stored data.
    config.inMemoryPrefs = true;
    // Lives outside the block below, because the Walk and its engine are gone before the rule runs
    // add their own counts.
    int failures = 0;
    {
        engine::Engine eng(config);
        eng.SetBackend(std::move(window));
        AdsOptions ads;
        // Short times keep the run quick but leave room for pictures in between: the interstitial
        // is shot 1 s into its 3, and the rewarded ad is closed 2 s into its 6.
        ads.sdk.latencySeconds = 0.4f;
        ads.sdk.interstitialCloseSeconds = 3;
        ads.sdk.rewardedSeconds = 6;
        ads.native = true;
        AdsSetup::Configure(ads);
        RegisterScenes();
        engine::SceneManager::LoadSceneNow("AdsDemo/Consent");
        Walk w{eng, out};
        engine::Application::NotifyFocus(true);  // the launch report
        // Looked up at each call and not kept, because the current overlay and manager can change
        // when a scene is loaded.
        auto overlay = [] { return AdsOverlay::Current(); };
        auto manager = [] { return AdsManager::Instance(); };

        if (w.Until("consent form asked before any ad", [&] { return overlay() && overlay()->IsConsentFormShowing(); }))
            w.Shot("01-consent.png");
        w.Press(AdsOverlay::CONSENT_ACCEPT);
        // The later conditions use manager() without a null test, so this step, which does test
        // it, has to come first.
        w.Until("consent given, ads started (PASS)", [&] { return manager() && manager()->IsInitialized(); });
        w.Until("interstitial and rewarded loaded", [&] { return manager()->IsInterstitialAdLoaded() && manager()->IsRewardedAdLoaded(); });

        w.Press(BANNER);
        if (w.Until("banner on screen", [&] { return overlay()->IsBannerVisible(); })) w.Shot("02-banner.png");
        w.Press(COLLAPSIBLE);
        // The plain banner is already visible here, so visibility alone would pass at once. Being
        // expanded is what tells the new one apart.
        if (w.Until("collapsible banner, expanded", [&] { return overlay()->IsBannerVisible() && overlay()->IsBannerExpanded(); }))
            w.Shot("03-collapsible.png");
        w.Press(HIDE_BANNER);
        w.Until("banner hidden", [&] { return !overlay()->IsBannerVisible(); });

        w.Press(INTERSTITIAL);
        if (w.Until("interstitial up, counting down", [&] { return overlay()->IsFullScreenShowing(); })) {
            eng.StepSeconds(1, 1.f / 60);
            w.Shot("04-interstitial-countdown.png");
        }
        if (w.Until("interstitial close button", [&] { return overlay()->IsReadyToClose(); })) w.Shot("05-interstitial.png");
        w.Press(AdsOverlay::CLOSE_BUTTON);
        w.Until("interstitial closed", [&] { return !manager()->IsShowing(AdFormat::INTERSTITIAL); });

        w.Until("rewarded loaded", [&] { return manager()->IsRewardedAdLoaded(); });
        w.Press(REWARDED);
        w.Until("rewarded up", [&] { return overlay()->IsFullScreenShowing(); });
        eng.StepSeconds(2, 1.f / 60);
        w.Shot("06-rewarded-playing.png");
        // Pressed about 2 s into a 6 s ad, before the reward is earned.
        w.Press(AdsOverlay::CLOSE_BUTTON);
        w.Until("rewarded closed early", [&] { return !manager()->IsShowing(AdFormat::REWARDED); });
        // Gives the label a few frames to change, since the check after it passes at once if the
        // word is absent.
        eng.StepFrames(3);
        std::printf("          coins after closing early: %s\n", w.Coins().c_str());
        w.Until("closing early paid nothing", [&] { return w.Coins().find("doubled") == std::string::npos; }, 1);

        w.Until("rewarded loaded again", [&] { return manager()->IsRewardedAdLoaded(); });
        w.Press(REWARDED);
        // Waiting for the close button here means that the whole ad has run, unlike the early
        // close above.
        if (w.Until("rewarded watched to the end", [&] { return overlay()->IsReadyToClose(); }))
            w.Shot("07-rewarded-finished.png");
        w.Press(AdsOverlay::CLOSE_BUTTON);
        w.Until("coins doubled", [&] { return w.Coins().find("doubled") != std::string::npos; });
        std::printf("          coins after watching: %s\n", w.Coins().c_str());
        w.Shot("08-coins-doubled.png");

        // The ad must be loaded before the window is left, or the return would have nothing to
        // show.
        w.Until("app-open ad loaded", [&] { return manager()->IsAppOpenAdLoaded(); });
        // Losing and regaining the focus with no frame in between stands for leaving the window
        // and coming back.
        engine::Application::NotifyFocus(false);
        engine::Application::NotifyFocus(true);
        if (w.Until("app-open ad on the return to the window", [&] { return overlay()->IsFullScreenShowing(); }))
            w.Shot("09-app-open.png");
        w.Press(AdsOverlay::CLOSE_BUTTON);
        w.Until("app-open ad closed", [&] { return !overlay()->IsFullScreenShowing(); });

        // The game itself sends the player to a store page: no app-open ad on the way back; the next
        // return shows one again.
        w.Until("app-open ad loaded again", [&] { return manager()->IsAppOpenAdLoaded() && !manager()->IsShowing(AdFormat::APP_OPEN_AD); });
        // Set before the focus is lost, so that this departure counts as the game's own. The mark
        // covers one return only: the next pair of focus reports shows an ad again. As an ad is
        // known to be loaded, its absence here comes from the mark.
        Ads::SetAppPausedInternally();
        engine::Application::NotifyFocus(false);
        engine::Application::NotifyFocus(true);
        eng.StepFrames(3);
        w.Until("no app-open ad after the game's own store page", [&] { return !overlay()->IsFullScreenShowing(); }, 1);
        engine::Application::NotifyFocus(false);
        engine::Application::NotifyFocus(true);
        if (w.Until("app-open ad at the next return", [&] { return overlay()->IsFullScreenShowing(); }, 2)) {
            w.Press(AdsOverlay::CLOSE_BUTTON);
            w.Until("app-open ad closed", [&] { return !overlay()->IsFullScreenShowing(); });
        }

        // The collapsible banner open, then folded by its chevron.
        w.Press(COLLAPSIBLE);
        if (w.Until("collapsible banner open", [&] { return overlay()->IsBannerVisible() && overlay()->IsBannerExpanded(); }))
            w.Shot("10-collapsible-open.png");
        // The chevron has no fixed point among the constants above, so its centre is worked out
        // from where it stands now.
        if (engine::GameObject* chevron = eng.world().FindByName("Collapse")) w.Press(CentreOf(chevron));
        // Folded means still visible but no longer expanded; a banner that had vanished would not
        // pass.
        if (w.Until("collapsible banner folded by its chevron", [&] { return overlay()->IsBannerVisible() && !overlay()->IsBannerExpanded(); }))
            w.Shot("11-collapsible-collapsed.png");
        w.Press(HIDE_BANNER);

        // The ads debugger over the screen: every line with its time, coloured by format, naming the
        // network that reported it.
        manager()->ShowDebugger();
        w.Press(INTERSTITIAL);
        w.Until("interstitial up (debugger on)", [&] { return overlay()->IsFullScreenShowing(); });
        w.Until("interstitial close button", [&] { return overlay()->IsReadyToClose(); });
        w.Press(AdsOverlay::CLOSE_BUTTON);
        w.Until("interstitial closed", [&] { return !manager()->IsShowing(AdFormat::INTERSTITIAL); });
        // Some frames for the closing events to reach the debugger's list before the picture.
        eng.StepFrames(10);
        w.Shot("12-debugger.png");
        // Hidden again so that it does not cover the pictures that follow.
        manager()->HideDebugger();

        // A native house advert on its card.
        engine::SceneManager::LoadSceneNow("AdsDemo/Native");
        if (w.Until("native advert on its card", [&] {
                engine::GameObject* card = eng.world().FindByName("NativeAd");
                // Finding the card is not enough, since it may exist while inactive.
                return card && card->activeInHierarchy();
            }))
            w.Shot("13-native.png");

        // A popup laid out above an open collapsible banner, back in place once a normal banner
        // replaces it.
        engine::SceneManager::LoadSceneNow("AdsDemo/CollapsiblePopup");
        auto schedule = [] { return CollapsibleBannerManager::Instance(); };
        if (w.Until("popup moved above the open collapsible banner", [&] {
                return schedule() && schedule()->isCollapsibleBannerVisible() && overlay()->IsBannerVisible() &&
                       overlay()->IsBannerExpanded();
            }))
            w.Shot("14-popup-above-collapsible.png");
        // The schedule changes banners by itself once its time limit is over, so nothing is
        // pressed here; 15 s is the most this step waits for it.
        if (w.Until("normal banner after the time limit, popup back", [&] {
                return schedule() && !schedule()->isCollapsibleBannerVisible() && overlay()->IsBannerVisible() &&
                       !overlay()->IsBannerExpanded();
            }, 15))
            w.Shot("15-popup-normal-banner.png");

        // A phone's notch (the menu's top bar keeps inside the safe area), and the privacy-options button
        // in the settings (a player inside the GDPR area) that reopens the consent form.
        engine::Prefs::SetInt(Kelvast::DataAccess::TUTORIAL_PROGRESS, Kelvast::DataAccess::TUTORIAL_STEPS);
        // The insets are in place before the scene is built, so the menu is laid out inside them
        // from the start.
        SafeAreaResizer::SetInsets(90, 50, 0, 0);
        engine::SceneManager::LoadSceneNow("Game");
        SafeAreaResizer::ShowCoveredParts(eng.world());
        eng.StepSeconds(2, 1.f / 60);
        w.Shot("16-safe-area-notch.png");
        if (Kelvast::GameManager* gm = Kelvast::GameManager::Instance())
            if (engine::GameObject* settings = gm->MainMenu.Get() ? gm->MainMenu->Find("Settings") : nullptr) w.Press(CentreOf(settings));
        // Looked up once, after the press on the settings button. If it is not found, the wait
        // below fails and the steps that need it are skipped.
        engine::GameObject* privacy = eng.world().FindByName("PrivacyOptions");
        if (w.Until("privacy-options button in the settings", [&] { return privacy && privacy->activeInHierarchy(); }, 6)) {
            // The button's centre is read from where it stands at that moment, so the popup gets a
            // second to settle first.
            eng.StepSeconds(1, 1.f / 60);
            w.Shot("17-privacy-options.png");
            w.Press(CentreOf(privacy));
            if (w.Until("consent form reopened", [&] { return overlay()->IsConsentFormShowing(); })) w.Shot("18-privacy-form.png");
            w.Press(AdsOverlay::CONSENT_REJECT);
            w.Until("answered", [&] { return !overlay()->IsConsentFormShowing(); });
        }
        failures = w.failures;
    }

    // Each network rule in a fresh run: the region, an earlier ANR with each configured action.
    struct Rule {
        const char* name;
        std::optional<std::string> country;
        bool anr;
        int action;
        AdsNetworkType expected;
    };
    // The two ANR rows share a country and differ only in the action, so the change from the
    // second network to none comes from the action alone.
    const Rule rules[] = {{"region RU", "RU", false, 0, AdsNetworkType::LEVELPLAY},
                          {"earlier ANR, second network", "GB", true, 1, AdsNetworkType::LEVELPLAY},
                          {"earlier ANR, no ads", "GB", true, 2, AdsNetworkType::NONE}};
    // Carries on from picture 18. When all goes well the first two rules take two numbers each, 19
    // to 22, and the last takes 23. An interstitial that does not appear uses no number, so the
    // later pictures move down by one.
    int shot = 19;
    for (const Rule& rule : rules) {
        std::printf("-- %s\n", rule.name);
        ResetAds();
        // The earlier window was handed to the earlier engine and went with it, so each run opens
        // its own. The folder and log level are already set, so the shared helper is not needed.
        auto window2 = engine::CreateToolWindow("ads-shots", 1080, 1920);
        if (!window2) return 1;
        engine::Engine eng(config);
        eng.SetBackend(std::move(window2));
        AdsOptions ads;
        ads.sdk.latencySeconds = 0.4f;
        ads.sdk.interstitialCloseSeconds = 3;
        // Outside that area no consent form has to be answered, which is why this walk goes
        // straight to waiting for the ads to start.
        ads.region = Services::ConsentRegion::OutsideGdprArea;
        ads.country = rule.country;
        ads.hadANR = rule.anr;
        ads.anrAction = rule.action;
        ads.debugger = true;
        AdsSetup::Configure(ads);
        RegisterScenes();
        engine::SceneManager::LoadSceneNow("AdsDemo");
        Walk w{eng, out};
        auto manager = [] { return AdsManager::Instance(); };
        auto overlay = [] { return AdsOverlay::Current(); };
        w.Until("ads started (PASS)", [&] { return manager() && manager()->IsInitialized(); });
        bool same = true;
        for (AdFormat f : {AdFormat::BANNER, AdFormat::INTERSTITIAL, AdFormat::REWARDED}) {
            std::printf("          %-14s %s\n", AdFormatName(f), AdsNetworkTypeName(manager()->GetAdsNetworkType(f)));
            // One format from another network turns this false for good. The app-open format is
            // printed below but not compared.
            same &= manager()->GetAdsNetworkType(f) == rule.expected;
        }
        std::printf("          %-14s %s\n", "APP_OPEN_AD", AdsNetworkTypeName(manager()->GetAdsNetworkType(AdFormat::APP_OPEN_AD)));
        // The answer is already fixed, so no waiting time is given; the step only prints and
        // counts it.
        w.Until("every format from the expected network", [&] { return same; }, 0);
        if (rule.expected == AdsNetworkType::NONE) {
            w.Press(BANNER);
            // Well beyond the 0.4 s latency, so a banner or an interstitial on its way would have
            // arrived before the check.
            eng.StepSeconds(3, 1.f / 60);
            w.Until("no banner, no ad", [&] { return !overlay()->IsBannerVisible() && !manager()->IsInterstitialAdLoaded(); }, 0);
            w.Shot((std::to_string(shot++) + "-anr-no-ads.png").c_str());
        } else {
            w.Press(BANNER);
            w.Until("banner on screen", [&] { return overlay()->IsBannerVisible(); });
            w.Until("interstitial loaded", [&] { return manager()->WillInterstitialBeShown(); });
            w.Press(INTERSTITIAL);
            if (w.Until("interstitial up", [&] { return overlay()->IsFullScreenShowing(); }))
                w.Shot((std::to_string(shot++) + "-" + (rule.anr ? "anr" : "region") + "-second-network-interstitial.png").c_str());
            w.Until("interstitial close button", [&] { return overlay()->IsReadyToClose(); });
            w.Press(AdsOverlay::CLOSE_BUTTON);
            w.Until("interstitial closed", [&] { return !manager()->IsShowing(AdFormat::INTERSTITIAL); });
            eng.StepFrames(10);
            w.Shot((std::to_string(shot++) + "-" + (rule.anr ? "anr" : "region") + "-debugger.png").c_str());
        }
        failures += w.failures;
    }
    ResetAds();
    std::printf("ads-shots: %s, PNGs in %s\n", failures ? "SOMETHING DID NOT HAPPEN" : "every step happened", out.c_str());
    return failures ? 1 : 0;
}
