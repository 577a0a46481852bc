#pragma once
// A sound source on a game object: one voice of the mixer with its clip, volume, pitch, loop, mute and
// play position, plus one-shots layered on top. Settings made before the component wakes (by a scene
// builder) are kept and applied when it does. A disabled source is silent: disabling stops it, and
// Play or PlayOneShot on a disabled source do nothing, as players expect of a switched-off sound.
#include "engine/Component.h"
#include "engine/audio/AudioClip.h"

namespace engine {

class AudioSource : public Component {
public:
    AudioClipPtr clip() const { return clip_; }
    void SetClip(AudioClipPtr clip);
    float volume() const { return volume_; }
    void SetVolume(float volume);
    float pitch() const { return pitch_; }
    void SetPitch(float pitch);
    bool loop() const { return loop_; }
    void SetLoop(bool loop);
    bool mute() const { return mute_; }
    void SetMute(bool mute);
    float time() const;
    void SetTime(float seconds);
    bool playOnAwake = false;

    void Play();
    void Stop();
    bool isPlaying() const;
    void PlayOneShot(AudioClipPtr clip, float volumeScale = 1.f);
    // The voice in the mixer (0 before the component woke).
    int voice() const { return voice_; }

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    AudioClipPtr clip_;
    float volume_ = 1, pitch_ = 1, pendingTime_ = 0;
    bool loop_ = false, mute_ = false;
    int voice_ = 0;
};

}  // namespace engine
