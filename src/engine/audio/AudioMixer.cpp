#include "engine/audio/AudioMixer.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/Log.h"
#include "engine/audio/OggStream.h"

namespace engine {

// The decoding of one streamed clip on one voice. The ring holds `count` frames from clip frame
// `start` on (wrapping past the end to frame 0 when the voice loops), beginning at ring slot `head`;
// those three and the ring's filled slots change under the mixer's mutex only. The decoder, its
// position and the scratch buffer belong to the main thread.
struct AudioMixer::Stream {
    OggStream decoder;
    int channels = 1;
    int64_t frames = 0;
    std::vector<int16_t> ring;  // 16-bit, as a clip decoded whole holds its sound
    int64_t start = 0, head = 0, count = 0;
    int64_t decodeAt = -1;  // the clip frame the decoder yields next (-1: must seek)
    std::vector<float> scratch;

    // A sample at a clip frame (in 16-bit units), or nothing when the ring does not hold it.
    bool At(int64_t frame, int channel, float& out) const {
        int64_t d = frame - start;
        if (d < 0) d += frames;
        if (d >= count) return false;
        const int64_t slot = (head + d) % STREAM_RING_FRAMES;
        out = static_cast<float>(ring[static_cast<size_t>(slot * channels + (channels == 2 ? channel : 0))]);
        return true;
    }
};

namespace {

// Calls at(k, i0, i1, frac) for each of frames output frames of a sound of n frames read from frame
// start on by step per output frame: the output frame k lies between the sound's frames i0 and i1, frac
// of the way. A looping sound wraps (and interpolates across the seam, so the loop point stays
// seamless); one that does not loop stops at its end.
template <class At>
void ForEachFrame(int64_t n, double start, double step, bool loop, int64_t frames, At at) {
    const double length = static_cast<double>(n);
    for (int64_t k = 0; k < frames; ++k) {
        double p = start + step * static_cast<double>(k);
        if (p >= length) {
            if (!loop) break;
            p = std::fmod(p, length);
        }
        const int64_t i0 = static_cast<int64_t>(p);
        const float frac = static_cast<float>(p - static_cast<double>(i0));
        int64_t i1 = i0 + 1;
        if (i1 >= n) i1 = loop ? 0 : n - 1;
        at(k, i0, i1, frac);
    }
}

// Moves a position in a sound of n frames on by frames output frames of step each. Returns false when
// a sound that does not loop ran out (rewound to 0).
bool AdvancePosition(double& position, double step, int64_t frames, int64_t n, bool loop) {
    const double length = static_cast<double>(n);
    const double end = position + step * static_cast<double>(frames);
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

// Adds frames output frames of a held sound (floats, or 16-bit samples scaled by unit) to out, read from
// clip frame start on by step per output frame, at gain.
template <class Sample>
void MixSamples(const Sample* s, float unit, int64_t n, bool stereo, double start, double step, bool loop, float gain,
                float* out, int64_t frames) {
    gain *= unit;
    ForEachFrame(n, start, step, loop, frames, [&](int64_t k, int64_t i0, int64_t i1, float frac) {
        float* o = out + 2 * k;
        if (stereo) {
            const float l0 = static_cast<float>(s[2 * i0]), l1 = static_cast<float>(s[2 * i1]);
            const float r0 = static_cast<float>(s[2 * i0 + 1]), r1 = static_cast<float>(s[2 * i1 + 1]);
            o[0] += (l0 + (l1 - l0) * frac) * gain;
            o[1] += (r0 + (r1 - r0) * frac) * gain;
        } else {
            const float a = static_cast<float>(s[i0]), b = static_cast<float>(s[i1]);
            const float v = (a + (b - a) * frac) * gain;
            o[0] += v;
            o[1] += v;
        }
    });
}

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
    if (out != nullptr && gain > 0.f) {
        const AudioClip::Held held = clip.HeldSamples();
        if (held.pcm16) MixSamples(held.pcm16, 1.f / 32768.f, n, clip.Channels() == 2, position, step, loop, gain, out, frames);
        else if (held.floats) MixSamples(held.floats, 1.f, n, clip.Channels() == 2, position, step, loop, gain, out, frames);
    }
    return AdvancePosition(position, step, frames, n, loop);
}

std::string VoiceLabel(int voice) { return std::to_string(voice); }

// RenderStream for a streamed clip: the samples come from the voice's ring; those it does not hold yet
// are silent and counted.
template <class Stream>
bool RenderRing(const Stream& st, double& position, double step, bool loop, float gain, float* out, int64_t frames,
                int64_t& underruns) {
    const int64_t n = st.frames;
    if (n <= 0) {
        position = 0;
        return false;
    }
    gain *= 1.f / 32768.f;  // the ring's 16-bit units, scaled as a clip decoded whole is
    if (out != nullptr) {
        ForEachFrame(n, position, step, loop, frames, [&](int64_t k, int64_t i0, int64_t i1, float frac) {
            float l0, l1, r0, r1;
            if (!st.At(i0, 0, l0)) {
                ++underruns;
                return;
            }
            st.At(i0, 1, r0);
            if (!st.At(i1, 0, l1) || !st.At(i1, 1, r1)) l1 = l0, r1 = r0;
            float* o = out + 2 * k;
            o[0] += (l0 + (l1 - l0) * frac) * gain;
            o[1] += (r0 + (r1 - r0) * frac) * gain;
        });
    }
    return AdvancePosition(position, step, frames, n, loop);
}

}  // namespace

AudioMixer& AudioMixer::Get() {
    static AudioMixer mixer;
    return mixer;
}

AudioMixer::AudioMixer() {
    voices_.reserve(64);
    pieces_.reserve(8);
}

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
        v->stream.reset();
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
    std::shared_ptr<Stream> stream;
    if (clip && clip->IsStreamed()) {
        stream = std::make_shared<Stream>();
        if (stream->decoder.Open(clip->Encoded())) {
            stream->channels = stream->decoder.Channels();
            stream->frames = clip->Frames();
            stream->ring.assign(static_cast<size_t>(STREAM_RING_FRAMES * stream->channels), 0);
            stream->scratch.resize(static_cast<size_t>(STREAM_PIECE_FRAMES * stream->channels));
        } else {
            stream.reset();
            clip->PrepareWhole();  // cannot stream after all: decoded whole, here on the main thread
        }
    }
    AudioClipPtr old;  // released after the lock
    std::shared_ptr<Stream> oldStream;
    std::lock_guard lock(mutex_);
    if (Voice* v = Find(voice, "SetClip")) {
        old = std::move(v->clip);
        oldStream = std::move(v->stream);
        v->stream = std::move(stream);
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
    clip->PrepareWhole();  // a one-shot plays a streamed clip whole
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
            const bool more = v.stream ? RenderRing(*v.stream, v.position, step, v.loop, gain, out, frames, underruns_)
                                       : RenderStream(*v.clip, v.position, step, v.loop, gain, out, frames);
            if (!more) v.playing = false;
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
        mixing_ = true;
        Run(out, frames);
    }
    for (int i = 0; i < frames * CHANNELS; ++i) out[i] = std::clamp(out[i], -1.f, 1.f);
}

int64_t AudioMixer::StreamUnderruns() const {
    std::lock_guard lock(mutex_);
    return underruns_;
}

void AudioMixer::Service() {
    {
        std::lock_guard lock(mutex_);
        if (!mixing_) return;
        for (auto& v : voices_) {
            if (v.id == 0 || !v.stream || !v.playing) continue;
            Stream& s = *v.stream;
            // What was played is let go; a position the ring does not hold starts it again there.
            const int64_t pos = std::clamp<int64_t>(static_cast<int64_t>(v.position), 0, s.frames - 1);
            int64_t d = pos - s.start;
            if (d < 0) d += s.frames;
            bool seek = false;
            if (d < s.count) {
                s.head = (s.head + d) % STREAM_RING_FRAMES;
                s.count -= d;
            } else {
                s.head = 0;
                s.count = 0;
                seek = true;
            }
            s.start = pos;
            if (!v.loop && s.start + s.count >= s.frames) continue;  // decoded to its end
            const int64_t room = STREAM_AHEAD_FRAMES - s.count;
            // Topped up in pieces of at least a tenth of a second.
            if (room < SAMPLE_RATE / 10 && s.count > 0) continue;
            int64_t wanted = std::min(room, STREAM_PIECE_FRAMES);
            if (!v.loop) wanted = std::min(wanted, s.frames - s.start - s.count);
            pieces_.push_back(Piece{v.stream, (s.start + s.count) % s.frames, wanted, v.loop, seek});
        }
    }
    for (Piece& piece : pieces_) {
        Stream& s = *piece.stream;
        if (piece.seek || s.decodeAt != piece.from) {
            s.decodeAt = s.decoder.Seek(piece.from) ? piece.from : -1;
            if (s.decodeAt < 0) continue;
        }
        int64_t got = 0;
        while (got < piece.wanted) {
            int64_t n = 0;
            if (s.decodeAt < s.frames) {
                n = s.decoder.Read(s.scratch.data() + got * s.channels, std::min(piece.wanted - got, s.frames - s.decodeAt));
            }
            if (n < 0) break;  // damaged: what was decoded plays, the rest is silent
            if (n == 0) {
                if (!piece.loop) break;
                // The loop goes on from the first frame.
                if (!s.decoder.Seek(0)) break;
                s.decodeAt = 0;
                continue;
            }
            got += n;
            s.decodeAt += n;
        }
        if (got == 0) continue;
        std::lock_guard lock(mutex_);
        // Handed over only when the ring still ends where this piece begins.
        if ((s.start + s.count) % s.frames != piece.from || s.count + got > STREAM_RING_FRAMES) continue;
        for (int64_t i = 0; i < got; ++i) {
            const int64_t slot = (s.head + s.count + i) % STREAM_RING_FRAMES;
            for (int c = 0; c < s.channels; ++c)
                s.ring[static_cast<size_t>(slot * s.channels + c)] = ToPcm16(s.scratch[static_cast<size_t>(i * s.channels + c)]);
        }
        s.count += got;
    }
    pieces_.clear();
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
