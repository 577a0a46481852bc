#pragma once
// The coin counter: wherever the balance is on screen it shows it, and rolls its number to every new
// value. Coins won during play do not appear at once: they fly as a burst of coin particles (one per
// coin) from where they were won into the counter, and the balance grows when the flight lands.
//
// Coins are never lost and never paid twice. A flight that cannot land (its counter is disabled or
// destroyed first: the player leaves the match right after a sinking, or the counter's screen closes
// after a rewarded ad) pays its coins the moment it is cut short; a reward that finds no active counter
// is paid at once.
//
//   counter set-up   the label on the same object when coinText is left empty; updateTextFn writes the
//                    number there. On enable the counter listens to the balance and shows it at once.
//   rolling          every balance change tweens the shown number from currentValue to the new balance
//                    over rollDuration (linear); a later change restarts the roll from what is shown
//   coin flight      the particle template is instantiated under the counter, sized from the canvas's
//                    reference resolution, moved to the spawn point and drawn to the coin icon; after the
//                    particles' lifetime the coins are credited and the effect goes away
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/Routine.h"
#include "engine/Event.h"
#include "engine/World.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Text.h"

namespace engine {
class ParticleEmitter;
}

namespace Kelvast {

// The coin particles of a flight: a burst thrown outwards that homes in on the counter. Sizes and speeds
// are given in canvas pixels and converted into the space of the counter the flight is made under, so
// one template serves an overlay canvas and a world seen through the camera alike.
struct CoinFlightLook {
    std::string sprite = "Match/Coin";
    float lifetime = 1.1f;
    float endSizeScale = 0.45f;            // coins shrink to about the icon's size as they arrive
    float speedMin = 350, speedMax = 900;  // canvas pixels per second
    float spawnRadius = 30;                // canvas pixels
    float attractionStrength = 7;
    int sortingOrder = 14;                 // among world-space graphics
};
engine::Template CoinFlightTemplate(CoinFlightLook look = {});

class CoinTextUpdater : public engine::Component {
public:
    // Scene data.
    engine::Ref<engine::Text> coinText;          // found on the same object when left empty
    engine::Template _CoinParticlesPrefab;       // the coin particle effect; none: coins are paid at once
    engine::Ref<engine::GameObject> coinImage;   // the coin icon, where the coins fly to (the counter if none)
    float rollDuration = 0.3f;
    std::string coinArrivalClip = "Sounds/coinClip";

    std::function<void(int)> updateTextFn;
    int currentValue = 0;

    // The start size of the coin particles is this factor times the squared length of the reference
    // resolution, in canvas pixels (121.32 for 1080 x 1920).
    static constexpr float START_SIZE_FACTOR = 0.000025f;
    static engine::Vec2 ReferenceResolution();
    static float CoinStartSize();

    // Sends coinAmount coins flying from spawnPosition (a point of the counter's space) into this counter;
    // they are credited when the flight lands, or at once when this counter is not active.
    void EmitCoinsFromPosition(engine::Vec3 spawnPosition, int coinAmount);
    // The same from wherever `source` is on screen (a button under another canvas, say).
    void EmitCoinsFromObject(const engine::GameObject* source, int coinAmount);

    void UpdateText(int value);

    // What is in the air: flights not yet landed and the coins they carry.
    int FlightCount() const { return static_cast<int>(flights_.size()); }
    int CoinsInFlight() const;

    // The first active counter of the current scene, in hierarchy order, or null.
    static CoinTextUpdater* FindActive();
    // The active counter closest to `source` in the hierarchy (the balance on the same panel), else the
    // first active one.
    static CoinTextUpdater* FindActiveNear(const engine::GameObject* source);
    // A coin reward won at a point (of the active counter's space) or at an object: it flies into the
    // active counter (the nearest one for an object), or is credited at once when there is none.
    static void RewardCoinsAt(engine::Vec3 position, int coins);
    static void RewardCoinsFrom(const engine::GameObject* source, int coins);

    // The match's sink rewards (the economy table's) paid through the active counter, or at once when no
    // counter is active. Scenes that show a match, and the simulator, install them after building it.
    static void InstallMatchHooks();

    // Makes `host` a counter showing the balance in `label`, with coins flying to `icon`.
    static CoinTextUpdater* Attach(engine::GameObject* host, engine::Text* label, engine::GameObject* icon,
                                   CoinFlightLook look = {});

protected:
    void Awake() override;
    void OnEnable() override;
    void Start() override;
    void OnDisable() override;

private:
    struct Flight {
        int id;
        int coins;
        engine::Ref<engine::GameObject> effect;
    };

    void Roll(int to);
    engine::Routine Fly(int id, float seconds, bool realTime);
    void Land(int id);
    void PulseIcon();
    static void Credit(int coins);

    engine::Subscriptions subscriptions_;
    engine::Tween roll_;
    std::vector<Flight> flights_;
    int nextFlightId_ = 1;
    int64_t lastPulseFrame_ = -1;
};

}  // namespace Kelvast
