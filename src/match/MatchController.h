#pragma once
// Runs one match between the local player and the computer: sets both up from the fleets in the player
// data store, chooses the computer's behaviour, hands the turn over, counts sunk fleets, records the
// result and moves the game to the win or lose layer.
#include "engine/Event.h"
#include "engine/Object.h"
#include "engine/Time.h"
#include "framework/Singleton.h"
#include "match/AIMatchBehaviour.h"
#include "data/MatchSummary.h"
#include "data/ShipData.h"

namespace Kelvast {

class Player;
class LocalPlayer;
class AIPlayer;

class MatchController : public Orvanta::Singleton<MatchController> {
public:
    // Scene fields.
    engine::Ref<Kelvast::LocalPlayer> localPlayer;
    engine::Ref<Kelvast::AIPlayer> aiPlayer;

    // State. The counters count over every match played while the controller exists.
    engine::Ref<Player> currentTurnPlayer;
    bool LocalWinner = false;
    int atomicBombUsed = 0;
    int shieldUsed = 0;
    int radarUsed = 0;
    bool powerUpUsed = false;
    engine::Clock::TimePoint startTime{};

    static inline engine::Event<> OnMatchStart;
    static inline engine::Event<Player*> OnSwitchTurn;  // the player whose turn begins
    static inline engine::Event<Player*> OnEndTurn;     // the player whose turn ends
    static inline engine::Event<Player*, const ShipData&> OnShipSinked;  // the attacker, the sunk ship
    static inline engine::Event<> OnMatchOver;
    static inline engine::Event<> PowerUpSelected;

    void StartGame();
    // The turn goes to the other participant (to the local player when none is current).
    void SwitchTurn();
    // Called by a sinking ship with the attacker that sank it.
    void ShipSinked(Player* player, const ShipData& shipData);
    // The computer's behaviour for the next match, from the stored record before it is counted.
    static AIMatchBehaviour CalculateDificulty();
    // The running or last match as the end-of-match windows read it.
    MatchSummary Summary() const;

    int ExecutionOrder() const override { return -100; }

protected:
    // The registered controller is the end-of-match windows' source.
    void Awake() override;
};

}  // namespace Kelvast
