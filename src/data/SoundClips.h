#pragma once
// The scene's registry of shared sound clips (resource names "Sounds/..."). GameManager carries these
// fields, as the scene sets them, and registers itself while it is alive; the match, the placement
// screen and the stores below the screen layers read the clips here. With no registry in the scene
// (bare tests, tools) Scene() is null and those sounds are not played.
#include <string>
#include <vector>

namespace Kelvast {

struct SoundClips {
    std::string buttonClip = "Sounds/buttonClip";
    std::string menuMusicClip = "Sounds/menuMusicClip";
    std::string gameMusicClip = "Sounds/gameMusicClip";
    std::string missClip = "Sounds/missClip";
    std::vector<std::string> explosionClips = {"Sounds/explosionClip0", "Sounds/explosionClip1",
                                               "Sounds/explosionClip2"};
    std::string longExplosionClip = "Sounds/longExplosionClip";
    std::vector<std::string> attackOrderClips = {"Sounds/attackOrderClip0", "Sounds/attackOrderClip1",
                                                 "Sounds/attackOrderClip2"};
    std::string fireClip = "Sounds/fireClip";
    std::string winClip = "Sounds/winClip";
    std::string loseClip = "Sounds/loseClip";
    std::string spendCoinsClip = "Sounds/spendCoinsClip";
    std::string selectAvatarClip = "Sounds/selectAvatarClip";
    std::string atomicExplosioClip = "Sounds/atomicExplosioClip";
    std::string atomicFallingClip = "Sounds/atomicFallingClip";
    // Held for the scene; no code plays them.
    std::string alertClip = "Sounds/alertClip";
    std::string buyCoinsClip = "Sounds/buyCoinsClip";
    std::string AddPowerUpClip = "Sounds/AddPowerUpClip";
    std::string OpenPopUpClip = "Sounds/OpenPopUpClip";
    std::string ClosePopUpClip = "Sounds/ClosePopUpClip";
    std::string powerUpMarkClip = "Sounds/powerUpMarkClip";
    std::string AttackSeagullClip = "Sounds/AttackSeagullClip";
    std::string AttackDroneClip = "Sounds/AttackDroneClip";
    std::string AttackPlaneClip = "Sounds/AttackPlaneClip";

    // The registered clips of the scene, or null.
    static SoundClips* Scene();
    // Registers `clips` (null clears). Unregister(clips) clears only when `clips` is the registered one.
    static void Register(SoundClips* clips);
    static void Unregister(const SoundClips* clips);
    // A uniformly random clip of a list; empty for an empty list.
    static std::string Pick(const std::vector<std::string>& clips);
};

}  // namespace Kelvast
