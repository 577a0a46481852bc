/*
 * Each receiver turns an animation event into one small action: a sound, or the removal of its own
 * object. One-shot sounds go through MatchServices, while the plane and zoom sounds run on sources
 * that can be stopped.
 */
#include "match/AnimationEventReceivers.h"

#include "audio/AudioManager.h"
#include "engine/GameObject.h"
#include "engine/World.h"
#include "data/MatchServices.h"

namespace Kelvast {

void AtomicAttackAnimationFunctions::Explosion() { MatchServices::PlaySound(AttackClips::Current().atomicExplosioClip, 1.f); }

void AtomicAttackAnimationFunctions::Destroy() { world().Destroy(gameObject()); }

void AirAttackAnimationFunctions::StartPlaneSound() {
    // An assigned source wins over the one found on the object. This path plays the source
    // directly, so it asks the audio setting itself.
    engine::AudioSource* source = _audioSource ? _audioSource.Get() : GetComponent<engine::AudioSource>();
    if (source && Orvanta::AudioManager::IsAudioEnabled()) source->Play();
}

void AirAttackAnimationFunctions::Destroy() { world().Destroy(gameObject()); }

void AirAttackAnimationFunctions::OnDestroy() {
    if (engine::AudioSource* source = _audioSource.Get()) source->Stop();
}

void InGameAnimationsFunctions::EnableZoomInSound() {
    if (Orvanta::AudioManager* audio = Orvanta::AudioManager::Instance()) audio->SetMusicVolume(0.2f);
    // One snapshot supplies both clips; only the zoom clip goes through zoomSource, which
    // DisableZoomSound can stop.
    const AttackClips clips = AttackClips::Current();
    MatchServices::PlaySound(clips.powerUpMusicClip, 1.f);
    zoomSource.Play(clips.zoomInClip);
}

void InGameAnimationsFunctions::EnableZoomOutSound() { zoomSource.Play(AttackClips::Current().zoomInClip); }

void InGameAnimationsFunctions::PowerUpMusic() { MatchServices::PlaySound(AttackClips::Current().powerUpMusicClip, 1.f); }

}  // namespace Kelvast
