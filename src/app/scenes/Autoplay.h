#pragma once
// A bot that plays the game scene through the same input as a player: it taps the menu's play buttons,
// waits out the search, presses ready on the placement screen, taps squares of the enemy board on its
// turns, and on the result window chooses play again or home at random. Every press is a pointer down
// and up at the screen position of what it presses, pushed into the engine's input like a touch.
//
// Its choices come from its own generator (seeded), so the game's own random draws are the same as
// with a player who made the same presses; with the same seed a run repeats exactly.
#include <cstdint>
#include <random>
#include <string>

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

struct AutoplayStats {
    int matches = 0;  // finished: a win or a loss
    int wins = 0;
    int losses = 0;
    int homes = 0;        // result windows left for the menu
    int playAgains = 0;   // result windows left for another match
    int taps = 0;
    int64_t frames = 0;
};

class AutoplayBot {
public:
    explicit AutoplayBot(uint32_t seed);
    ~AutoplayBot();
    AutoplayBot(const AutoplayBot&) = delete;
    AutoplayBot& operator=(const AutoplayBot&) = delete;

    // Called once per frame, after the frame's updates: looks at the screen and maybe taps.
    void Tick(engine::World& world);
    const AutoplayStats& stats() const { return stats_; }
    // A line of what happened last, for a run that gets stuck.
    const std::string& lastAction() const { return lastAction_; }

private:
    void Tap(engine::GameObject* target, const char* what);
    bool TapButton(engine::GameObject* root, const char* name);
    void PlayTurn();
    Kelvast::Kelvast_Layer seenLayer_ = Kelvast::Kelvast_Layer::NONE;
    std::mt19937 rng_;
    int cooldown_ = 0;
    AutoplayStats stats_;
    std::string lastAction_;
    engine::Subscription layerSub_;
};

// Plays `matches` whole matches in the current game scene, stepping `engine` at a fixed frame time
// (game time runs `timeScale` times faster). Returns false when the game stops making progress (no
// match finished within maxFramesPerMatch frames). With draw every frame is drawn (in the window),
// else nothing is.
bool RunAutoplay(engine::Engine& engine, AutoplayBot& bot, int matches, float timeScale = 8.f,
                 int64_t maxFramesPerMatch = 60000, bool draw = false);
