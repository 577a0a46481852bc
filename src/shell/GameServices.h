#pragma once
// What every scene of the game calls once while it is built: makes sure the app's managers exist and
// points the match's services at them.
//   Localization   created once and kept across scene loads; the languages a device may start in are
//                  English, Spanish, French and German; a language the player picks is reported as the
//                  analytics event of KelvastEvents::LaguageChangedButton
//   AudioManager   created once and kept: two music sources, the plain effect source, four pitched
//                  sources, the fade source and the SoundEffects catalogue of the game's clips (by the
//                  clip names, "missClip", "buttonClip", ...)
//   MatchServices  sound -> AudioManager PlaySound(clip, volume) with the clip loaded from its resource
//                  path ("Sounds/missClip"); texts -> Localization GetText(code)
//   SceneLoader    created once and kept, with the loading screens the app gives it; its interstitials
//                  come from the ads facade, its texts from Localization
//   DataSaver      created once and kept: flushes the preferences at scene changes, focus loss,
//                  background and quit
// Tests that do not call Install keep MatchServices' own defaults (sounds recorded, built-in texts).
#include <string>
#include <vector>

#include "engine/Math.h"

namespace engine {
class World;
class GameObject;
}  // namespace engine

namespace Orvanta {
struct SoundEffect;
}

namespace Kelvast {

class GameServices {
public:
    static void Install(engine::World& world);

    // The catalogue entries the manager is given: every effect clip of the game with its volume and
    // pitch range (shots and explosions vary their pitch a little).
    static std::vector<Orvanta::SoundEffect> SoundCatalogue();
    // Resource paths of the two pieces of music.
    static constexpr const char* MENU_MUSIC = "Sounds/menuMusicClip";
    static constexpr const char* GAME_MUSIC = "Sounds/gameMusicClip";

    // A small button that shows the current language's short name ("EN") and moves to the next
    // language when pressed; world-space units like the rest of the match screen.
    static engine::GameObject* AddLanguageButton(engine::World& world, engine::GameObject* parent, engine::Vec2 at,
                                                 engine::Vec2 size, float fontSize, int sortingOrder);
};

}  // namespace Kelvast
