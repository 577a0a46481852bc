#pragma once
// The computer's five ways of playing a match (stored as int). AIPlayer::AIMatchBehaviour names the same type.

namespace Kelvast {

enum class AIMatchBehaviour : int {
    PassiveRandom = 0,  // shoots at random
    PassiveDefeat = 1,  // random while behind in sunk ships, water otherwise; never bombs
    CloseDefeat = 2,    // certain hits while behind in sunk ships, water otherwise; bombs when far behind
    CloseVictory = 3,   // certain hits unless ahead in sunk ships, water when ahead; bombs when far behind
    SmartBlinded = 4,   // random until it hits, then finishes the damaged ship; bombs when far behind
};

inline constexpr int AI_MATCH_BEHAVIOUR_COUNT = 5;

inline const char* AIMatchBehaviourName(AIMatchBehaviour b) {
    switch (b) {
        case AIMatchBehaviour::PassiveRandom: return "PassiveRandom";
        case AIMatchBehaviour::PassiveDefeat: return "PassiveDefeat";
        case AIMatchBehaviour::CloseDefeat: return "CloseDefeat";
        case AIMatchBehaviour::CloseVictory: return "CloseVictory";
        case AIMatchBehaviour::SmartBlinded: return "SmartBlinded";
    }
    return "PassiveRandom";
}

}  // namespace Kelvast
