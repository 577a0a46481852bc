#pragma once
// A bot that plays the game through the same input as a player: it waits out the splash and the intro,
// taps the menu's play buttons, waits out the search, presses ready on the placement screen, taps squares of the enemy board on its
// turns, and on the result window chooses play again or home at random. In the tutorial match it does
// what each step asks: a shot in the first step, then the highlighted power-up and what that power-up
// wants touched (an inner square for the bomb, one of its own ships for the shield, nothing for the
// radar, whose sweep ends the turn). Ads and the consent form are answered the same way: the form at
// random, a full-screen ad closed once closing loses nothing (now and then as soon as its close button
// shows). A banner is never pressed: an expanded one that covers what the bot means to press is folded
// with its chevron first, and a press that would land on a banner strip is not made. Every press is a pointer down and up at the screen position of what it presses, pushed into
// the engine's input like a touch. Popups that the remote rules open are answered through their own
// buttons (the rating popup's three at random, the review dialog's stars and buttons); any other popup
// is closed with the back key.
//
// Its choices come from its own generator (seeded), so the game's own random draws are the same as
// with a player who made the same presses; with the same seed a run repeats exactly.
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "data/Kelvast_Layer.h"
#include "engine/Event.h"
#include "engine/Math.h"

namespace engine {
class Engine;
class GameObject;
class World;
}  // namespace engine

// Where a player would touch an object: the centre of its rectangle on screen (overlay canvases are laid
// out in screen pixels, the rest is seen through the main camera).
engine::Vec2 ScreenCentreOf(engine::GameObject* object);
// The object's rectangle on screen, seen the same way.
engine::Rect ScreenRectOf(engine::GameObject* object);
// The screen rectangles of the banners the ads overlay shows now (none without an overlay).
std::vector<engine::Rect> VisibleBannerRects();

struct AutoplayStats {
    int matches = 0;  // finished: a win or a loss
    int wins = 0;
    int losses = 0;
    int homes = 0;        // result windows left for the menu
    int playAgains = 0;   // result windows left for another match
    int taps = 0;
    int consentAnswers = 0;  // consent forms answered
    int adsClosed = 0;       // full-screen ads closed
    int popupsClosed = 0;   // popups the remote rules opened (tips, rating), closed through their buttons
    int rated = 0;          // rating popups answered with "rate now"
    int reviewDialogs = 0;  // review dialogs answered
    int bannersCollapsed = 0;  // expanded banners the bot folded before pressing what lay under them
    int tapsHeldBack = 0;      // presses not made because a banner covered the point
    int64_t frames = 0;
    int tutorialSteps = 0;  // tutorial steps the bot saw end (the stored progress moving on)
    int tutorialEndedInMatch = 0;  // 1 for the first match, ...; 0: the tutorial did not end in this run
};

class AutoplayBot {
public:
    explicit AutoplayBot(uint32_t seed);
    ~AutoplayBot();
    AutoplayBot(const AutoplayBot&) = delete;
    AutoplayBot& operator=(const AutoplayBot&) = delete;

    // Called once per frame, at its very end: looks at the screen as the frame left it and maybe taps,
    // so that nothing can open over its target before the next frame takes the touch.
    void Tick(engine::World& world);
    const AutoplayStats& stats() const { return stats_; }
    // A line of what happened last, for a run that gets stuck.
    const std::string& lastAction() const { return lastAction_; }

private:
    void Tap(engine::GameObject* target, const char* what);
    void TapAt(engine::Vec2 at, const char* what);
    void PushTap(engine::Vec2 at, const char* what);
    // An ad or the consent form on screen: the bot answers it as a player would. True when it did.
    bool HandleAds();
    bool TapButton(engine::GameObject* root, const char* name);
    void PlayTurn();
    bool PressTutorialPowerUp(int step);
    bool PlaceShield();
    bool AnswerPopups();
    Kelvast::Kelvast_Layer seenLayer_ = Kelvast::Kelvast_Layer::NONE;
    std::mt19937 rng_;
    int cooldown_ = 0;
    AutoplayStats stats_;
    std::string lastAction_;
    engine::Subscription layerSub_;
    int seenProgress_ = -1;
};

// Plays `matches` whole matches in the current game scene, stepping `engine` at a fixed frame time
// (game time runs `timeScale` times faster). Returns false when the game stops making progress (no
// match finished within maxFramesPerMatch frames). With draw every frame is drawn (in the window),
// else nothing is.
bool RunAutoplay(engine::Engine& engine, AutoplayBot& bot, int matches, float timeScale = 8.f,
                 int64_t maxFramesPerMatch = 60000, bool draw = false);
