#pragma once
// The settings popup: the language (arrows through the table's languages; the name shown follows the
// language by itself) and the sound switches (all sound, and the music on its own). It scales in and
// out, and waits for any other open popup to close first.
#include "engine/Object.h"
#include "popups/AnimatedPopUp.h"

namespace engine {
class Button;
}

namespace Kelvast {

class SettingsPopup : public Orvanta::AnimatedPopUp {
public:
    engine::Ref<engine::Button> prevLanguage;
    engine::Ref<engine::Button> nextLanguage;
    engine::Ref<engine::Button> audioButton;
    engine::Ref<engine::GameObject> audioOn;
    engine::Ref<engine::GameObject> audioOff;
    engine::Ref<engine::Button> musicButton;
    engine::Ref<engine::GameObject> musicOn;
    engine::Ref<engine::GameObject> musicOff;

    void Click_SoundButton(bool on);
    void Click_MusicButton(bool on);
    // The icons as the audio manager has the switches.
    void RefreshIcons();

protected:
    void Awake() override;
    void Start() override;
};

}  // namespace Kelvast
