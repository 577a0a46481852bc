#pragma once
// The computer side of a match. It reads the true occupancy of the board it attacks and plays one of
// five behaviours chosen for the match, each turn: think for a random time, then choose a target and
// shoot (a normal shot or an atomic bomb). The choice itself is plain logic (AIRules, BoardState.h).
#include <memory>

#include "engine/Object.h"
#include "match/AIMatchBehaviour.h"
#include "match/Player.h"

namespace Kelvast {

class FairShooter;
class Square;

class AIPlayer : public Player {
public:
    using AIMatchBehaviour = Kelvast::AIMatchBehaviour;

    // Scene fields. The longest thinking time must stay below turnDuration: the turn timer runs while
    // the computer thinks.
    float _minThinkingTime = 0.6f;
    float _maxThinkingTime = 1.6f;
    // The fair opponent's guard on the time it spends drawing fleets for one decision, in milliseconds
    // of a steady clock (0: none, so that a seeded match repeats itself exactly on any machine).
    double _fairDrawDeadlineMs = 5;

    engine::RoutineHandle _AIBrainCorrutine;
    AIMatchBehaviour _AIMatchBehaviour = AIMatchBehaviour::PassiveRandom;

    AIMatchBehaviour AIBehaviour() const { return _AIMatchBehaviour; }
    void SetAIBehaviour(AIMatchBehaviour behaviour) { _AIMatchBehaviour = behaviour; }

    // Also takes up the fair opponent for this match when the player has switched it on (FairShooter.h):
    // it then aims from what the board shows instead of the behaviour's knowledge, and never bombs.
    void Initialize(ShipDataList shipsData, const UserInfo& user) override;
    bool IsFairOpponent() const { return fair_ != nullptr; }

    AIPlayer();
    ~AIPlayer() override;

    void StartTurn() override;
    // Thinks and shoots again after a hit, unless that hit ended the match.
    void ReplayTurn() override;
    void RunBehaviour();
    void MakeAttack(Square* target, bool bomb);

    Square* GetWaterTarget();
    Square* WaterByHittedShip();
    Square* GetOccupiedTarget();
    Square* GetOccupiedFromHittedShip();

private:
    engine::Routine Behave(AIMatchBehaviour behaviour);
    std::unique_ptr<FairShooter> fair_;
};

// The developer panel's behaviour selector: each toggle that turns on sets its behaviour, from the
// computer's next decision on.
class IADebugSelector : public engine::Component {
public:
    engine::Ref<AIPlayer> _AIPlayer;

    void PassiveRandom(bool on) { Select(on, AIMatchBehaviour::PassiveRandom); }
    void PassiveDefeat(bool on) { Select(on, AIMatchBehaviour::PassiveDefeat); }
    void CloseDefeat(bool on) { Select(on, AIMatchBehaviour::CloseDefeat); }
    void CloseVictory(bool on) { Select(on, AIMatchBehaviour::CloseVictory); }
    void SmartBlinded(bool on) { Select(on, AIMatchBehaviour::SmartBlinded); }

private:
    void Select(bool on, AIMatchBehaviour behaviour) {
        if (on && _AIPlayer) _AIPlayer->SetAIBehaviour(behaviour);
    }
};

}  // namespace Kelvast
