#pragma once
// Receivers of the events that the effects' animations raise at chosen moments (a timeline calls the
// operation by name). What each does is small; the operations kept for the animations that call them
// but with nothing to do stay empty.
#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/audio/AudioSource.h"
#include "match/AttackEffects.h"

namespace Kelvast {

// On the atomic bomb's animation.
class AtomicAttackAnimationFunctions : public engine::Component {
public:
    void Explosion();  // the blast's sound, at volume 1
    void Destroy();    // removes its object
};

// On an aircraft's animation.
class AirAttackAnimationFunctions : public engine::Component {
public:
    engine::Ref<engine::AudioSource> _audioSource;  // its own engine sound; the object's source when unset

    void StartPlaneSound();  // plays its source, when the player has sound on
    void Destroy();
    void SetAttackParameters() {}
    void RemoveAttackMark() {}
    void Explosion() {}

protected:
    void OnDestroy() override;
};

// On the match screen's power-up animations.
class InGameAnimationsFunctions : public engine::Component {
public:
    float controlPanelAlpha = 1.f;
    engine::Color cpColor = engine::Color::White();
    ManualSound zoomSource;

    // Music down to 0.2, the power-up tune, and the zoom sound (stoppable).
    void EnableZoomInSound();
    void EnableZoomOutSound();
    void PowerUpMusic();
    void DisableZoomSound() { zoomSource.Stop(); }

protected:
    void OnDestroy() override { zoomSource.Stop(); }
};

}  // namespace Kelvast
