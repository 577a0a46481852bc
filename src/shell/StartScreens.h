#pragma once
// The screens that start the application: the splash (an animation that plays a sound and moves on to
// the intro) and the intro, which waits for the ads manager's consent step (at least timeDelaySeconds,
// at most about timeOutSeconds more) while its progress bar fills, then loads the game scene.
#include <functional>
#include <string>

#include "engine/Component.h"
#include "engine/Event.h"
#include "engine/Object.h"
#include "engine/Routine.h"
#include "engine/audio/AudioClip.h"

namespace engine {
class AudioSource;
class Image;
}  // namespace engine

namespace Kelvast {

// Called by the splash animation at its key moments.
class SplashAnimFunctions : public engine::Component {
public:
    // The two stored keys that gate the splash sound (nothing in the game writes them).
    static constexpr const char* SOUND_GATE_KEY = "FgER6Dwvvx334PI1";
    static constexpr const char* SOUND_GATE_VALUE_KEY = "DP81n6i9Jhg54xcI";

    engine::AudioClipPtr sound;
    std::string sceneToGo = "Intro";
    engine::Ref<engine::AudioSource> AS;

    // Whether the stored keys let the sound play: not when the first is non-zero and the second is not 1.
    static bool SoundAllowed();
    void PlaySound();
    // Loads sceneToGo straight through the engine's scene loading (no loading screen).
    void GoToScene();

protected:
    void Awake() override;
};

// The splash animation: the logo comes in, the sound plays at soundAtSeconds, the intro follows at
// leaveAtSeconds (game time).
class SplashAnimation : public engine::Component {
public:
    engine::Ref<SplashAnimFunctions> functions;
    engine::Ref<engine::GameObject> logo;
    float soundAtSeconds = 0.25f;
    float leaveAtSeconds = 2.2f;

protected:
    void Start() override;

private:
    engine::Routine Play();
};

class Intro : public engine::Component {
public:
    // What the intro asks of the ads manager's consent step. The defaults finish at once (no ads
    // manager): the intro then waits its delay and loads.
    struct ConsentStep {
        std::function<void()> showConsentFormToInitialize;
        // A routine that ends when the consent step is complete or failed, checking every interval
        // seconds, and at the latest at the first check after timeOut seconds.
        std::function<engine::Routine(float interval, float timeOut)> waitConsentFormCompleteOrFail;
    };
    static void SetConsentStep(ConsentStep step);
    static void ResetConsentStep();

    std::string sceneToGo = "Game";
    float timeOutSeconds = 10.f;
    float timeDelaySeconds = 2.f;
    bool systems_initialized_or_timeout = false;
    engine::Ref<engine::Image> progressImage;
    float currentLoadTime = 0.f;
    float currentSceneLoadProgress = 0.f;
    bool useAuxLoadingScene = true;  // the loader's setting, saved while the intro runs
    // The loader's loading screen the game scene loads behind; -1: none.
    int loadingScreenIdx = -1;

    // The progress bar's fill: the wait fills the first half, the load the second.
    float ProgressFill() const;

protected:
    void OnEnable() override;
    void OnDisable() override;
    void Start() override;
    void Update() override;

private:
    engine::Routine Wait();
    engine::Subscriptions subs_;
};

}  // namespace Kelvast
