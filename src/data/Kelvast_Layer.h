#pragma once
// The screen layers of the game scene (stored as int).

namespace Kelvast {

enum class Kelvast_Layer : int {
    NONE = -1,  // only for "the previous layer" when a popup closes
    MainMenu = 0,
    Settings = 1,
    PreMatch = 2,
    FindingMatch = 3,
    Game = 4,
    Win = 5,
    Lose = 6,
    Shop = 7,
    AvatarStore = 8,
    ShipStore = 9,
};

const char* Kelvast_LayerName(Kelvast_Layer layer);

}  // namespace Kelvast
