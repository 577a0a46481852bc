#pragma once
// The kinds of attack: the normal shot and the three power-ups.

namespace Kelvast {

enum class AttackType { BASIC = 0, ATOMIC = 1, SHIELD = 2, RADAR = 3 };

inline const char* AttackTypeName(AttackType t) {
    switch (t) {
        case AttackType::BASIC: return "BASIC";
        case AttackType::ATOMIC: return "ATOMIC";
        case AttackType::SHIELD: return "SHIELD";
        case AttackType::RADAR: return "RADAR";
    }
    return "BASIC";
}

}  // namespace Kelvast
