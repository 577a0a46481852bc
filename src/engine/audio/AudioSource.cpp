/*
 * Ties a component's life cycle to one mixer voice: each setter keeps its value here and passes it
 * on only while voice_ is nonzero, which is from Awake to OnDestroy. Awake hands the kept values
 * to the new voice, so they can be set in any order beforehand. Starting a sound also needs the
 * component enabled, while stopping needs only the voice.
 */
#include "engine/audio/AudioSource.h"

#include <algorithm>

#include "engine/audio/AudioMixer.h"

namespace engine {

namespace {
AudioMixer& M() { return AudioMixer::Get(); }
}  // namespace

void AudioSource::Awake() {
    voice_ = M().CreateVoice();
    M().SetClip(voice_, clip_);
    M().SetVolume(voice_, volume_);
    M().SetPitch(voice_, pitch_);
    M().SetLoop(voice_, loop_);
    M().SetMute(voice_, mute_);
    // Must follow SetClip, which rewinds the voice; the mixer also clamps the time to the clip's
    // length.
    if (pendingTime_ > 0) M().SetTime(voice_, pendingTime_);
}

void AudioSource::OnEnable() {
    M().Pause(voice_, false);
    if (playOnAwake && clip_) Play();
}

void AudioSource::OnDisable() {
    // Stop also rewinds, so a source enabled again does not resume where it was cut.
    M().Stop(voice_);
}

void AudioSource::OnDestroy() {
    if (voice_) M().DestroyVoice(voice_);
    voice_ = 0;
}

void AudioSource::SetClip(AudioClipPtr clip) {
    clip_ = std::move(clip);
    if (voice_) M().SetClip(voice_, clip_);
}

void AudioSource::SetVolume(float volume) {
    volume_ = std::clamp(volume, 0.f, 1.f);
    if (voice_) M().SetVolume(voice_, volume_);
}

void AudioSource::SetPitch(float pitch) {
    // Written as a negation so that NaN is refused along with zero and negatives.
    if (!(pitch > 0)) return;  // the mixer refuses it too; keep the old pitch
    pitch_ = pitch;
    if (voice_) M().SetPitch(voice_, pitch_);
}

void AudioSource::SetLoop(bool loop) {
    loop_ = loop;
    if (voice_) M().SetLoop(voice_, loop_);
}

void AudioSource::SetMute(bool mute) {
    mute_ = mute;
    if (voice_) M().SetMute(voice_, mute_);
}

float AudioSource::time() const { return voice_ ? M().GetTime(voice_) : pendingTime_; }

void AudioSource::SetTime(float seconds) {
    pendingTime_ = std::max(0.f, seconds);
    if (voice_) M().SetTime(voice_, pendingTime_);
}

void AudioSource::Play() {
    if (!isActiveAndEnabled() || !voice_) return;
    M().Play(voice_);
}

void AudioSource::Stop() {
    if (voice_) M().Stop(voice_);
}

bool AudioSource::isPlaying() const { return voice_ && M().IsPlaying(voice_); }

void AudioSource::PlayOneShot(AudioClipPtr clip, float volumeScale) {
    if (!isActiveAndEnabled() || !voice_ || !clip) return;
    M().PlayOneShot(voice_, std::move(clip), volumeScale);
}

}  // namespace engine
