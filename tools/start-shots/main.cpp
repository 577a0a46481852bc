// start-shots: a cold start in a fresh, empty data folder, through the pointer as a player does: the
// splash, the intro, the consent form (answered "Consent"), the loading screen and the main menu (or the
// tutorial's first match). Prints each step with the seconds since launch (frame time: the frames are
// stepped at 1/60 s) and writes a PNG of each; exits 1 when a step did not come.
//
//   SDL_VIDEODRIVER=dummy ./build/start-shots --out DIR
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>

#include "../ShotTool.h"
#include "ads/AdsOverlay.h"
#include "ads/AdsSetup.h"
#include "app/Scenes.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/SceneManager.h"
#include "engine/Time.h"
#include "engine/backend/sdl/SdlBackend.h"
#include "framework/SceneLoader.h"
#include "shell/GameManager.h"

namespace {

struct Walk {
    engine::Engine& eng;
    std::string dir;
    int failures = 0;

    void Shot(const char* name) {
        const std::string path = dir + "/" + name;
        if (!eng.backend().SaveScreenshot(path)) {
            std::fprintf(stderr, "start-shots: could not write %s\n", path.c_str());
            ++failures;
        }
    }
    bool Until(const char* what, const std::function<bool()>& done, float seconds = 30) {
        const bool ok = eng.StepUntil(done, seconds, 1.f / 60);
        std::printf("%7.2f s  %-40s %s\n", engine::Time::realtimeSinceStartup(), what, ok ? "yes" : "NO");
        failures += !ok;
        return ok;
    }
    void Press(engine::Vec2 at) {
        engine::Input::PushPointerDown(0, at);
        eng.Step(1.f / 60);
        engine::Input::PushPointerUp(0, at);
        eng.Step(1.f / 60);
    }
};

}  // namespace

int main(int argc, char** argv) {
    std::string out;
    if (!shots::ReadOptions(argc, argv, "start-shots", out)) return 2;
    const std::filesystem::path data = std::filesystem::temp_directory_path() / "kelvast-start-shots";
    std::filesystem::remove_all(data);
    auto window = shots::OpenWindow("start-shots", out, 1080, 1920);  // screen points are canvas points
    if (!window) return 1;
    int failures = 0;
    {
        engine::EngineConfig config;
        config.dataDir = data.string();
        engine::Engine eng(config);
        eng.SetBackend(std::move(window));
        Orvanta::AdsSetup::Configure(Orvanta::AdsOptions{});  // inside the GDPR area: the form is asked
        RegisterScenes();
        bool screenOpened = false;
        engine::Subscription opened(Orvanta::SceneLoader::OnLoadingScreenOpen, [&] { screenOpened = true; });
        Walk w{eng, out};
        engine::SceneManager::LoadSceneNow("Splash");
        auto scene = [](const char* name) { return [name] { return engine::SceneManager::activeSceneName() == name; }; };
        auto overlay = [] { return Orvanta::AdsOverlay::Current(); };

        eng.StepSeconds(0.8f);
        std::printf("%7.2f s  %-40s %s\n", engine::Time::realtimeSinceStartup(), "splash",
                    engine::SceneManager::activeSceneName() == "Splash" ? "yes" : "NO");
        w.Shot("1-splash.png");
        if (w.Until("intro", scene("Intro"))) {
            eng.StepSeconds(0.5f);
            w.Shot("2-intro.png");
        }
        if (w.Until("consent form asked by the intro", [&] { return overlay() && overlay()->IsConsentFormShowing(); })) {
            eng.StepSeconds(0.3f);
            w.Shot("3-consent.png");
            w.Press(Orvanta::AdsOverlay::CONSENT_ACCEPT);
        }
        if (w.Until("loading screen", [&] { return screenOpened; })) {
            eng.StepSeconds(0.25f);
            w.Shot("4-loading.png");
        }
        auto firstScreen = [] {
            Kelvast::GameManager* gm = Kelvast::GameManager::Instance();
            if (!gm) return false;
            engine::GameObject* menu = gm->MainMenu.Get();
            return (menu && menu->activeInHierarchy()) || gm->ActiveLayer() == Kelvast::Kelvast_Layer::Game;
        };
        if (w.Until("game scene: the menu (or the first match)", firstScreen)) {
            eng.StepSeconds(1.f);  // the loading screen fades away
            w.Shot("5-menu.png");
        }
        failures = w.failures;
    }
    std::filesystem::remove_all(data);
    std::printf("start-shots: %s\n", failures ? "some steps did not come" : "every step came");
    return failures ? 1 : 0;
}
