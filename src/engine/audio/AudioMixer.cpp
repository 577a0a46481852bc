#include "engine/audio/AudioMixer.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/Log.h"

namespace engine {

namespace {

// Moves one stream (a voice's clip or a one-shot) on by frames output frames, adding its sound to out
// when out is given. Positions advance by the same formula whether or not sound is produced, so a
// silent Advance and a real Mix agree. Returns false when a non-looping stream ran out (rewound to 0).
bool RenderStream(const AudioClip& clip, double& position, double step, bool loop, float gain, float* out,
                  int64_t frames) {
    const int64_t n = clip.Frames();
    if (n <= 0) {
        position = 0;
        return false;
    }
    const double length = static_cast<double>(n);
    const double start = position;
    if (out != nullptr && gain > 0.f) {
        const float* s = clip.Samples().data();
        const bool stereo = clip.Channels() == 2;
        for (int64_t k = 0; k < frames; ++k) {
            double p = start + step * static_cast<double>(k);
            if (p >= length) {
                if (!loop) break;
                p = std::fmod(p, length);
            }
            const int64_t i0 = static_cast<int64_t>(p);
            const float frac = static_cast<float>(p - static_cast<double>(i0));
            int64_t i1 = i0 + 1;
            // Looping clips interpolate across the seam so the loop point stays seamless.
            if (i1 >= n) i1 = loop ? 0 : n - 1;
            float* o = out + 2 * k;
            if (stereo) {
                const float l0 = s[2 * i0], l1 = s[2 * i1], r0 = s[2 * i0 + 1], r1 = s[2 * i1 + 1];
                o[0] += (l0 + (l1 - l0) * frac) * gain;
                o[1] += (r0 + (r1 - r0) * frac) * gain;
            } else {
                const float a = s[i0], b = s[i1];
                const float v = (a + (b - a) * frac) * gain;
                o[0] += v;
                o[1] += v;
            }
        }
    }
    const double end = start + step * static_cast<double>(frames);
    if (end >= length) {
        if (!loop) {
            position = 0;
            return false;
        }
        position = std::fmod(end, length);
    } else {
        position = end;
    }
    return true;
}

std::string VoiceLabel(int voice) { return std::to_string(voice); }

}  // namespace

AudioMixer& AudioMixer::Get() {
    static AudioMixer mixer;
    return mixer;
}

AudioMixer::AudioMixer() { voices_.reserve(64); }

AudioMixer::Voice* AudioMixer::Find(int voice, const char* operation) {
    if (voice > 0) {
        for (auto& v : voices_) {
            if (v.id == voice) return &v;
        }
    }
    Log::Warning(std::string("[AudioMixer] ") + operation + ": unknown voice " + VoiceLabel(voice));
    return nullptr;
}

const AudioMixer::Voice* AudioMixer::Find(int voice, const char* operation) const {
    return const_cast<AudioMixer*>(this)->Find(voice, operation);
}

void AudioMixer::Reap(Voice& v) {
    std::erase_if(v.oneShots, [](const OneShot& s) { return !s.active; });
}

int AudioMixer::CreateVoice() {
    std::lock_guard lock(mutex_);
    Voice* slot = nullptr;
    for (auto& v : voices_) {
        if (v.id == 0) {
            slot = &v;
            break;
        }
    }
    if (slot == nullptr) slot = &voices_.emplace_back();
    *slot = Voice{};
    slot->oneShots.reserve(MAX_ONE_SHOTS_PER_VOICE);
    slot->id = nextId_++;
    return slot->id;
}

void AudioMixer::DestroyVoice(int voice) {
    std::lock_guard lock(mutex_);
    if (Voice* v = Find(voice, "DestroyVoice")) {
        v->id = 0;
        v->playing = false;
        v->clip.reset();
        v->oneShots.clear();
    }
}

bool AudioMixer::IsVoice(int voice) const {
    std::lock_guard lock(mutex_);
    return voice > 0 && std::any_of(voices_.begin(), voices_.end(), [&](const Voice& v) { return v.id == voice; });
}

int AudioMixer::VoiceCount() const {
    std::lock_guard lock(mutex_);
    return static_cast<int>(std::count_if(voices_.begin(), voices_.end(), [](const Voice& v) { return v.id != 0; }));
}

void AudioMixer::SetClip(int voice, AudioClipPtr clip) {
    if (clip) clip->Prepare();  // a lazily loaded clip is decoded here, never on the audio thread
    AudioClipPtr old;  // released after the lock
    std::lock_guard lock(mutex_);
    if (Voice* v = Find(voice, "SetClip")) {
        old = std::move(v->clip);
        v->clip = std::move(clip);
        v->playing = false;
        v->position = 0;
        Reap(*v);
    }
}

AudioClipPtr AudioMixer::GetClip(int voice) const {
    std::lock_guard lock(mutex_);
    const Voice* v = Find(voice, "GetClip");
    return v ? v->clip : nullptr;
}

void AudioMixer::SetVolume(int voice, float volume) {
    std::lock_guard lock(mutex_);
    if (Voice* v = Find(voice, "SetVolume")) v->volume = std::isfinite(volume) ? std::clamp(volume, 0.f, 1.f) : 0.f;
}

float AudioMixer::GetVolume(int voice) const {
    std::lock_guard lock(mutex_);
    const Voice* v = Find(voice, "GetVolume");
    return v ? v->volume : 0.f;
}

void AudioMixer::SetPitch(int voice, float pitch) {
    if (!std::isfinite(pitch) || pitch <= 0.f) {
        Log::Warning("[AudioMixer] SetPitch: pitch must be above 0, ignored " + std::to_string(pitch));
        return;
    }
    std::lock_guard lock(mutex_);
    if (Voice* v = Find(voice, "SetPitch")) v->pitch = std::clamp(pitch, MIN_PITCH, MAX_PITCH);
}

float AudioMixer::GetPitch(int voice) const {
    std::lock_guard lock(mutex_);
    const Voice* v = Find(voice, "GetPitch");
    return v ? v->pitch : 1.f;
}

void AudioMixer::SetLoop(int voice, bool loop) {
    std::lock_guard lock(mutex_);
    if (Voice* v = Find(voice, "SetLoop")) v->loop = loop;
}

bool AudioMixer::GetLoop(int voice) const {
    std::lock_guard lock(mutex_);
    const Voice* v = Find(voice, "GetLoop");
    return v && v->loop;
}

void AudioMixer::SetMute(int voice, bool mute) {
    std::lock_guard lock(mutex_);
    if (Voice* v = Find(voice, "SetMute")) v->mute = mute;
}

bool AudioMixer::GetMute(int voice) const {
    std::lock_guard lock(mutex_);
    const Voice* v = Find(voice, "GetMute");
    return v && v->mute;
}

void AudioMixer::SetTime(int voice, float seconds) {
    std::lock_guard lock(mutex_);
    Voice* v = Find(voice, "SetTime");
    if (v == nullptr) return;
    if (!v->clip || !std::isfinite(seconds)) {
        v->position = 0;
        return;
    }
    const double frames = static_cast<double>(v->clip->Frames());
    // The last valid position is just inside the clip: a time equal to the length would end it at once.
    const double wanted = static_cast<double>(seconds) * SAMPLE_RATE;
    v->position = std::clamp(wanted, 0.0, std::max(0.0, frames - 1.0));
}

float AudioMixer::GetTime(int voice) const {
    std::lock_guard lock(mutex_);
    const Voice* v = Find(voice, "GetTime");
    return v ? static_cast<float>(v->position / SAMPLE_RATE) : 0.f;
}

void AudioMixer::Play(int voice) {
    std::lock_guard lock(mutex_);
    Voice* v = Find(voice, "Play");
    if (v == nullptr || !v->clip) return;
    if (v->playing) v->position = 0;
    v->playing = v->clip->Frames() > 0;
}

void AudioMixer::Stop(int voice) {
    std::lock_guard lock(mutex_);
    if (Voice* v = Find(voice, "Stop")) {
        v->playing = false;
        v->position = 0;
        v->oneShots.clear();
    }
}

void AudioMixer::Pause(int voice, bool paused) {
    std::lock_guard lock(mutex_);
    if (Voice* v = Find(voice, "Pause")) v->paused = paused;
}

bool AudioMixer::IsPaused(int voice) const {
    std::lock_guard lock(mutex_);
    const Voice* v = Find(voice, "IsPaused");
    return v && v->paused;
}

bool AudioMixer::IsPlaying(int voice) const {
    std::lock_guard lock(mutex_);
    const Voice* v = Find(voice, "IsPlaying");
    return v && v->playing && !v->paused;
}

bool AudioMixer::IsAnySoundPlaying(int voice) const {
    std::lock_guard lock(mutex_);
    const Voice* v = Find(voice, "IsAnySoundPlaying");
    if (v == nullptr || v->paused) return false;
    return v->playing || std::any_of(v->oneShots.begin(), v->oneShots.end(), [](const OneShot& s) { return s.active; });
}

void AudioMixer::PlayOneShot(int voice, AudioClipPtr clip, float volumeScale) {
    if (!clip) {
        Log::Warning("[AudioMixer] PlayOneShot: no clip");
        return;
    }
    if (clip->Frames() == 0) return;  // also decodes a lazily loaded clip, on this thread
    OneShot shot;
    shot.clip = std::move(clip);
    shot.volumeScale = std::isfinite(volumeScale) ? std::max(0.f, volumeScale) : 0.f;
    shot.active = true;
    AudioClipPtr replaced;  // released after the lock
    std::lock_guard lock(mutex_);
    Voice* v = Find(voice, "PlayOneShot");
    if (v == nullptr) return;
    Reap(*v);
    shot.order = nextOrder_++;
    if (v->oneShots.size() < static_cast<size_t>(MAX_ONE_SHOTS_PER_VOICE)) {
        v->oneShots.push_back(std::move(shot));
    } else {
        auto oldest = std::min_element(v->oneShots.begin(), v->oneShots.end(),
                                       [](const OneShot& a, const OneShot& b) { return a.order < b.order; });
        replaced = std::move(oldest->clip);
        *oldest = std::move(shot);
    }
}

int AudioMixer::OneShotCount(int voice) const {
    std::lock_guard lock(mutex_);
    const Voice* v = Find(voice, "OneShotCount");
    if (v == nullptr) return 0;
    return static_cast<int>(std::count_if(v->oneShots.begin(), v->oneShots.end(), [](const OneShot& s) { return s.active; }));
}

void AudioMixer::SetMasterVolume(float volume) {
    std::lock_guard lock(mutex_);
    master_ = std::isfinite(volume) ? std::clamp(volume, 0.f, 1.f) : 0.f;
}

float AudioMixer::GetMasterVolume() const {
    std::lock_guard lock(mutex_);
    return master_;
}

void AudioMixer::Run(float* out, int64_t frames) {
    for (auto& v : voices_) {
        if (v.id == 0 || v.paused) continue;
        const double step = v.pitch;
        const float gain = v.mute ? 0.f : v.volume * master_;
        if (v.playing && v.clip) {
            if (!RenderStream(*v.clip, v.position, step, v.loop, gain, out, frames)) v.playing = false;
        }
        for (auto& shot : v.oneShots) {
            if (!shot.active) continue;
            // The clip reference stays: freeing memory is the main thread's job (Reap).
            if (!RenderStream(*shot.clip, shot.position, step, false, gain * shot.volumeScale, out, frames)) {
                shot.active = false;
            }
        }
    }
}

void AudioMixer::Mix(float* out, int frames) {
    if (out == nullptr || frames <= 0) return;
    std::fill(out, out + static_cast<size_t>(frames) * CHANNELS, 0.f);
    {
        std::lock_guard lock(mutex_);
        Run(out, frames);
    }
    for (int i = 0; i < frames * CHANNELS; ++i) out[i] = std::clamp(out[i], -1.f, 1.f);
}

void AudioMixer::Advance(double seconds) {
    if (!std::isfinite(seconds) || seconds <= 0) return;
    std::lock_guard lock(mutex_);
    const double total = advanceCarry_ + seconds * SAMPLE_RATE;
    const double whole = std::floor(total);
    advanceCarry_ = total - whole;
    if (whole >= 1) Run(nullptr, static_cast<int64_t>(whole));
}

}  // namespace engine
