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
#include <string>

#include "ads/AdsManager.h"
#include "ads/AdsOverlay.h"
#include "ads/AdsSetup.h"
#include "app/Scenes.h"
#include "engine/Application.h"
#include "engine/Engine.h"
#include "engine/Input.h"
#include "engine/Log.h"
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

struct Walk {
    engine::Engine& eng;
    std::string dir;
    int failures = 0;
    double start = engine::Time::realtimeSinceStartup();

    void Shot(const char* name) {
        const std::string path = dir + "/" + name;
        if (!eng.backend().SaveScreenshot(path)) {
            std::fprintf(stderr, "ads-shots: could not write %s\n", path.c_str());
            ++failures;
        }
    }
    void Press(engine::Vec2 at) {
        engine::Input::PushPointerDown(0, at);
        eng.Step(1.f / 60);
        engine::Input::PushPointerUp(0, at);
        eng.Step(1.f / 60);
    }
    bool Until(const char* what, const std::function<bool()>& done, float seconds = 30) {
        const bool ok = eng.StepUntil(done, seconds, 1.f / 60);
        std::printf("%7.2f s  %-58s %s\n", engine::Time::realtimeSinceStartup() - start, what, ok ? "yes" : "NO");
        failures += !ok;
        return ok;
    }
    std::string Coins() {
        engine::GameObject* g = eng.world().FindByName("Coins");
        auto* t = g ? g->GetComponent<engine::Text>() : nullptr;
        return t ? t->text() : "";
    }
};

}  // namespace

int main(int argc, char** argv) {
    std::string out = ".";
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::string(argv[i]) == "--out") {
            out = argv[i + 1];
        } else {
            std::fprintf(stderr, "usage: ads-shots [--out DIR]\n");
            return 2;
        }
    }
    std::filesystem::create_directories(out);
    engine::Log::SetEchoLevel(engine::LogLevel::Error);
    std::string why;
    engine::SdlBackendOptions options;
    options.audio = false;
    options.hidden = true;
    options.windowWidth = 1080;  // screen points are canvas points
    options.windowHeight = 1920;
    auto window = engine::SdlBackend::Create(options, &why);
    if (!window) {
        std::fprintf(stderr, "ads-shots: no display (%s); try SDL_VIDEODRIVER=dummy\n", why.c_str());
        return 1;
    }
    engine::EngineConfig config;
    config.inMemoryPrefs = true;
    int failures = 0;
    {
        engine::Engine eng(config);
        eng.SetBackend(std::move(window));
        AdsOptions ads;
        ads.sdk.latencySeconds = 0.4f;
        ads.sdk.interstitialCloseSeconds = 3;
        ads.sdk.rewardedSeconds = 6;
        AdsSetup::Configure(ads);
        RegisterScenes();
        engine::SceneManager::LoadSceneNow("AdsDemo/Consent");
        Walk w{eng, out};
        engine::Application::NotifyFocus(true);  // the launch report
        auto overlay = [] { return AdsOverlay::Current(); };
        auto manager = [] { return AdsManager::Instance(); };

        if (w.Until("consent form asked before any ad", [&] { return overlay() && overlay()->IsConsentFormShowing(); }))
            w.Shot("01-consent.png");
        w.Press(AdsOverlay::CONSENT_ACCEPT);
        w.Until("consent given, ads started (PASS)", [&] { return manager() && manager()->IsInitialized(); });
        w.Until("interstitial and rewarded loaded", [&] { return manager()->IsInterstitialAdLoaded() && manager()->IsRewardedAdLoaded(); });

        w.Press(BANNER);
        if (w.Until("banner on screen", [&] { return overlay()->IsBannerVisible(); })) w.Shot("02-banner.png");
        w.Press(COLLAPSIBLE);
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
        w.Press(AdsOverlay::CLOSE_BUTTON);
        w.Until("rewarded closed early", [&] { return !manager()->IsShowing(AdFormat::REWARDED); });
        eng.StepFrames(3);
        std::printf("          coins after closing early: %s\n", w.Coins().c_str());
        w.Until("closing early paid nothing", [&] { return w.Coins().find("doubled") == std::string::npos; }, 1);

        w.Until("rewarded loaded again", [&] { return manager()->IsRewardedAdLoaded(); });
        w.Press(REWARDED);
        if (w.Until("rewarded watched to the end", [&] { return overlay()->IsReadyToClose(); }))
            w.Shot("07-rewarded-finished.png");
        w.Press(AdsOverlay::CLOSE_BUTTON);
        w.Until("coins doubled", [&] { return w.Coins().find("doubled") != std::string::npos; });
        std::printf("          coins after watching: %s\n", w.Coins().c_str());
        w.Shot("08-coins-doubled.png");

        w.Until("app-open ad loaded", [&] { return manager()->IsAppOpenAdLoaded(); });
        engine::Application::NotifyFocus(false);
        engine::Application::NotifyFocus(true);
        if (w.Until("app-open ad on the return to the window", [&] { return overlay()->IsFullScreenShowing(); }))
            w.Shot("09-app-open.png");
        w.Press(AdsOverlay::CLOSE_BUTTON);
        w.Until("app-open ad closed", [&] { return !overlay()->IsFullScreenShowing(); });
        failures = w.failures;
    }
    std::printf("ads-shots: %s, PNGs in %s\n", failures ? "SOMETHING DID NOT HAPPEN" : "every step happened", out.c_str());
    return failures ? 1 : 0;
}
