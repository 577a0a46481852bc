#pragma once
// The game's sound set: every clip by the name the game uses for it, with the recipe that makes it.
#include <string>
#include <vector>

#include "Instruments.h"

namespace soundgen {

struct SoundDef {
    std::string name;
    Buffer (*make)();
    float peak;         // level the clip is normalised to
    bool loop = false;  // music: seamless at the loop point
};

// In the order they are written.
const std::vector<SoundDef>& AllSounds();

// Recipes, by family.
Buffer ButtonClip();
Buffer TapClip();
Buffer OpenPopUpClip();
Buffer ClosePopUpClip();
Buffer SelectAvatarClip();
Buffer AlertClip();
Buffer AddPowerUpClip();
Buffer PowerUpMarkClip();
Buffer CoinClip();
Buffer SpendCoinsClip();
Buffer BuyCoinsClip();
Buffer StarClip();
Buffer ZoomInClip();

Buffer MissClip();
Buffer ExplosionClip0();
Buffer ExplosionClip1();
Buffer ExplosionClip2();
Buffer LongExplosionClip();
Buffer FireClip();
Buffer AtomicExplosionClip();
Buffer AtomicFallingClip();
Buffer AttackOrderClip0();
Buffer AttackOrderClip1();
Buffer AttackOrderClip2();

Buffer AttackSeagullClip();
Buffer AttackDroneClip();
Buffer AttackPlaneClip();
Buffer AttackJetClip();

Buffer WinClip();
Buffer LoseClip();
Buffer PowerUpMusicClip();
Buffer SplashIntroClip();
Buffer MenuMusicClip();
Buffer GameMusicClip();

}  // namespace soundgen
