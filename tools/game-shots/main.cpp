// game-shots: walks the game scene through every layer and popup with taps and the back key, as a person
// would, and writes a PNG of each:
//
//   game-shots [--out DIR] [--seed S] [--language NAME]   (NAME: English, Spanish, French, German)
//
// 01-menu, 02-settings, 03-back-closed-settings, 04-coin-shop, 05-avatar-store, 06-ship-store,
// 07-exit-popup (the back key with no popup open), 08-fade, 09-search, 10-placement, 11-match,
// 12-match-coin-shop, 13-result, the popups of the remote rules (given here, not fetched): 00-tips
// (at the session's start), 14-rate-popup (home after a match), 15-review-dialog (rate now; the review
// service's stand-in), 16-review-stars (four stars tapped), and last 00-tutorial-<step>-en and
// 00-tutorial-<step>-es (a fresh install's first match, at each stored step, in English and Spanish).
// Runs without a display under SDL_VIDEODRIVER=dummy.
#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "../ShotTool.h"
#include "app/Scenes.h"
#include "app/scenes/Autoplay.h"
#include "data/DataAccess.h"
#include "engine/Application.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/SceneManager.h"
#include "engine/Prefs.h"
#include "engine/backend/sdl/SdlBackend.h"
#include "localization/Localization.h"
#include "localization/SystemLanguage.h"
#include "popups/PopupManager.h"
#include "popups/RatePopup.h"
#include "popups/RemoteConfigPopupsManager.h"
#include "services/ReviewService.h"
#include "shell/Game.h"
#include "shell/GameManager.h"

using namespace Kelvast;

namespace {

struct Walk {
    engine::Engine& eng;
    std::string dir;
    int failures = 0;

    void Take(const char* name) {
        const std::string path = dir + "/" + name + ".png";
        if (eng.backend().SaveScreenshot(path)) {
            std::printf("game-shots: %s\n", path.c_str());
        } else {
            std::fprintf(stderr, "game-shots: could not write %s\n", path.c_str());
            ++failures;
        }
    }
    void Seconds(float s) { eng.StepSeconds(s, 1.f / 60); }
    void Tap(engine::GameObject* root, const char* name) {
        engine::GameObject* g = root ? root->Find(name) : nullptr;
        if (!g) {
            std::fprintf(stderr, "game-shots: nothing called %s to tap\n", name);
            ++failures;
            return;
        }
        const engine::Vec2 at = ScreenCentreOf(g);
        engine::Input::PushPointerDown(0, at);
        engine::Input::PushPointerUp(0, at);
        Seconds(0.9f);
    }
    void Back() {
        engine::Input::PushKeyDown(engine::Key::Back);
        Seconds(0.9f);
    }
    void Expect(bool ok, const char* what) {
        if (ok) return;
        std::fprintf(stderr, "game-shots: expected %s\n", what);
        ++failures;
    }
};

}  // namespace

int main(int argc, char** argv) {
    std::string out, seedText = "5", language;
    if (!shots::ReadOptions(argc, argv, "game-shots", out, {{"--seed", "S", &seedText}, {"--language", "NAME", &language}}))
        return 2;
    const auto seed = static_cast<uint32_t>(std::strtoul(seedText.c_str(), nullptr, 10));
    auto window = shots::OpenWindow("game-shots", out);
    if (!window) return 1;
    engine::EngineConfig config;
    config.inMemoryPrefs = true;
    config.seed = seed;
    int code = 0;
    {
        engine::Engine eng(config);
        eng.SetBackend(std::move(window));
        RegisterScenes();
        Walk w{eng, out};
        engine::Prefs::SetInt(DataAccess::TUTORIAL_PROGRESS, DataAccess::TUTORIAL_STEPS);  // done: the menu
        engine::SceneManager::LoadSceneNow("Game");
        if (auto* rules = Orvanta::RemoteConfigPopupsManager::Instance()) {
            rules->remoteReady = [] { return true; };
            rules->remoteValue = [](const std::string&) -> std::optional<std::string> {
                return R"({"popups":[{"name":"TipsPopup","anyConditions":[{"game_moment":"start_app"}]},)"
                       R"({"name":"RatePopup","anyConditions":[{"game_moment":"back_to_menu","games_played":1}]}]})";
            };
        }
        engine::Application::SetUrlOpener([](const std::string& url) {
            std::printf("game-shots: would open %s\n", url.c_str());
            return true;
        });
        {
            // The tutorial shots left the language on Spanish: back to the one asked for (English by default).
            if (language.empty()) language = "English";
            auto lang = Orvanta::LanguageFromName(language);
            if (Orvanta::Localization* loc = Orvanta::Localization::Instance(); lang && loc) {
                loc->SetLanguage(*lang);
            } else {
                std::fprintf(stderr, "game-shots: no language %s\n", language.c_str());
                return 2;
            }
        }
        w.Seconds(1.f);
        GameManager* gm = GameManager::Instance();
        auto* popups = Orvanta::PopupManager::Instance();
        if (!gm || !popups) {
            std::fprintf(stderr, "game-shots: the game scene is incomplete\n");
            return 1;
        }
        engine::GameObject* menu = gm->MainMenu.Get();
        w.Expect(popups->openPopupCount() == 1, "the tips popup at the session's start");
        w.Take("00-tips");
        if (Orvanta::Popup* tips = popups->Top()) w.Tap(tips->popupObject.Get(), "Panel/Close");
        w.Expect(popups->openPopupCount() == 0, "the tips popup closed");
        w.Take("01-menu");
        w.Tap(menu, "Settings");
        w.Expect(gm->ActiveLayer() == Kelvast_Layer::Settings, "the settings layer");
        w.Take("02-settings");
        w.Back();
        w.Expect(popups->openPopupCount() == 0 && gm->ActiveLayer() == Kelvast_Layer::MainMenu, "the back key to close it");
        w.Take("03-back-closed-settings");
        w.Tap(menu, "Store");
        w.Take("04-coin-shop");
        w.Back();
        w.Tap(menu, "AvatarImage");
        w.Take("05-avatar-store");
        w.Back();
        w.Tap(menu, "ShipImage");
        w.Take("06-ship-store");
        w.Back();
        w.Back();
        w.Expect(popups->openPopupCount() == 1, "the exit popup");
        w.Take("07-exit-popup");
        w.Back();
        w.Expect(popups->openPopupCount() == 0, "the exit popup closed");

        {  // caught in the middle of the black fade
            const engine::Vec2 at = ScreenCentreOf(menu->Find("Play"));
            engine::Input::PushPointerDown(0, at);
            engine::Input::PushPointerUp(0, at);
            w.Seconds(0.25f);
            w.Take("08-fade");
            w.Seconds(1.f);
        }
        w.Expect(gm->ActiveLayer() == Kelvast_Layer::FindingMatch, "the search");
        w.Take("09-search");
        eng.StepUntil([&] { return gm->ActiveLayer() == Kelvast_Layer::PreMatch; }, 10.f, 1.f / 60);
        w.Seconds(1.f);
        w.Take("10-placement");
        w.Tap(gm->PreMatch.Get(), "Ready");
        w.Seconds(1.f);
        w.Expect(gm->ActiveLayer() == Kelvast_Layer::Game, "the match");
        w.Take("11-match");
        if (Game* game = Game::Instance(); game && game->_ShopButton) {
            const engine::Vec2 at = ScreenCentreOf(game->_ShopButton.Get());
            engine::Input::PushPointerDown(0, at);
            engine::Input::PushPointerUp(0, at);
            w.Seconds(0.9f);
        }
        w.Expect(gm->ActiveLayer() == Kelvast_Layer::Shop, "the coin shop over the match");
        w.Take("12-match-coin-shop");
        w.Back();

        AutoplayBot bot(seed);
        const int hook = eng.world().AddFrameHook(engine::FramePhase::AfterFlush, [&] { bot.Tick(eng.world()); });
        eng.StepUntil([&] { return bot.stats().matches > 0; }, 3600.f, 1.f / 60);
        eng.world().RemoveFrameHook(hook);
        w.Seconds(1.5f);
        w.Take("13-result");

        // Home: back on the menu after a game played, the rules open the rating popup.
        w.Tap(gm->ActiveLayer() == Kelvast_Layer::Win ? gm->WinWindow.Get() : gm->LoseWindow.Get(), "BottomButtons/Home");
        w.Seconds(1.f);
        auto* rate = dynamic_cast<Orvanta::RatePopup*>(popups->Top());
        w.Expect(rate != nullptr, "the rating popup");
        w.Take("14-rate-popup");
        if (rate) w.Tap(rate->popupObject.Get(), "Panel/Button0");
        engine::GameObject* dialog = Orvanta::Services::ReviewService::Dialog();
        w.Expect(dialog != nullptr, "the review dialog");
        w.Take("15-review-dialog");
        w.Tap(dialog, "Panel/Stars/Star4");
        w.Take("16-review-stars");
        w.Tap(dialog, "Panel/Submit");
        w.Expect(Orvanta::Services::ReviewService::Dialog() == nullptr, "the review dialog closed");
        // Last, the tutorial match the game opens on while the tutorial runs, at each step it can resume
        // at, once the step's intro has played (after the walk, so the popups of the rules have had their
        // session start).
        for (auto [language, suffix] : {std::pair{Orvanta::SystemLanguage::English, "en"},
                                        std::pair{Orvanta::SystemLanguage::Spanish, "es"}}) {
            for (int step = 0; step < DataAccess::TUTORIAL_STEPS; ++step) {
                engine::Prefs::SetInt(DataAccess::TUTORIAL_PROGRESS, step);
                engine::SceneManager::LoadSceneNow("Game");
                if (Orvanta::Localization* loc = Orvanta::Localization::Instance()) loc->SetLanguage(language);
                w.Seconds(3.f);
                GameManager* gm = GameManager::Instance();
                w.Expect(gm && gm->ActiveLayer() == Kelvast_Layer::Game, "the tutorial match");
                w.Take(("00-tutorial-" + std::to_string(step) + "-" + suffix).c_str());
            }
        }
        code = w.failures ? 1 : 0;
    }
    SDL_Quit();
    return code;
}
