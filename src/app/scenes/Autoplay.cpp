#include "app/scenes/Autoplay.h"

#include "data/DataAccess.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/Time.h"
#include "engine/ui/Button.h"
#include "engine/ui/Camera.h"
#include "engine/ui/Canvas.h"
#include "match/GridPlayer.h"
#include "match/LocalPlayer.h"
#include "match/MatchController.h"
#include "match/Square.h"
#include "placement/PreMatchPanel.h"
#include "popups/PopupManager.h"
#include "shell/Fades.h"
#include "shell/GameManager.h"

using namespace Kelvast;
using engine::GameObject;

namespace {

constexpr int THINK_FRAMES = 4;  // frames between two presses, as a quick player would

}  // namespace

engine::Vec2 ScreenCentreOf(GameObject* g) {
    engine::Vec3 corners[4];
    g->transform().GetWorldCorners(corners);
    engine::Vec3 c{(corners[0].x + corners[2].x) / 2, (corners[0].y + corners[2].y) / 2, 0};
    for (GameObject* p = g; p; p = p->parent())
        if (auto* canvas = p->GetComponent<engine::Canvas>();
            canvas && canvas->isRootCanvas() && canvas->renderMode == engine::CanvasRenderMode::ScreenSpaceOverlay)
            return {c.x, c.y};  // an overlay canvas is laid out in screen pixels
    engine::Camera* cam = engine::Camera::main();
    return cam ? cam->WorldToScreenPoint(c) : engine::Vec2{c.x, c.y};
}

AutoplayBot::AutoplayBot(uint32_t seed) : rng_(seed) {
    layerSub_ = engine::Subscription(GameManager::OnLayerChanged, [this](Kelvast_Layer layer) {
        if (layer == seenLayer_) return;
        const Kelvast_Layer left = seenLayer_;
        seenLayer_ = layer;
        if (left == Kelvast_Layer::Win || left == Kelvast_Layer::Lose) {
            if (layer == Kelvast_Layer::MainMenu) ++stats_.homes;
            if (layer == Kelvast_Layer::PreMatch) ++stats_.playAgains;
        }
        if (layer == Kelvast_Layer::Win || layer == Kelvast_Layer::Lose) {
            ++stats_.matches;
            ++(layer == Kelvast_Layer::Win ? stats_.wins : stats_.losses);
            cooldown_ = 30;  // a look at the result before choosing
        }
    });
}

AutoplayBot::~AutoplayBot() = default;

void AutoplayBot::Tap(GameObject* target, const char* what) {
    const engine::Vec2 at = ScreenCentreOf(target);
    engine::Input::PushPointerDown(0, at);
    engine::Input::PushPointerUp(0, at);
    ++stats_.taps;
    lastAction_ = std::string("tap ") + what;
    cooldown_ = THINK_FRAMES;
}

bool AutoplayBot::TapButton(GameObject* root, const char* name) {
    GameObject* g = root ? root->Find(name) : nullptr;
    if (!g || !g->activeInHierarchy()) return false;
    auto* button = g->GetComponent<engine::Button>();
    if (button && !button->IsInteractable()) return false;
    Tap(g, name);
    return true;
}

void AutoplayBot::Tick(engine::World&) {
    ++stats_.frames;
    if (cooldown_ > 0) {
        --cooldown_;
        return;
    }
    GameManager* gm = GameManager::Instance();
    if (!gm) return;
    if (Fades* fades = gm->_Fades.Get(); fades && fades->IsFading()) return;
    if (Orvanta::PopupManager* popups = Orvanta::PopupManager::Instance(); popups && popups->openPopupCount() > 0) {
        // Nothing the bot opens on purpose: the back key closes it, as a player would.
        engine::Input::PushKeyDown(engine::Key::Back);
        lastAction_ = "back key";
        cooldown_ = THINK_FRAMES;
        return;
    }
    switch (gm->ActiveLayer()) {
        case Kelvast_Layer::MainMenu:
            TapButton(gm->MainMenu.Get(), std::uniform_int_distribution<int>(0, 1)(rng_) ? "Play" : "QuickPlay");
            break;
        case Kelvast_Layer::PreMatch:
            if (PreMatchPanel* panel = PreMatchPanel::Instance(); panel && panel->_readyButton) {
                if (std::uniform_int_distribution<int>(0, 3)(rng_) == 0)
                    TapButton(gm->PreMatch.Get(), "Random");
                else if (panel->_readyButton->IsInteractable())
                    Tap(panel->_readyButton->gameObject(), "Ready");
            }
            break;
        case Kelvast_Layer::Game: PlayTurn(); break;
        case Kelvast_Layer::Win:
        case Kelvast_Layer::Lose: {
            GameObject* window = gm->ActiveLayer() == Kelvast_Layer::Win ? gm->WinWindow.Get() : gm->LoseWindow.Get();
            const bool home = std::uniform_int_distribution<int>(0, 1)(rng_) == 1;
            TapButton(window, home ? "BottomButtons/Home" : "BottomButtons/PlayAgain");
            break;
        }
        default: break;  // the search runs by itself
    }
}

void AutoplayBot::PlayTurn() {
    MatchController* controller = MatchController::Instance();
    LocalPlayer* local = controller ? controller->localPlayer.Get() : nullptr;
    GridPlayer* board = local ? local->_Grid.Get() : nullptr;
    if (!local || !board || !local->IsMyTurn() || !local->PlayingMatch) return;
    // A random square not shot at yet.
    std::vector<Square*> open;
    for (int x = 0; x < GameManager::GRID_SIZE; ++x)
        for (int y = 0; y < GameManager::GRID_SIZE; ++y)
            if (Square* s = board->SquareOf({x, y}); s && !s->isRevealed) open.push_back(s);
    if (open.empty()) return;
    Square* target = open[std::uniform_int_distribution<size_t>(0, open.size() - 1)(rng_)];
    Tap(target->gameObject(), "square");
}

bool RunAutoplay(engine::Engine& engine, AutoplayBot& bot, int matches, float timeScale, int64_t maxFramesPerMatch,
                 bool draw) {
    engine::Time::SetTimeScale(timeScale);
    const bool rendering = engine.renderEnabled;
    engine.renderEnabled = draw;  // unless asked, nothing is looked at; hit tests collect what they need themselves
    const int hook = engine.world().AddFrameHook(engine::FramePhase::AfterUpdate, [&] { bot.Tick(engine.world()); });
    int lastCount = 0;
    int64_t sinceProgress = 0;
    bool ok = true;
    while (bot.stats().matches < matches) {
        engine.Step(1.f / 60);
        if (bot.stats().matches != lastCount) {
            lastCount = bot.stats().matches;
            sinceProgress = 0;
        } else if (++sinceProgress > maxFramesPerMatch) {
            ok = false;
            break;
        }
    }
    // The last result window is left the way the bot chose, so the run ends on the menu or the placement.
    engine.world().RemoveFrameHook(hook);
    engine::Time::SetTimeScale(1.f);
    engine.renderEnabled = rendering;
    return ok;
}
