#pragma once
// What the match and the player data store call in subsystems that are not part of the game yet, behind
// one small replaceable table. Each entry has a plain default; the subsystem that arrives later installs
// its own function (Install) and nothing else in the match changes.
//
//   sound            AudioManager.PlaySound(clip, volume)      default: recorded in memory, silent
//   coin counter     the scene's coin counter, if one exists    default: none, so sink rewards are skipped
//   sink reward      the economy table's GetSinkShipReward      default: 0 (only read when a counter exists)
//   tutorial         the Tutorial's cached step, its power-up flag (read and set) and
//                    LaunchExitCurrentTutorialStep   default: no tutorial object (step -1, nothing to
//                    end); whether the tutorial runs at all is DataAccess::IsInTutorial
//   localisation     Localization.GetText(code)                 default: the scene's Localization, else a
//                                                               few built-in English texts
#include <functional>
#include <string>
#include <vector>

#include "engine/Math.h"

namespace Kelvast {

// The coin counter that shows the balance; only what the match asks of it.
class ICoinCounter {
public:
    virtual ~ICoinCounter() = default;
    // Coins fly from a point of the scene to the counter; the balance grows by `coins` when they arrive.
    virtual void EmitCoinsFromPosition(engine::Vec3 worldPosition, int coins) = 0;
};

struct PlayedSound {
    std::string clip;
    float volume;
};

class MatchServices {
public:
    struct Table {
        std::function<void(const std::string& clip, float volume)> playSound;
        std::function<ICoinCounter*()> findCoinCounter;
        std::function<int(int shipSize)> getSinkShipReward;
        std::function<int()> tutorialCachedStep;         // -1: no tutorial in the scene
        std::function<bool()> tutorialPowerUpSelected;
        std::function<void()> setTutorialPowerUpSelected;
        std::function<void()> launchExitCurrentTutorialStep;
        std::function<std::string(const std::string& code)> getText;
    };

    static void PlaySound(const std::string& clip, float volume);
    static ICoinCounter* FindCoinCounter();
    static int GetSinkShipReward(int shipSize);
    static int TutorialCachedStep();
    static bool TutorialPowerUpSelected();
    static void SetTutorialPowerUpSelected();
    static void LaunchExitCurrentTutorialStep();
    static std::string GetText(const std::string& code);

    // Replaces the entries that are set in `table`; the others keep what they had.
    static void Install(const Table& table);
    // Back to the defaults (tests).
    static void ResetToDefaults();

    // What the default sound entry recorded: the first MAX_RECORDED sounds since the last clear, and
    // how many were played in all.
    static constexpr size_t MAX_RECORDED = 4096;
    static const std::vector<PlayedSound>& RecordedSounds();
    static size_t PlayedSoundCount();
    static void ClearRecordedSounds();
};

}  // namespace Kelvast
