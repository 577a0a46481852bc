#pragma once
// The match presentation's scene dressing: what the turn changes, the flights, the blasts and the
// header shake move and show on the match screen, laid over the objects the match screen builder made.
//   header     the avatar in a porthole frame, the timer bar and the name plate as groups that slide,
//              with a look per side (the player's plate rounded, the opponent's pointed and striped)
//   attacks    the aircraft of the attacker's ship skin with its shadow and bomb; the atomic bomb with
//              its shadow, blast, shock ring and a short camera shake
//   squares    a hit flashes and keeps burning, a miss spreads dashed rings and a splash, a sunk ship's
//              cells burst and smoke for two seconds, a radar echo over hidden ships
//   confetti   a burst for the win window
#include "engine/World.h"
#include "shell/MatchSetup.h"

namespace MatchEffectsArt {

// Called once inside the match screen's build scope, after the screen's own objects exist.
void Dress(engine::World& world, const Kelvast::MatchObjects& m);

// A confetti burst: instantiate it under the window to celebrate over (it removes itself).
engine::Template Confetti(int count = 56);

}  // namespace MatchEffectsArt
