/*
 * Runs two timed sequences that lead from application start to the next scene. The splash routine
 * scales the logo in, then calls the sound and scene functions of its helper component in turn.
 * The intro runs a routine for the consent step beside a per-frame progress bar; they meet in
 * systems_initialized_or_timeout, which the routine sets and Update reads. The consent step is
 * shared by all intros, so it has to be set before the routine's initial delay ends.
 */
#include "shell/StartScreens.h"

#include <algorithm>
#include <memory>

#include "engine/Format.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Prefs.h"
#include "engine/SceneManager.h"
#include "engine/Time.h"
#include "engine/audio/AudioSource.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Image.h"
#include "framework/SceneLoader.h"

namespace Kelvast {

// ---- splash ---------------------------------------------------------------------------------------------

bool SplashAnimFunctions::SoundAllowed() {
    // Missing keys read as 0, so the sound plays when nothing is stored. Stored values 5 and 1
    // also let it play; 5 and 0 do not.
    return !(engine::Prefs::GetInt(SOUND_GATE_KEY, 0) != 0 && engine::Prefs::GetInt(SOUND_GATE_VALUE_KEY, 0) != 1);
}

void SplashAnimFunctions::Awake() {
    engine::AudioSource* source = gameObject()->GetComponent<engine::AudioSource>();
    if (!source) source = gameObject()->AddComponent<engine::AudioSource>();
    // Keeps the source from starting by itself, which would bypass the check in PlaySound.
    source->playOnAwake = false;
    source->SetClip(sound);
    AS = source;
}

void SplashAnimFunctions::PlaySound() {
    if (!SoundAllowed()) {
        engine::Log::Info("[SplashAnimFunctions.PlaySound] the splash sound is switched off by the stored keys");
        return;
    }
    if (engine::AudioSource* source = AS.Get()) source->Play();
}

void SplashAnimFunctions::GoToScene() {
    engine::Log::Info("[SplashAnimFunctions.GoToScene] " + sceneToGo);
    engine::SceneManager::LoadScene(sceneToGo);
}

void SplashAnimation::Start() { StartRoutine(Play()); }

engine::Routine SplashAnimation::Play() {
    if (engine::GameObject* g = logo.Get()) {
        g->transform().SetLocalScale({0.6f, 0.6f, 1});
        engine::Tween::Scale(g, 1.f, 0.6f).SetEase(engine::Ease::OutBack);
    }
    co_await engine::Seconds(soundAtSeconds);
    if (SplashAnimFunctions* f = functions.Get()) f->PlaySound();
    // Waits only for what is left: 2.2 - 0.25 = 1.95 seconds by default, or nothing if the sound
    // is set later than the leaving time.
    co_await engine::Seconds(std::max(0.f, leaveAtSeconds - soundAtSeconds));
    if (SplashAnimFunctions* f = functions.Get()) f->GoToScene();
}

// ---- intro ----------------------------------------------------------------------------------------------

namespace {

// Gives Wait a routine to await when no consent wait is set, so both cases take the same path.
engine::Routine FinishAtOnce(float, float) { co_return; }

Intro::ConsentStep& Step() {
    static Intro::ConsentStep step;
    return step;
}

}  // namespace

void Intro::SetConsentStep(ConsentStep step) { Step() = std::move(step); }
void Intro::ResetConsentStep() { Step() = ConsentStep{}; }

void Intro::OnEnable() {
    Orvanta::SceneLoader* loader = Orvanta::SceneLoader::Instance();
    if (loader) useAuxLoadingScene = loader->useAuxLoadingScene;
    subs_.Add(Orvanta::SceneLoader::OnSceneLoadProgress, [this](float p) { currentSceneLoadProgress = p; });
    // The setting goes back when the scene has loaded; by then this intro is gone, so the restore does
    // not belong to it.
    auto once = std::make_shared<engine::SubscriptionId>(0);
    // Read before Wait switches the loader's setting off, and captured by value for the handler.
    // The handler finds its own id through the shared pointer, which is filled in once Subscribe
    // returns.
    const bool saved = useAuxLoadingScene;
    *once = Orvanta::SceneLoader::OnSceneLoaded.Subscribe([once, saved] {
        if (Orvanta::SceneLoader* l = Orvanta::SceneLoader::Instance()) l->useAuxLoadingScene = saved;
        Orvanta::SceneLoader::OnSceneLoaded.Unsubscribe(*once);
    });
}

void Intro::OnDisable() { subs_.Clear(); }

void Intro::Start() { StartRoutine(Wait()); }

engine::Routine Intro::Wait() {
    systems_initialized_or_timeout = false;
    const double started = engine::Time::realtimeSinceStartup();
    co_await engine::RealSeconds(timeDelaySeconds);
    // A copy, so replacing or resetting the shared step during the wait does not destroy the
    // functions in use here.
    const ConsentStep step = Step();
    if (step.showConsentFormToInitialize) step.showConsentFormToInitialize();
    engine::Routine wait = step.waitConsentFormCompleteOrFail ? step.waitConsentFormCompleteOrFail(1.f, timeOutSeconds)
                                                              : FinishAtOnce(1.f, timeOutSeconds);
    co_await std::move(wait);
    systems_initialized_or_timeout = true;
    engine::Log::Info("[Intro] consent step over after " +
                      engine::FixedToString(engine::Time::realtimeSinceStartup() - started, 2) + " s: loading " + sceneToGo);
    Orvanta::SceneLoader* loader = Orvanta::SceneLoader::Instance();
    if (!loader) {
        engine::SceneManager::LoadScene(sceneToGo);
        co_return;
    }
    loader->useAuxLoadingScene = false;
    if (loadingScreenIdx >= 0)
        loader->LoadScene(sceneToGo, loadingScreenIdx);
    else
        loader->LoadScene(sceneToGo);
}

float Intro::ProgressFill() const {
    // With a timeout of 10, a load time of 4 and no scene progress the bar shows 0.2; with the
    // wait over and the scene at 0.6 it shows 0.8. A zero timeout counts as a finished wait and
    // avoids the division.
    const float t = timeOutSeconds > 0 ? currentLoadTime / timeOutSeconds : 1.f;
    return std::clamp(0.5f * (currentSceneLoadProgress + t), 0.f, 1.f);
}

void Intro::Update() {
    // Ending early jumps the wait's share to full: done after 3 of 10 seconds, the bar goes from
    // 0.15 to 0.5. Unscaled time keeps it moving whatever the game's time scale.
    currentLoadTime = systems_initialized_or_timeout ? timeOutSeconds : currentLoadTime + engine::Time::unscaledDeltaTime();
    // A wait that outlasts the timeout stays at its half of the bar. The clamp requires
    // timeOutSeconds not to be negative.
    currentLoadTime = std::clamp(currentLoadTime, 0.f, timeOutSeconds);
    if (engine::Image* image = progressImage.Get()) image->SetFillAmount(ProgressFill());
}

}  // namespace Kelvast
