/*
 * Plays the game by itself through the engine's input queue, so its presses take the same route as
 * a player's. Once per frame Tick deals with whatever is in front, in a fixed order: ads, screen
 * fades, popups, then the active layer. Taps all end in PushTap, which starts a short pause, and
 * random choices come from one seeded generator. Matches and results are counted from layer
 * changes, not from presses. RunAutoplay drives the engine in fixed steps until the bot's match
 * count reaches the target or progress stops for too long.
 */
#include "app/scenes/Autoplay.h"

#include <algorithm>
#include <cmath>
#include <string_view>

#include "ads/AdsOverlay.h"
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
#include "data/MatchServices.h"
#include "match/AIPlayer.h"
#include "match/MatchAnimations.h"
#include "match/MatchController.h"
#include "match/PowerUp.h"
#include "match/RadarEffect.h"
#include "match/ShipInGame.h"
#include "match/Square.h"
#include "placement/PreMatchPanel.h"
#include "popups/PopupManager.h"
#include "popups/RatePopup.h"
#include "popups/RemoteConfigPopup.h"
#include "services/ReviewService.h"
#include "shell/Fades.h"
#include "shell/GameManager.h"

using namespace Kelvast;
using engine::GameObject;

namespace {

constexpr int THINK_FRAMES = 4;  // frames between two presses, as a quick player would

}  // namespace

namespace {

// Climbs from the object itself to the top of its tree. A nested canvas is passed over, because
// only a root canvas's render mode settles the question.
bool OnOverlayCanvas(GameObject* g) {
    for (GameObject* p = g; p; p = p->parent())
        if (auto* canvas = p->GetComponent<engine::Canvas>();
            canvas && canvas->isRootCanvas() && canvas->renderMode == engine::CanvasRenderMode::ScreenSpaceOverlay)
            return true;  // an overlay canvas is laid out in screen pixels
    return false;
}

// Objects on an overlay canvas already have pixel positions; anything else is projected through
// the main camera. With no camera the world x and y are used as they are.
engine::Vec2 ToScreen(GameObject* g, engine::Vec3 p) {
    if (OnOverlayCanvas(g)) return {p.x, p.y};
    engine::Camera* cam = engine::Camera::main();
    return cam ? cam->WorldToScreenPoint(p) : engine::Vec2{p.x, p.y};
}

// The overlay's active objects of that name (the banner strips, their chevrons).
void CollectActive(GameObject* g, std::string_view name, std::vector<GameObject*>& out) {
    // Stopping here skips the whole subtree, since nothing under an inactive object can be seen or
    // pressed.
    if (!g->activeInHierarchy()) return;
    if (g->name() == name) out.push_back(g);
    for (GameObject* c : g->children()) CollectActive(c, name, out);
}

// The list is empty both without an overlay and while no banner is visible, so callers can loop
// over it without further checks.
std::vector<GameObject*> OverlayObjects(std::string_view name) {
    std::vector<GameObject*> out;
    if (Orvanta::AdsOverlay* ads = Orvanta::AdsOverlay::Current(); ads && ads->IsBannerVisible())
        CollectActive(ads->gameObject(), name, out);
    return out;
}

}  // namespace

engine::Vec2 ScreenCentreOf(GameObject* g) {
    engine::Vec3 corners[4];
    g->transform().GetWorldCorners(corners);
    // Corners 0 and 2 are opposite, so their midpoint is the centre: (100, 200) and (300, 260)
    // give (200, 230).
    return ToScreen(g, {(corners[0].x + corners[2].x) / 2, (corners[0].y + corners[2].y) / 2, 0});
}

engine::Rect ScreenRectOf(GameObject* g) {
    engine::Vec3 corners[4];
    g->transform().GetWorldCorners(corners);
    const engine::Vec2 a = ToScreen(g, corners[0]), b = ToScreen(g, corners[2]);
    // Minimum and absolute difference keep the size positive whichever corner comes first on the
    // screen: (300, 50) and (100, 20) give a rectangle at (100, 20) of 200 x 30.
    return {std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y)};
}

std::vector<engine::Rect> VisibleBannerRects() {
    std::vector<engine::Rect> out;
    for (GameObject* strip : OverlayObjects("Banner")) out.push_back(ScreenRectOf(strip));
    return out;
}

AutoplayBot::AutoplayBot(uint32_t seed) : rng_(seed) {
    // The callback holds this, so the bot must stay at one address while it is subscribed.
    layerSub_ = engine::Subscription(GameManager::OnLayerChanged, [this](Kelvast_Layer layer) {
        // A repeated notice of the same layer is ignored, otherwise one result would count as two
        // matches.
        if (layer == seenLayer_) return;
        const Kelvast_Layer left = seenLayer_;
        seenLayer_ = layer;
        // The choice after a match is counted by where the game actually went, so a tap that had
        // no effect adds nothing. Game to Win adds a match and a win; Win to PreMatch then adds a
        // play-again.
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

void AutoplayBot::Tap(GameObject* target, const char* what) { TapAt(ScreenCentreOf(target), what); }

void AutoplayBot::TapAt(engine::Vec2 at, const char* what) {
    // The first strip over the point decides and the wanted tap is dropped, not queued. A later
    // Tick looks at the screen afresh and chooses again.
    for (const engine::Rect& strip : VisibleBannerRects()) {
        if (!strip.Contains(at)) continue;
        // A banner lies over the point: fold an expanded one with its chevron, press nothing through one.
        Orvanta::AdsOverlay* ads = Orvanta::AdsOverlay::Current();
        std::vector<GameObject*> chevrons = OverlayObjects("Collapse");
        if (ads && ads->IsBannerExpanded() && !chevrons.empty()) {
            // Pushed directly and not through TapAt, which would find the chevron under the same
            // banner and never let the press through.
            PushTap(ScreenCentreOf(chevrons.front()), "collapse the banner");
            ++stats_.bannersCollapsed;
        } else {
            ++stats_.tapsHeldBack;
            lastAction_ = std::string("held back: a banner covers ") + what;
            // A held-back tap pauses like a real one, so the bot does not retry on every frame
            // while the banner stays.
            cooldown_ = THINK_FRAMES;
        }
        return;
    }
    PushTap(at, what);
}

// Press and release go in together at one point, which makes a tap and not a drag.
void AutoplayBot::PushTap(engine::Vec2 at, const char* what) {
    engine::Input::PushPointerDown(0, at);
    engine::Input::PushPointerUp(0, at);
    ++stats_.taps;
    lastAction_ = std::string("tap ") + what;
    cooldown_ = THINK_FRAMES;
}

// The name may be a path below root, such as "BottomButtons/Home". False means that the target is
// missing, inactive or not interactable. True means that a tap was attempted, though a banner may
// still have held it back. An object without a Button component is tapped as well.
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
    const int progress = DataAccess::GetTutorialProgress();
    // Done before the pause check, so steps are counted in frames where the bot does nothing. A
    // negative seenProgress_ means there is no earlier reading, so progress from before the run is
    // not counted; going from 2 to 4 adds 2.
    if (seenProgress_ >= 0 && progress > seenProgress_ && seenProgress_ < DataAccess::TUTORIAL_STEPS) {
        stats_.tutorialSteps += progress - seenProgress_;
        // A match is counted only when its result appears, so the one in progress is the next
        // number: after 3 finished matches this stores 4.
        if (progress >= DataAccess::TUTORIAL_STEPS) stats_.tutorialEndedInMatch = stats_.matches + 1;
    }
    seenProgress_ = progress;
    // A pause of 4 uses up the next four ticks, and the fifth can press again.
    if (cooldown_ > 0) {
        --cooldown_;
        return;
    }
    // Ads come first because they lie over everything else, and a full-screen one takes the whole
    // tick even if nothing is pressed.
    if (HandleAds()) return;
    GameManager* gm = GameManager::Instance();
    if (!gm) return;
    // Waits out a fade, as the layers are changing and a tap could land on the wrong one.
    if (Fades* fades = gm->_Fades.Get(); fades && fades->IsFading()) return;
    if (AnswerPopups()) return;
    // Reached when AnswerPopups found nothing it could press, for example a popup that is not of
    // the remote-configuration kind.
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
                // One time in four Random is pressed; otherwise Ready, and while that is not
                // interactable the tick passes without a press.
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

// Returns true when the ads take this tick, so Tick goes no further. A banner alone gives false,
// because play goes on around it and TapAt watches for it.
bool AutoplayBot::HandleAds() {
    using Orvanta::AdsOverlay;
    AdsOverlay* ads = AdsOverlay::Current();
    if (!ads) return false;
    if (ads->IsConsentFormShowing()) {
        const bool accept = std::uniform_int_distribution<int>(0, 1)(rng_) == 1;
        // These targets are fixed points given by the overlay, not objects, so TapAt is used in
        // place of Tap.
        TapAt(accept ? AdsOverlay::CONSENT_ACCEPT : AdsOverlay::CONSENT_REJECT, accept ? "consent" : "do not consent");
        ++stats_.consentAnswers;
        return true;
    }
    if (!ads->IsFullScreenShowing()) return false;
    // Mostly watched through; now and then a player closes as soon as the close button is there, which
    // pays nothing for a rewarded ad.
    if (ads->IsReadyToClose() || (ads->IsCloseButtonShown() && std::uniform_int_distribution<int>(0, 7)(rng_) == 0)) {
        TapAt(AdsOverlay::CLOSE_BUTTON, "close the ad");
        ++stats_.adsClosed;
    }
    return true;  // while a full-screen ad is up nothing else can be touched
}

bool AutoplayBot::AnswerPopups() {
    using Orvanta::Services::ReviewService;
    if (GameObject* dialog = ReviewService::Dialog()) {
        // A star now and then, then submit or not now.
        if (std::uniform_int_distribution<int>(0, 2)(rng_) == 0) {
            const int star = std::uniform_int_distribution<int>(1, 5)(rng_);
            // Choosing a star uses up the tick; Submit or NotNow is pressed on a later one. If the
            // star cannot be pressed, the code goes on to the buttons.
            if (TapButton(dialog, ("Panel/Stars/Star" + std::to_string(star)).c_str())) return true;
        }
        const bool submit = std::uniform_int_distribution<int>(0, 1)(rng_) == 1;
        if (TapButton(dialog, submit ? "Panel/Submit" : "Panel/NotNow")) ++stats_.reviewDialogs;
        // True even if neither button took the tap, so that nothing behind the dialog is pressed.
        return true;
    }
    Orvanta::PopupManager* popups = Orvanta::PopupManager::Instance();
    // The cast gives null both for an empty stack and for another kind of popup; the false that
    // follows sends Tick on to its back key.
    auto* top = popups ? dynamic_cast<Orvanta::RemoteConfigPopup*>(popups->Top()) : nullptr;
    if (!top) return false;
    if (auto* rate = dynamic_cast<Orvanta::RatePopup*>(top)) {
        // Three equal choices: 0 rates, 1 asks not to be shown again, 2 uses the first close
        // button if the popup has one.
        const int answer = std::uniform_int_distribution<int>(0, 2)(rng_);
        engine::Button* choice = answer == 0 ? rate->rateButton.Get() : answer == 1 ? rate->notShowAgainButton.Get()
                                                                                    : (rate->closeButtons.empty() ? nullptr : rate->closeButtons[0].Get());
        // A choice that is not on screen is given up for this tick, and Tick then closes the popup
        // with the back key.
        if (!choice || !choice->gameObject()->activeInHierarchy()) return false;
        Tap(choice->gameObject(), answer == 0 ? "rate now" : answer == 1 ? "never ask again" : "later");
        if (answer == 0) ++stats_.rated;
        ++stats_.popupsClosed;
        return true;
    }
    // Any other popup of the rules: its close button.
    if (!TapButton(top->popupObject.Get(), "Panel/Close")) return false;
    ++stats_.popupsClosed;
    return true;
}

void AutoplayBot::PlayTurn() {
    MatchController* controller = MatchController::Instance();
    LocalPlayer* local = controller ? controller->localPlayer.Get() : nullptr;
    // The grid held by the local player is the one it shoots at; its own ships are on the AI
    // player's grid, which PlaceShield uses.
    GridPlayer* board = local ? local->_Grid.Get() : nullptr;
    if (!local || !board || !local->IsMyTurn() || !local->PlayingMatch) return;
    // The tutorial's power-up steps take no shot until the step's power-up is used.
    if (DataAccess::IsInTutorial()) {
        const int step = MatchServices::TutorialCachedStep();
        // Only steps 1 to 3 teach a power-up, and this range also keeps the index into TAUGHT
        // valid. The turn ends here even if the press failed, so no shot is fired before the
        // power-up is chosen.
        if (step >= 1 && step <= 3 && !MatchServices::TutorialPowerUpSelected()) {
            PressTutorialPowerUp(step);
            return;
        }
    }
    // While a ship is being chosen for the shield, a tap on the board would be the wrong answer,
    // so this comes before the shot.
    if (local->_shieldSelectionActive) {
        PlaceShield();
        return;
    }
    if (local->gameObject()->GetComponentInChildren<RadarEffect>()) return;  // the sweep ends the turn by itself
    // A random square not shot at yet; with the bomb armed, an inner square (its centre).
    const bool bomb = local->_bombSelectionActive;
    std::vector<Square*> open;
    for (int x = 0; x < GameManager::GRID_SIZE; ++x)
        for (int y = 0; y < GameManager::GRID_SIZE; ++y)
            if (Square* s = board->SquareOf({x, y}); s && !s->isRevealed && (!bomb || !s->IsCorner())) open.push_back(s);
    // Needed before the draw below: with an empty list, size() - 1 would wrap around to a huge
    // index.
    if (open.empty()) return;
    Square* target = open[std::uniform_int_distribution<size_t>(0, open.size() - 1)(rng_)];
    Tap(target->gameObject(), "square");
}

// Presses the power-up the tutorial's step teaches once the panel is in place and the button takes touches.
bool AutoplayBot::PressTutorialPowerUp(int step) {
    // Indexed by the tutorial step: 1 is ATOMIC, 2 is SHIELD, 3 is RADAR. Entry 0 only fills the
    // place, since the caller passes 1 to 3.
    static const AttackType TAUGHT[] = {AttackType::BASIC, AttackType::ATOMIC, AttackType::SHIELD, AttackType::RADAR};
    MatchAnimations* anim = MatchAnimations::Instance();
    GameObject* panel = anim ? anim->_PowerUps.Get() : nullptr;
    // The panel must be within 0.001 of its start height; a tap aimed while it still slides could
    // miss the button.
    if (!panel || std::abs(panel->transform().position().y - anim->_PowerUpStartPosition) > 1e-3f) return false;
    for (PowerUp* p : panel->GetComponentsInChildren<PowerUp>()) {
        if (p->_Kelvast_AttackType != TAUGHT[step] || !p->initialized()) continue;
        engine::Button* button = p->button.Get();
        // The button can be interactable itself while a group above it blocks touches, so both are
        // checked. Returning false sets no pause, and the next tick tries again.
        if (!button || !button->IsInteractable() || !engine::VisualGroup::EffectiveBlocksRaycasts(p->gameObject()) ||
            !engine::VisualGroup::EffectiveInteractable(p->gameObject()))
            return false;
        Tap(p->gameObject(), "tutorial power-up");
        return true;
    }
    return false;
}

// Touches one of its own ships that can take the shield, once the view has moved onto them.
bool AutoplayBot::PlaceShield() {
    MatchController* controller = MatchController::Instance();
    AIPlayer* ai = controller ? controller->aiPlayer.Get() : nullptr;
    GridPlayer* own = ai ? ai->_Grid.Get() : nullptr;
    // The own grid is in view once its x is about 0; before that its ships are still moving across
    // the screen.
    if (!own || std::abs(own->transform().position().x) > 1e-3f) return false;
    std::vector<ShipInGame*> eligible;
    for (auto& ref : own->ShipsInGame)
        if (ShipInGame* s = ref.Get(); s && s->_WaitingForShield) eligible.push_back(s);
    // No ship is waiting for the shield yet, so there is nothing to draw from; the next tick looks
    // again.
    if (eligible.empty()) return false;
    Tap(eligible[std::uniform_int_distribution<size_t>(0, eligible.size() - 1)(rng_)]->gameObject(), "own ship");
    return true;
}

// Returns true once the bot's total reaches matches and false if one match takes too long. The
// total includes earlier runs of the same bot: with 3 already played, a target of 5 plays two
// more, and a target already reached runs no frame.
bool RunAutoplay(engine::Engine& engine, AutoplayBot& bot, int matches, float timeScale, int64_t maxFramesPerMatch,
                 bool draw) {
    engine::Time::SetTimeScale(timeScale);
    const bool rendering = engine.renderEnabled;
    engine.renderEnabled = draw;  // unless asked, nothing is looked at; hit tests collect what they need themselves
    // The lambda refers to this call's arguments, so the hook has to be removed before the
    // function returns.
    const int hook = engine.world().AddFrameHook(engine::FramePhase::AfterFlush, [&] { bot.Tick(engine.world()); });
    int lastCount = 0;
    int64_t sinceProgress = 0;
    bool ok = true;
    while (bot.stats().matches < matches) {
        // Each step is a sixtieth of a second whatever the real time, so the run does not depend
        // on the machine's speed.
        engine.Step(1.f / 60);
        if (bot.stats().matches != lastCount) {
            lastCount = bot.stats().matches;
            // The limit applies to the frames since the last finished match, not to the whole run.
            // With a limit of 1000, the 1001st frame without a new result ends it.
            sinceProgress = 0;
        } else if (++sinceProgress > maxFramesPerMatch) {
            ok = false;
            break;
        }
    }
    // The last result window is left the way the bot chose, so the run ends on the menu or the placement.
    engine.world().RemoveFrameHook(hook);
    // The time scale goes back to 1, not to an earlier value, while the rendering flag gets back
    // the value it had on entry.
    engine::Time::SetTimeScale(1.f);
    engine.renderEnabled = rendering;
    return ok;
}
