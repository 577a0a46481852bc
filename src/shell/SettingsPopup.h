#pragma once
// The settings popup: the language (arrows through the table's languages; the name shown follows the
// language by itself), the sound switches (all sound, and the music on its own), the fair opponent's
// switch (from the next match on), the privacy options where they apply, the maker's other games and its
// social networks. A row that hides itself (the privacy options outside the GDPR area) leaves no gap: the
// panel closes up around it. It scales in and out, and waits for any other open popup to close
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
    engine::Ref<engine::Button> fairButton;
    engine::Ref<engine::GameObject> fairOn;
    engine::Ref<engine::GameObject> fairOff;

    // The row that may hide itself, the room it takes, and the panel that closes up around it (its
    // children above the row move down by half the room, those below move up by half, and the panel
    // and its face lose the room).
    engine::Ref<engine::GameObject> optionalRow;
    float optionalRowRoom = 0;
    engine::Ref<engine::GameObject> panel;
    engine::Ref<engine::GameObject> panelFace;

    std::string moreGamesAndroid;
    std::string moreGamesIOS;  // kept for the other mobile platform; not used here
    engine::Ref<engine::Button> moreGamesButton;
    std::array<std::string, SOCIAL_NETWORK_COUNT> socialNetworkLinks;
    std::array<engine::Ref<engine::Button>, SOCIAL_NETWORK_COUNT> socialNetworkButtons;

    void OpenMoreGames();
    void OpenSocialNetwork(SocialNetworks network);

    void Click_SoundButton(bool on);
    void Click_MusicButton(bool on);
    void Click_FairOpponentButton(bool on);
    // The icons as the audio manager and the stored fair-opponent switch have them.
    void RefreshIcons();
    // Closes the panel up when the optional row is hidden, opens it again when it shows.
    void FitToRows();
    bool closedUp() const { return closedUp_; }

protected:
    void Awake() override;
    void Start() override;
    void LateUpdate() override;

private:
    bool closedUp_ = false;
};

}  // namespace Kelvast
