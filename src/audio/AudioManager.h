#pragma once
// The one owner of the app's sound output (a Singleton):
//   music     PlayMusic cross-fades from the active music source to the next free one of _musicJukes
//             (the free ones wait in _musicJukesPriority, next one first); StopMusic fades it out
//   effects   one-shots on the plain source _sfxJuke, or on the round-robin pool _sfxPitchedJukes when
//             a pitch is wanted; PlaySoundFade loops one effect on _sfxJukeFade with a fade in and out
//   manual    PlayManualSound hands out a fresh source on the manager's own object for the caller to
//             play and stop, and DeleteManualAudioSource takes it back
//   switches  all audio, effects and music, stored as the integers 1 and 0 under "Audio", "Sfx" and
//             "Music" (a missing key reads as on); nothing is written until a switch changes
// Effects are switched by enabling and disabling their sources (a disabled source plays nothing); music
// sources are muted by SetMusic and enabled or disabled by PlayMusic.
// Fades run in real time, so a paused game does not hold a cross-fade halfway. A source that is given
// a new fade, or stopped, first loses the fades still running on it.
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "audio/SoundEffects.h"
#include "engine/Object.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "framework/Singleton.h"

namespace engine {
class World;
class GameObject;
}  // namespace engine

namespace Orvanta {

class AudioManager : public Singleton<AudioManager> {
public:
    static constexpr const char* PP_Audio = "Audio";
    static constexpr const char* PP_Sfx = "Sfx";
    static constexpr const char* PP_Music = "Music";
    static constexpr const char* VOLUME_PARAM_PREFIX = "Volume - ";

    // Scene configuration.
    engine::Ref<SoundEffects> _soundEffects;
    std::vector<engine::Ref<engine::AudioSource>> _musicJukes;
    engine::Ref<engine::AudioSource> _sfxJuke;
    std::vector<engine::Ref<engine::AudioSource>> _sfxPitchedJukes;
    engine::Ref<engine::AudioSource> _sfxJukeFade;
    std::string mixer;                  // carried for the mixer set-up; not read here
    std::vector<std::string> channels;  // its groups

    // A manager object with its sources: musicSources looping music sources, one plain effect source,
    // pitchedSources pitched ones, the fade source and a SoundEffects catalogue (left empty), each source
    // on a child object of its own. Inside a build scope the caller may still fill the catalogue.
    static AudioManager* Create(engine::World& world, int musicSources = 2, int pitchedSources = 4,
                                engine::GameObject* parent = nullptr);

    // Switches.
    bool audioEnabled() const { return _audioEnabled; }
    bool sfxEnabled() const { return _sfxEnabled; }
    bool musicEnabled() const { return _musicEnabled; }
    // The stored values, readable before a manager exists.
    static bool IsAudioEnabled();
    static bool IsSfxEnabled();
    static bool IsMusicEnabled();
    void SetAudio(bool on);
    void SetSFX(bool on);
    void SetMusic(bool on);
    bool ToggleAudio();
    bool ToggleSFX();
    bool ToggleMusic();

    // Music.
    void PlayMusic(engine::AudioClipPtr clip, float playVolume, float fadeTime);
    void StopMusic(float fadeTime);
    void SetMusicVolume(float volume);
    engine::AudioSource* activeMusicJuke() const { return _activeMusicJuke.Get(); }

    // Effects by catalogue name.
    void PlaySound(std::string_view id, float volumeScale);
    void PlaySound(std::string_view soundEffectID, float pitch, float volumeScale);
    void PlayPitchedSound(std::string_view soundEffectID, float pitchScale);
    // Effects from a clip, on the pitched pool.
    void PlaySound(engine::AudioClipPtr clip, float pitch, float volume);
    void PlaySound(engine::AudioClipPtr clip, float volume);
    void PlaySoundFade(std::string_view soundEffectID, float fadeInTime, float intervalTime, float fadeOutTime,
                       float startTime);

    // Sources for the caller to drive; not affected by the switches.
    engine::AudioSource* PlayManualSound(engine::AudioClipPtr clip);
    bool IsManualSoundPlaying(const engine::AudioSource* source) const;
    void DeleteManualAudioSource(engine::AudioSource* source);

    // Wakes before the components of its build that play sounds.
    int ExecutionOrder() const override { return -900; }

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    static bool ReadSwitch(const char* key);
    static void StoreSwitch(const char* key, bool on);
    // The next pitched source, moved to the back of the queue.
    engine::AudioSource* NextPitchedJuke();
    // A free music source that still fades (given back during a cross-fade) loses that fade first.
    engine::AudioSource* TakeFreeMusicJuke();
    void ReleaseMusicJuke(engine::AudioSource* source);
    const SoundEffect* FindEffect(std::string_view id) const;
    static float RandomPitch(const SoundOptions& options);

    bool _audioEnabled = true;
    bool _sfxEnabled = true;
    bool _musicEnabled = true;
    std::deque<engine::Ref<engine::AudioSource>> _musicJukesPriority;
    engine::Ref<engine::AudioSource> _activeMusicJuke;
    std::deque<engine::Ref<engine::AudioSource>> _sfxPitchedJukesPriority;
};

// On its button's click: AudioManager PlaySound(audioName, 1).
class OnClickSound : public engine::Component {
public:
    std::string audioName;

protected:
    void Awake() override;
};

// On its button's click: AudioManager PlaySound(clip, 1, 1).
class OnClickAudioClip : public engine::Component {
public:
    engine::AudioClipPtr clip;

protected:
    void Awake() override;
};

// Called by animation events: AudioManager PlaySound(soundName, 1).
class AnimatorSound : public engine::Component {
public:
    void PlaySound(const std::string& soundName);
};

}  // namespace Orvanta
