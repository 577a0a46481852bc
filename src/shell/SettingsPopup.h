#pragma once
// The settings popup: the language (arrows through the table's languages; the name shown follows the
// language by itself), the sound switches (all sound, and the music on its own), the maker's other
// games and its social networks. It scales in and out, and waits for any other open popup to close
// first. A link first tells the ads that the game itself sends the player away (no app-open ad on the
// way back), then goes to the system's URL handler (http and https only).
#include <array>
#include <string>

#include "engine/Object.h"
#include "popups/AnimatedPopUp.h"

namespace engine {
class Button;
}

namespace Kelvast {

enum class SocialNetworks { NONE = -1, FACEBOOK = 0, INSTAGRAM = 1, TWITTER = 2, TIKTOK = 3, Count = 4 };
constexpr int SOCIAL_NETWORK_COUNT = static_cast<int>(SocialNetworks::Count);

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

    std::string moreGamesAndroid;
    std::string moreGamesIOS;  // kept for the other mobile platform; not used here
    engine::Ref<engine::Button> moreGamesButton;
    std::array<std::string, SOCIAL_NETWORK_COUNT> socialNetworkLinks;
    std::array<engine::Ref<engine::Button>, SOCIAL_NETWORK_COUNT> socialNetworkButtons;

    void OpenMoreGames();
    void OpenSocialNetwork(SocialNetworks network);

    void Click_SoundButton(bool on);
    void Click_MusicButton(bool on);
    // The icons as the audio manager has the switches.
    void RefreshIcons();

protected:
    void Awake() override;
    void Start() override;
};

}  // namespace Kelvast
