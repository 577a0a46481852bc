#include "match/AttackEffects.h"

#include "audio/AudioClips.h"
#include "audio/AudioManager.h"
#include "engine/GameObject.h"
#include "engine/Random.h"
#include "engine/Time.h"
#include "data/MatchServices.h"
#include "data/SoundClips.h"

namespace Kelvast {

AttackClips AttackClips::Current() {
    AttackClips clips;
    if (const SoundClips* scene = SoundClips::Scene()) {
        clips.fireClip = scene->fireClip;
        clips.atomicFallingClip = scene->atomicFallingClip;
        clips.atomicExplosioClip = scene->atomicExplosioClip;
    }
    return clips;
}

// ---- stoppable sounds ----

void ManualSound::Play(const std::string& clip) {
    Stop();
    if (clip.empty()) return;
    Orvanta::AudioManager* audio = Orvanta::AudioManager::Instance();
    if (!audio) {
        MatchServices::PlaySound(clip, 1.f);
        return;
    }
    if (!audio->audioEnabled() || !audio->sfxEnabled()) return;
    engine::AudioSource* source = audio->PlayManualSound(Orvanta::AudioClips::Load(clip));
    if (!source) return;
    source->Play();
    source_ = source;
}

void ManualSound::Stop() {
    engine::AudioSource* source = source_.Get();
    source_ = nullptr;
    if (!source) return;
    source->Stop();
    if (Orvanta::AudioManager* audio = Orvanta::AudioManager::Instance()) audio->DeleteManualAudioSource(source);
}

bool ManualSound::playing() const {
    const engine::AudioSource* source = source_.Get();
    return source && source->isPlaying();
}

// ---- attacks ----

void BasicAttack::Initialize(std::shared_ptr<const SO_PlaneData> data) {
    planeData = std::move(data);
    if (!planeData) return;
    _planeAudio = planeData->PlaneClip;
    if (engine::Image* plane = _planeImage.Get()) plane->SetSprite(planeData->PlaneImage);
    if (engine::Image* shadow = _planeShadowImage.Get()) shadow->SetSprite(planeData->PlaneShadow);
}

void BasicAttack::Start() {
    if (!_planeAudio.empty()) MatchServices::PlaySound(_planeAudio, 1.f);
}

void AtomicBombAttack::Start() { FallingSource.Play(AttackClips::Current().atomicFallingClip); }

void AtomicBombAttack::AttomicExplotion(engine::Vec3 explotionPoistion, engine::GameObject* explotionParent) {
    FallingSource.Stop();
    if (AtomicExplotionPrefab) world().Instantiate(AtomicExplotionPrefab, explotionParent, explotionPoistion);
    MatchServices::PlaySound(AttackClips::Current().atomicExplosioClip, 1.f);
    world().Destroy(gameObject());
}

// ---- timers ----

void DeleteObjectDelay::OnEnable() { since_ = engine::Time::time(); }

void DeleteObjectDelay::Update() {
    if (engine::Time::time() - since_ >= delay) world().Destroy(gameObject());
}

void ExplosionSinHumo::Awake() { world().DestroyAfter(gameObject(), LIFETIME); }

// ---- camera shake ----

engine::GameObject* CameraShake::Shaken() { return camTransform ? camTransform.Get() : gameObject(); }

void CameraShake::OnEnable() {
    if (engine::GameObject* g = Shaken()) originalPos_ = g->transform().localPosition();
    remaining_ = shakeDuration;
}

void CameraShake::Update() {
    engine::GameObject* g = Shaken();
    if (remaining_ > 0.f) {
        if (g) g->transform().SetLocalPosition(originalPos_ + engine::Random::InsideUnitSphere() * shakeAmount);
        remaining_ -= engine::Time::deltaTime() * decreaseFactor;
        return;
    }
    remaining_ = 0.f;
    SetEnabled(false);
}

void CameraShake::OnDisable() {
    if (engine::GameObject* g = Shaken()) g->transform().SetLocalPosition(originalPos_);
}

}  // namespace Kelvast
