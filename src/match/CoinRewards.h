#pragma once
// The match's sink rewards, paid through the scene's coin counter: the reward of the economy table flies
// from the sunk ship into the active counter, and is credited at once when no counter is active.
// Scenes that show a match (and the simulator) install these hooks after building the match.
namespace Kelvast {

void InstallCoinRewardHooks();

}  // namespace Kelvast
