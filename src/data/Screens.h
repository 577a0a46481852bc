#pragma once
// What the player data, the match and the placement screen ask of the game scene's screen-layer
// controller, behind one small replaceable table. Those subsystems sit below the screen layers, so they
// never include them: the controller (GameManager) installs its own functions when it wakes and puts the
// defaults back when it goes away. The defaults keep a bare active-layer value, so headless tests and
// tools that build no screen layers still see layer changes and OnLayerChanged.
//
//   activeLayer / setActiveLayer   GameManager.ActiveLayer            default: a stored value
//   changeLayer                    GameManager.ChangeLayer            default: setActiveLayer
//   fadeToChangeLayer              GameManager.FadeToChangeLayer      default: changeLayer at once
//   fakeOpponentName               GameManager.GetRandomFakeOpponentName
//                                                                    default: a name from "NamesIA"
//   openPreMatch                   GameManager.OpenPreMatch           default: buttonClip, fade to PreMatch
//   enterMatch                     GameManager.EnterMatch             default: fade to Game
//   pressHome                      GameManager.PressHome              default: fade to MainMenu
//   pressPlayAgain                 GameManager.PressPlayAgain         default: remove the banner, ask for an
//                                                                    interstitial, StartGame (replay), fade
//                                                                    to PreMatch
#include <functional>
#include <string>
#include <vector>

#include "data/Kelvast_Layer.h"
#include "engine/Event.h"

namespace Kelvast {

class Screens {
public:
    struct Table {
        std::function<Kelvast_Layer()> activeLayer;
        std::function<void(Kelvast_Layer)> setActiveLayer;
        std::function<void(Kelvast_Layer)> changeLayer;
        std::function<void(Kelvast_Layer)> fadeToChangeLayer;
        std::function<std::string()> fakeOpponentName;
        std::function<void()> openPreMatch;
        std::function<void()> enterMatch;
        std::function<void()> pressHome;
        std::function<void()> pressPlayAgain;
    };

    static Kelvast_Layer ActiveLayer();
    static void SetActiveLayer(Kelvast_Layer layer);
    static void ChangeLayer(Kelvast_Layer layer);
    static void FadeToChangeLayer(Kelvast_Layer layer);
    static std::string GetRandomFakeOpponentName();
    static void OpenPreMatch();
    static void EnterMatch();
    static void PressHome();
    static void PressPlayAgain();

    // Raised with the new layer every time the active layer is set (GameManager.OnLayerChanged is this
    // same event).
    static engine::Event<Kelvast_Layer>& OnLayerChanged();

    // Replaces the entries that are set in `table`; the others keep what they had.
    static void Install(const Table& table);
    // Back to the defaults (tests, and the controller going away).
    static void ResetToDefaults();

    // The fake-name choice over any list: loads "NamesIA" into an empty list (lines split at CR and LF,
    // empty pieces dropped) and draws one name; FALLBACK_OPPONENT_NAME, with a warning and no draw, when
    // there is none.
    static constexpr const char* NAMES_ASSET = "NamesIA";
    static constexpr const char* FALLBACK_OPPONENT_NAME = "Admiral Nobody";
    static std::string PickFakeName(std::vector<std::string>& names);
    static std::vector<std::string> SplitNames(const std::string& text);
};

}  // namespace Kelvast
