#pragma once
// The tutorial's dressing over the match screen: for each step a veil with a window on what the step
// points at (the enemy board for the normal shot, the step's power-up button for the others), the
// captain rising from below the screen and his speech bubble, on an overlay canvas above the match and
// under the result windows. Nothing of it takes touches: the board and the button stay playable.
#include "shell/MatchSetup.h"

namespace engine {
class World;
}

// Adds the tutorial (MatchSetup::AddTutorial) to the match graph and dresses it.
Kelvast::TutorialObjects BuildTutorial(engine::World& world, const Kelvast::MatchObjects& m);
