#pragma once
// The small components on the match's effect templates: the aircraft of a normal shot, the falling
// atomic bomb, the camera shake, and the timers that remove an effect object after use. Every effect
// object made at run time removes itself, so that a long match does not pile them up.
#include <memory>
#include <string>

#include "data/Catalogues.h"
#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/World.h"
#include "engine/audio/AudioSource.h"
#include "engine/ui/Image.h"

namespace Kelvast {

// The shared clips the attacks and their animation events play (resource paths), read in this one
// place from the screen-layer controller's registry; the defaults stand when there is none.
struct AttackClips {
    std::string fireClip = "Sounds/fireClip";  // the aircraft releases its bomb
    std::string atomicFallingClip = "Sounds/atomicFallingClip";
    std::string atomicExplosioClip = "Sounds/atomicExplosioClip";
    std::string zoomInClip = "Sounds/zoomInClip";
    std::string powerUpMusicClip = "Sounds/powerUpMusicClip";
    static AttackClips Current();
};

// A sound its owner can stop: a source handed out by the audio manager and given back when stopped;
// the owning component stops it in OnDestroy at the latest. Nothing plays while the player has sound
// or effects switched off. Without an audio manager (headless) the clip is only reported through the
// match's sound entry.
class ManualSound {
public:
    ManualSound() = default;
    ManualSound(const ManualSound&) = delete;
    ManualSound& operator=(const ManualSound&) = delete;
    void Play(const std::string& clip);  // stops the one still playing first
    void Stop();
    bool playing() const;

private:
    engine::Ref<engine::AudioSource> source_;
};

// The aircraft that carries a normal shot; its pictures and sound come from the attacker's ship skin.
class BasicAttack : public engine::Component {
public:
    engine::Ref<engine::Image> _planeImage;
    engine::Ref<engine::Image> _planeShadowImage;
    std::string _planeAudio;
    engine::Ref<engine::GameObject> _bomb;  // the element that falls onto the target

    std::shared_ptr<const SO_PlaneData> planeData;
    // The aircraft's picture, shadow and sound from the attacker's ship skin.
    void Initialize(std::shared_ptr<const SO_PlaneData> data);

protected:
    void Start() override;
};

// The atomic bomb on its way down: it whistles while it falls and goes off where it lands.
class AtomicBombAttack : public engine::Component {
public:
    engine::Ref<engine::GameObject> BombImage;
    engine::Ref<engine::GameObject> ShadowImage;
    engine::Template AtomicExplotionPrefab;
    ManualSound FallingSource;

    // Stops the whistle, leaves the explosion effect at the position under the parent, plays the blast
    // and removes the bomb.
    void AttomicExplotion(engine::Vec3 explotionPoistion, engine::GameObject* explotionParent);

protected:
    void Start() override;
    void OnDestroy() override { FallingSource.Stop(); }
};

// Removes its object on the first frame at which `delay` seconds of game time have passed since it
// was enabled.
class DeleteObjectDelay : public engine::Component {
public:
    float delay = 1.f;

protected:
    void OnEnable() override;
    void Update() override;

private:
    double since_ = 0;
};

// An explosion without smoke: gone 2 s after it is made.
class ExplosionSinHumo : public engine::Component {
public:
    static constexpr float LIFETIME = 2.f;

protected:
    void Awake() override;
};

// Shakes a camera (or any object: `camTransform`, else its own object) about where it stood when the
// shake was enabled, by a random point within `shakeAmount` every frame, for `shakeDuration` seconds
// (counted down `decreaseFactor` times as fast as game time); then it disables itself and puts the
// object back. Enable it again to shake again.
class CameraShake : public engine::Component {
public:
    engine::Ref<engine::GameObject> camTransform;
    float shakeDuration = 0.f;
    float shakeAmount = 0.7f;
    float decreaseFactor = 1.f;

protected:
    void OnEnable() override;
    void Update() override;
    void OnDisable() override;

private:
    engine::GameObject* Shaken();
    engine::Vec3 originalPos_;
    float remaining_ = 0.f;
};

}  // namespace Kelvast
