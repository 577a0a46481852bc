/*
 * Plays music, effects and caller-driven sounds through a fixed set of sources, and turns them on
 * or off by switches kept in Prefs. Awake reads the switches and copies the source lists into two
 * queues. A music source leaves its queue when PlayMusic takes it and returns when it is replaced
 * or stopped, while pitched effect sources simply rotate. Effects asked for by name pass through
 * FindEffect, which needs the catalogue. Volume fades are tweens tied to a source, and their
 * callbacks do part of the work: they start the incoming track and stop the outgoing one, so
 * ending a fade early also cancels that step.
 */
#include "audio/AudioManager.h"

#include <algorithm>

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Prefs.h"
#include "engine/Random.h"
#include "engine/World.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Button.h"

namespace Orvanta {

using engine::AudioClipPtr;
using engine::AudioSource;
using engine::Ref;

namespace {

// A volume fade bound to its source: it dies with the source and Tween::Kill(source) finds it.
engine::Tween FadeVolume(AudioSource* source, float to, float duration) {
    // The callbacks run on later frames, so they hold a Ref and test it instead of keeping a raw
    // pointer to a source that may be destroyed meanwhile.
    Ref<AudioSource> ref = source;
    return engine::Tween::To(
               source, [ref] { return ref ? ref->volume() : 0.f; },
               [ref](float v) {
                   if (ref) ref->SetVolume(v);
               },
               to, duration)
        .SetEase(engine::Ease::Linear)
        .SetUpdate(true);
}

// Ends every tween whose target is this source, including the sequence of PlaySoundFade. Null is
// accepted, so callers can pass the result of Get() or a missing active source directly.
void StopFades(AudioSource* source) {
    if (source) engine::Tween::Kill(source);
}

}  // namespace

AudioManager* AudioManager::Create(engine::World& world, int musicSources, int pitchedSources,
                                   engine::GameObject* parent) {
    // Awake has to wait until the sources below are attached: it copies the lists into the queues,
    // and a source added to a list afterwards would never be handed out.
    engine::World::BuildScope scope(world);
    engine::GameObject* root = world.Create("AudioManager", parent);
    auto* manager = root->AddComponent<AudioManager>();
    auto source = [&](const std::string& name) {
        return world.Create(name, root)->AddComponent<AudioSource>();
    };
    for (int i = 0; i < musicSources; ++i) {
        AudioSource* s = source("MusicJuke" + std::to_string(i));
        // Looping is set once here; PlayMusic relies on it and only changes clip, volume and
        // enabled state.
        s->SetLoop(true);
        manager->_musicJukes.emplace_back(s);
    }
    manager->_sfxJuke = source("SfxJuke");
    for (int i = 0; i < pitchedSources; ++i) manager->_sfxPitchedJukes.emplace_back(source("SfxPitchedJuke" + std::to_string(i)));
    manager->_sfxJukeFade = source("SfxJukeFade");
    manager->_soundEffects = root->AddComponent<SoundEffects>();
    return manager;
}

// ---- switches ----

bool AudioManager::ReadSwitch(const char* key) { return engine::Prefs::GetInt(key, 1) == 1; }

// Writes 1 or 0. ReadSwitch compares with 1, so any other stored integer reads as off.
void AudioManager::StoreSwitch(const char* key, bool on) { engine::Prefs::SetInt(key, on ? 1 : 0); }

bool AudioManager::IsAudioEnabled() { return ReadSwitch(PP_Audio); }
bool AudioManager::IsSfxEnabled() { return ReadSwitch(PP_Sfx); }
bool AudioManager::IsMusicEnabled() { return ReadSwitch(PP_Music); }

void AudioManager::Awake() {
    Singleton<AudioManager>::Awake();
    _audioEnabled = IsAudioEnabled();
    _sfxEnabled = IsSfxEnabled();
    _musicEnabled = IsMusicEnabled();

    // The lists keep every source for the switches, while the queues hold the order of use and
    // shrink as sources are taken or found destroyed.
    _musicJukesPriority.assign(_musicJukes.begin(), _musicJukes.end());
    _sfxPitchedJukesPriority.assign(_sfxPitchedJukes.begin(), _sfxPitchedJukes.end());

    if (AudioSource* s = _sfxJuke.Get()) s->SetEnabled(_sfxEnabled);
    for (auto& s : _sfxPitchedJukes)
        if (s) s->SetEnabled(_sfxEnabled);
    for (auto& s : _musicJukes)
        if (s) s->SetEnabled(_musicEnabled);
}

// The fades belong to the sources, not to the manager, so they are ended source by source.
void AudioManager::OnDestroy() {
    for (auto& s : _musicJukes) StopFades(s.Get());
    StopFades(_sfxJuke.Get());
    for (auto& s : _sfxPitchedJukes) StopFades(s.Get());
    StopFades(_sfxJukeFade.Get());
}

// Gives both other switches the same value, so a separate choice is not remembered: with music
// off, turning audio off and on again leaves music on.
void AudioManager::SetAudio(bool on) {
    _audioEnabled = on;
    StoreSwitch(PP_Audio, on);
    SetSFX(on);
    SetMusic(on);
}

void AudioManager::SetSFX(bool on) {
    if (on == _sfxEnabled) return;
    _sfxEnabled = on;
    if (AudioSource* s = _sfxJuke.Get()) s->SetEnabled(on);
    for (auto& s : _sfxPitchedJukes)
        if (s) s->SetEnabled(on);
    StoreSwitch(PP_Sfx, on);
}

void AudioManager::SetMusic(bool on) {
    if (on == _musicEnabled) return;
    _musicEnabled = on;
    for (auto& s : _musicJukes)
        if (s) s->SetMute(!on);
    StoreSwitch(PP_Music, on);
}

bool AudioManager::ToggleAudio() {
    SetAudio(!_audioEnabled);
    return _audioEnabled;
}
bool AudioManager::ToggleSFX() {
    SetSFX(!_sfxEnabled);
    return _sfxEnabled;
}
bool AudioManager::ToggleMusic() {
    SetMusic(!_musicEnabled);
    return _musicEnabled;
}

// ---- music ----

AudioSource* AudioManager::TakeFreeMusicJuke() {
    // References to destroyed sources are dropped on the way. The source returned is no longer in
    // the queue and comes back only through ReleaseMusicJuke.
    while (!_musicJukesPriority.empty()) {
        Ref<AudioSource> next = _musicJukesPriority.front();
        _musicJukesPriority.pop_front();
        if (AudioSource* s = next.Get()) {
            // Given back during a cross-fade, it may still be fading out: that fade must not stop the
            // music it is about to play.
            StopFades(s);
            return s;
        }
    }
    return nullptr;
}

// Puts a source at the back of the free queue, at most once. A second entry would let PlayMusic
// pick the source that is already playing as the next one.
void AudioManager::ReleaseMusicJuke(AudioSource* source) {
    if (!source) return;
    if (std::find(_musicJukesPriority.begin(), _musicJukesPriority.end(), source) == _musicJukesPriority.end())
        _musicJukesPriority.emplace_back(source);
}

void AudioManager::PlayMusic(AudioClipPtr clip, float playVolume, float fadeTime) {
    AudioSource* next = TakeFreeMusicJuke();
    // The active source is not in the queue, so a change of track needs at least two music
    // sources. With none free the call ends before touching the active one, and the current track
    // plays on.
    if (!next) {
        engine::Log::Warning("[AudioManager.PlayMusic] WARNING: no free music source");
        return;
    }
    next->SetClip(std::move(clip));
    AudioSource* active = _activeMusicJuke.Get();
    // Whatever the active source was still doing (a fade in that has not started yet) ends here.
    StopFades(active);

    if (fadeTime > 0) {
        // Silent until its fade begins, so the new track does not come in at the volume left from
        // its last use.
        next->SetVolume(0);
        if (active) {
            Ref<AudioSource> out = active;
            FadeVolume(active, 0, fadeTime).OnComplete([out] {
                if (!out) return;
                out->Stop();
                out->SetEnabled(false);
            });
        }
        Ref<AudioSource> in = next;
        Ref<AudioManager> self = this;
        // The fade in starts halfway through the fade out. With fadeTime 2 the old track fades
        // from 0 to 2 s and the new one from 1 to 3 s.
        FadeVolume(next, playVolume, fadeTime).SetDelay(fadeTime * 0.5f).OnStart([in, self] {
            if (!in) return;
            // Read when the fade in starts, not when PlayMusic was called, so a switch changed
            // during the delay counts.
            const bool musicOn = self ? self->_musicEnabled : true;
            in->SetEnabled(musicOn);
            in->Play();
        });
    } else {
        if (active) {
            active->Stop();
            active->SetEnabled(false);
        }
        next->SetVolume(playVolume);
        // Enabled before Play, because a disabled source plays nothing.
        next->SetEnabled(_musicEnabled);
        next->Play();
    }

    // Given back at once, even while it is still fading out. With two sources this lets a further
    // PlayMusic during the cross-fade find a source; TakeFreeMusicJuke then ends the old fade.
    if (active && active != next) ReleaseMusicJuke(active);
    _activeMusicJuke = next;
}

void AudioManager::StopMusic(float fadeTime) {
    AudioSource* active = _activeMusicJuke.Get();
    if (!active) return;
    // Also cancels a fade in still waiting for its delay, which would otherwise start the track
    // after this call.
    StopFades(active);
    if (fadeTime > 0) {
        Ref<AudioSource> out = active;
        Ref<AudioManager> self = this;
        // The source stays active and out of the queue until the fade ends. A PlayMusic in between
        // kills this fade, so this callback does not run and PlayMusic releases the source itself.
        FadeVolume(active, 0, fadeTime).OnComplete([out, self] {
            if (!out) return;
            out->Stop();
            out->SetEnabled(false);
            if (!self) return;
            self->ReleaseMusicJuke(out.Get());
            // Cleared only if it is still the active one, so a track started since then is not
            // forgotten.
            if (self->_activeMusicJuke == out) self->_activeMusicJuke.Reset();
        });
    } else {
        active->Stop();
        active->SetEnabled(false);
        ReleaseMusicJuke(active);
        _activeMusicJuke.Reset();
    }
}

void AudioManager::SetMusicVolume(float volume) {
    // Reaches the waiting sources too, but PlayMusic sets a volume of its own on the source it
    // takes.
    for (auto& s : _musicJukes)
        if (s) s->SetVolume(volume);
}

// ---- effects ----

AudioSource* AudioManager::NextPitchedJuke() {
    // Pitch is set on the source, not on the one-shot, so sounds of different pitch are spread
    // over the pool. From A, B, C it returns A and leaves B, C, A. The count is taken up front, so
    // the loop ends even if every source is gone, and null is returned.
    for (std::size_t tries = _sfxPitchedJukesPriority.size(); tries > 0; --tries) {
        Ref<AudioSource> s = _sfxPitchedJukesPriority.front();
        _sfxPitchedJukesPriority.pop_front();
        if (!s) continue;  // a source destroyed with its object leaves the pool
        _sfxPitchedJukesPriority.push_back(s);
        return s.Get();
    }
    return nullptr;
}

const SoundEffect* AudioManager::FindEffect(std::string_view id) const {
    SoundEffects* catalogue = _soundEffects.Get();
    if (!catalogue) {
        engine::Log::Warning("Sound effect \"" + std::string(id) + "\" doesn't exist.");
        return nullptr;
    }
    const SoundEffect* effect = catalogue->Get(id);
    // An entry without a clip counts as missing, so callers can play _clip unchecked. The pointer
    // leads into the catalogue's list and should not be kept.
    return effect && effect->_clip ? effect : nullptr;
}

float AudioManager::RandomPitch(const SoundOptions& options) {
    const auto [low, high] = options._pitchRange;
    if (low == high) return low;
    // The ends may be given in either order; equal ends return above without drawing a random
    // number.
    return engine::Random::Range(std::min(low, high), std::max(low, high));
}

void AudioManager::PlaySound(std::string_view id, float volumeScale) {
    const SoundEffect* effect = FindEffect(id);
    if (!effect) return;
    const SoundOptions& o = effect->_soundOptions;
    // A range with two different ends asks for variation and goes to the pool; equal ends use the
    // one plain source. Either way the volumes multiply: 0.5 in the catalogue with a scale of 0.8
    // plays at 0.4.
    if (o._pitchRange.first == o._pitchRange.second) {
        if (AudioSource* s = _sfxJuke.Get()) s->PlayOneShot(effect->_clip, o._volume * volumeScale);
        return;
    }
    if (AudioSource* s = NextPitchedJuke()) {
        s->SetPitch(RandomPitch(o));
        s->PlayOneShot(effect->_clip, o._volume * volumeScale);
    }
}

void AudioManager::PlaySound(std::string_view soundEffectID, float pitch, float volumeScale) {
    const SoundEffect* effect = FindEffect(soundEffectID);
    if (!effect) return;
    if (AudioSource* s = NextPitchedJuke()) {
        s->SetPitch(pitch);
        s->PlayOneShot(effect->_clip, effect->_soundOptions._volume * volumeScale);
    }
}

void AudioManager::PlayPitchedSound(std::string_view soundEffectID, float pitchScale) {
    const SoundEffect* effect = FindEffect(soundEffectID);
    if (!effect) return;
    // The scale applies after the random draw: a range of 0.9 to 1.1 with pitchScale 2 gives 1.8
    // to 2.2.
    PlaySound(effect->_clip, RandomPitch(effect->_soundOptions) * pitchScale, effect->_soundOptions._volume);
}

void AudioManager::PlaySound(AudioClipPtr clip, float pitch, float volume) {
    if (!clip) return;
    if (AudioSource* s = NextPitchedJuke()) {
        s->SetPitch(pitch);
        s->PlayOneShot(std::move(clip), volume);
    }
}

void AudioManager::PlaySound(AudioClipPtr clip, float volume) { PlaySound(std::move(clip), 1.f, volume); }

void AudioManager::PlaySoundFade(std::string_view soundEffectID, float fadeInTime, float intervalTime, float fadeOutTime,
                                 float startTime) {
    AudioSource* plain = _sfxJuke.Get();
    AudioSource* fade = _sfxJukeFade.Get();
    // The switches do not touch the fade source, so the plain source's enabled state stands for
    // the effects switch here. A call while the fade source is still playing is ignored, not
    // queued.
    if (!plain || !plain->enabled() || !fade || fade->isPlaying()) return;
    const SoundEffect* effect = FindEffect(soundEffectID);
    if (!effect) return;
    StopFades(fade);
    fade->SetPitch(RandomPitch(effect->_soundOptions));
    fade->SetVolume(0);
    // Looped so that a short clip fills the whole time: fades of 0.5 and 1 s around an interval of
    // 2 s need 3.5 s of sound. The loop ends only when the sequence stops it.
    fade->SetLoop(true);
    fade->SetClip(effect->_clip);
    fade->SetTime(startTime);
    fade->Play();
    Ref<AudioSource> ref = fade;
    // Created with the source as its target, so StopFades can find the whole sequence.
    engine::Sequence::Create(fade)
        .Append(FadeVolume(fade, effect->_soundOptions._volume, fadeInTime))
        .AppendInterval(intervalTime)
        .Append(FadeVolume(fade, 0, fadeOutTime))
        .SetUpdate(true)
        .OnComplete([ref] {
            if (ref) ref->Stop();
        });
}

// ---- manual sources ----

AudioSource* AudioManager::PlayManualSound(AudioClipPtr clip) {
    // Placed on the manager's own object, while Create puts its sources on child objects.
    // IsManualSoundPlaying tells them apart by this.
    auto* source = gameObject()->AddComponent<AudioSource>();
    source->SetClip(std::move(clip));
    return source;
}

// True while the source is attached to the manager's object and not being destroyed, whether or
// not it is sounding.
bool AudioManager::IsManualSoundPlaying(const AudioSource* source) const {
    if (!source || source->IsDestroying()) return false;
    for (const AudioSource* s : gameObject()->GetComponents<AudioSource>())
        if (s == source) return true;
    return false;
}

void AudioManager::DeleteManualAudioSource(AudioSource* source) {
    if (!IsManualSoundPlaying(source)) return;  // not one of ours (or already going)
    // Removes only the component; the object it sits on is the manager's own.
    world().Destroy(source);
}

// ---- connectors ----

void OnClickSound::Awake() {
    auto* button = GetComponent<engine::Button>();
    if (!button) {
        engine::Log::Warning("[OnClickSound] WARNING: no button on '" + gameObject()->name() + "'");
        return;
    }
    Ref<OnClickSound> self = this;
    button->onClick.Subscribe([self] {
        if (!self) return;
        // The manager and the name are both looked up at the click, so the button may wake first
        // and audioName may change later. Without a manager the click is silent.
        if (AudioManager* audio = AudioManager::Instance()) audio->PlaySound(std::string_view(self->audioName), 1.f);
    });
}

void OnClickAudioClip::Awake() {
    auto* button = GetComponent<engine::Button>();
    if (!button) {
        engine::Log::Warning("[OnClickAudioClip] WARNING: no button on '" + gameObject()->name() + "'");
        return;
    }
    Ref<OnClickAudioClip> self = this;
    button->onClick.Subscribe([self] {
        if (!self) return;
        // The clip is also read at the click; a null one plays nothing.
        if (AudioManager* audio = AudioManager::Instance()) audio->PlaySound(self->clip, 1.f, 1.f);
    });
}

void AnimatorSound::PlaySound(const std::string& soundName) {
    if (AudioManager* audio = AudioManager::Instance()) audio->PlaySound(std::string_view(soundName), 1.f);
}

}  // namespace Orvanta
