#pragma once
// The small components on the match's effect templates: the aircraft of a normal shot, the falling
// atomic bomb, and the timer that removes an effect object after use.
#include <memory>
#include <string>

#include "data/Catalogues.h"
#include "engine/Component.h"
#include "engine/Object.h"
#include "engine/World.h"
#include "engine/ui/Image.h"

namespace Kelvast {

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

class AtomicBombAttack : public engine::Component {
public:
    engine::Ref<engine::GameObject> BombImage;
    engine::Ref<engine::GameObject> ShadowImage;
    engine::Template AtomicExplotionPrefab;

    void AttomicExplotion(engine::Vec3 explotionPoistion, engine::GameObject* explotionParent);

protected:
    void Start() override;
};

// Removes its object once `delay` seconds of game time have passed since it was enabled.
class DeleteObjectDelay : public engine::Component {
public:
    float delay = 1.f;

protected:
    void OnEnable() override;
    void Update() override;

private:
    double since_ = 0;
};

}  // namespace Kelvast
