// store-shots: opens the game scene on the main menu with a few cosmetics owned and writes PNGs of the
// stores and the coin shop as a player reaches them.
//
//   store-shots [--out DIR]
//
// Writes DIR/01-menu.png, 02-avatars.png (owned, priced and selected avatars), 03-avatar-bought.png (just
// after a purchase), 04-avatars-scrolled.png (reopened with the last avatar selected), 05-ships.png,
// 06-coin-shop.png (a skin the balance cannot pay: the coin shop above the store) and 07-rewarded-coins.png
// (an ad's reward flying into the shop's balance, with a stand-in ad that is always ready and always
// rewards). Runs without a display under SDL_VIDEODRIVER=dummy.
#include <SDL.h>

#include <cstdio>
#include <functional>
#include <filesystem>
#include <string>

#include "../ShotTool.h"
#include "ads/Ads.h"
#include "app/Scenes.h"
#include "data/CoinButtons.h"
#include "data/DataAccess.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/SceneManager.h"
#include "engine/backend/sdl/SdlBackend.h"
#include "popups/PopupManager.h"
#include "shell/CosmeticsStore.h"
#include "shell/GameManager.h"

using namespace Kelvast;

namespace {

// An ad that is always loaded and rewards the moment it is shown.
class ReadyAd : public Orvanta::IAdsProvider {
public:
    bool IsRewardedAdLoaded() override { return true; }
    void ShowRewarded(std::function<void()> onRewardEarned) override { onRewardEarned(); }
};

}  // namespace

int main(int argc, char** argv) {
    std::string out;
    if (!shots::ReadOptions(argc, argv, "store-shots", out)) return 2;
    auto window = shots::OpenWindow("store-shots", out);
    if (!window) return 1;
    int code = 0;
    {
        engine::Engine eng(engine::EngineConfig::ForTests(3));
        eng.SetBackend(std::move(window));
        // A player past the tutorial with some coins, two bought avatars and a bought ship skin.
        for (int i = 0; i < DataAccess::TUTORIAL_STEPS; ++i) DataAccess::SetNextTutorialProgress();
        DataAccess::SetCurrentCoins(420);
        DataAccess::SetAvatarUnlocked(5, true);
        DataAccess::SetAvatarUnlocked(11, true);
        DataAccess::SetShipUnlocked(1, true);
        DataAccess::SetCurrentAvatar(5);
        DataAccess::SetCurrentShip(1);
        RegisterScenes();
        engine::SceneManager::LoadSceneNow("Game");
        eng.StepSeconds(2.f, 1.f / 60);
        auto take = [&](const char* name) {
            const std::string path = out + "/" + name;
            if (eng.backend().SaveScreenshot(path)) {
                std::printf("store-shots: %s\n", path.c_str());
            } else {
                std::fprintf(stderr, "store-shots: could not write %s\n", path.c_str());
                code = 1;
            }
        };
        GameManager* gm = GameManager::Instance();
        auto* avatars = dynamic_cast<AvatarStorePopup*>(gm ? gm->avatarStorePopup.Get() : nullptr);
        auto* ships = dynamic_cast<ShipStorePopup*>(gm ? gm->shipStorePopup.Get() : nullptr);
        if (!avatars || !ships) {
            std::fprintf(stderr, "store-shots: the game scene has no stores\n");
            return 1;
        }
        auto closeTop = [&] {
            if (Orvanta::PopupManager* pm = Orvanta::PopupManager::Instance()) pm->CloseTopPopupIfAble();
            eng.StepSeconds(0.6f, 1.f / 60);
        };
        take("01-menu.png");
        gm->ChangeLayer(Kelvast_Layer::AvatarStore);
        eng.StepSeconds(0.8f, 1.f / 60);
        take("02-avatars.png");
        avatars->PressAvatar(4);
        eng.StepSeconds(0.25f, 1.f / 60);
        take("03-avatar-bought.png");
        avatars->PressAvatar(11);
        closeTop();
        gm->ChangeLayer(Kelvast_Layer::AvatarStore);
        eng.StepSeconds(0.8f, 1.f / 60);
        take("04-avatars-scrolled.png");
        closeTop();
        gm->ChangeLayer(Kelvast_Layer::ShipStore);
        eng.StepSeconds(0.8f, 1.f / 60);
        take("05-ships.png");
        ships->PressShip(3);
        eng.StepSeconds(0.8f, 1.f / 60);
        take("06-coin-shop.png");
        ReadyAd ad;
        Orvanta::Ads::SetProvider(&ad);
        Orvanta::Ads::OnRewardedLoaded().Invoke();
        if (auto* rewarded = eng.world().FindObjectOfType<ButtonCoinsReward>()) rewarded->button->onClick.Invoke();
        eng.StepSeconds(0.35f, 1.f / 60);
        take("07-rewarded-coins.png");
        eng.StepSeconds(1.5f, 1.f / 60);
        Orvanta::Ads::SetProvider(nullptr);
        std::printf("store-shots: active layer %d, %d coins\n", static_cast<int>(gm->ActiveLayer()), DataAccess::CurrentCoins());
    }
    SDL_Quit();
    return code;
}
