/*
 * Start plays an effect's opening sound, and effect objects leave the scene by destroying
 * themselves, either on the explosion call or when a timer runs out. BasicAttack takes its sound
 * from the data given to Initialize, so Initialize has to run before Start for the plane to be
 * heard.
 */
#include "match/AttackEffects.h"

#include "engine/GameObject.h"
#include "engine/Time.h"
#include "data/MatchServices.h"
#include "data/SoundClips.h"

namespace Kelvast {

void BasicAttack::Initialize(std::shared_ptr<const SO_PlaneData> data) {
    planeData = std::move(data);
    // Null data leaves the pictures and sound as they were.
    if (!planeData) return;
    _planeAudio = planeData->PlaneClip;
    if (engine::Image* plane = _planeImage.Get()) plane->SetSprite(planeData->PlaneImage);
    if (engine::Image* shadow = _planeShadowImage.Get()) shadow->SetSprite(planeData->PlaneShadow);
}

void BasicAttack::Start() {
    if (!_planeAudio.empty()) MatchServices::PlaySound(_planeAudio, 1.f);
}

void AtomicBombAttack::Start() {
    // The falling whistle belongs to the bomb: it stops when the bomb explodes.
    if (SoundClips* clips = SoundClips::Scene()) MatchServices::PlaySound(clips->atomicFallingClip, 1.f);
}

void AtomicBombAttack::AttomicExplotion(engine::Vec3 explotionPoistion, engine::GameObject* explotionParent) {
    if (AtomicExplotionPrefab) world().Instantiate(AtomicExplotionPrefab, explotionParent, explotionPoistion);
    if (SoundClips* clips = SoundClips::Scene()) MatchServices::PlaySound(clips->atomicExplosioClip, 1.f);
    world().Destroy(gameObject());
}

// Each enabling restarts the wait, so time spent disabled does not count towards the delay.
void DeleteObjectDelay::OnEnable() { since_ = engine::Time::time(); }

void DeleteObjectDelay::Update() {
    if (engine::Time::time() - since_ >= delay) world().Destroy(gameObject());
}

}  // namespace Kelvast
