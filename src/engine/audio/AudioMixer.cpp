#include "engine/audio/AudioMixer.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/Log.h"
#include "engine/audio/OggStream.h"

namespace engine {

// The decoding of one streamed clip on one voice or one one-shot. The ring holds `count` frames from
// clip frame `start` on (wrapping past the end to frame 0 when the voice loops), beginning at ring slot
// `head`; those three change under the mixer's mutex only, and the audio thread reads only the `count`
// slots they name. Everything else (the decoder, its position, the slots past `count`) belongs to the
// main thread, which decodes into the free slots outside the mutex and takes it only to count them in.
struct AudioMixer::Stream {
    OggStream decoder;
    std::string path, name;
    int channels = 1;
    int64_t frames = 0;
    int64_t ringFrames = 0;  // the ring's size in frames
    int64_t ahead = 0;       // frames kept decoded ahead of the play position
    std::vector<int16_t> ring;  // 16-bit, as a clip decoded whole holds its sound
    int64_t start = 0, head = 0, count = 0;
    int64_t decodeAt = -1;  // the clip frame the decoder yields next (-1: must seek)
    bool broken = false;    // damaged or gone: what was decoded plays, the rest is silent
    // Decoded whole when made (a short one-shot): never changes again, so one-shots of the same clip
    // that sound at once share it.
    bool whole = false;

    // A sample at a clip frame (in 16-bit units), or nothing when the ring does not hold it.
    bool At(int64_t frame, int channel, float& out) const {
        int64_t d = frame - start;
        if (d < 0) d += frames;
        if (d >= count) return false;
        const int64_t slot = (head + d) % ringFrames;
        out = static_cast<float>(ring[static_cast<size_t>(slot * channels + (channels == 2 ? channel : 0))]);
        return true;
    }

    // Main thread: decodes up to wanted frames from clip frame `from` on into the slots after the
    // `count` held ones; the number decoded (to be counted in under the mutex). The decoder is opened
    // for the piece and let go after it: its state (about 190 KB) is held by no stream between pieces,
    // for the price of opening the file and seeking again (about half a millisecond a piece).
    int64_t Decode(int64_t from, int64_t wanted, bool loop) {
        if (broken) return 0;
        if (!decoder.IsOpen()) {
            if (!decoder.OpenFile(path) || decoder.Channels() != channels) return Break("cannot open its file again");
            decodeAt = 0;
        }
        if (decodeAt != from) {
            decodeAt = decoder.Seek(from) ? from : -1;
            if (decodeAt < 0) {
                decoder.Close();  // tried again with the next piece
                return 0;
            }
        }
        constexpr int64_t CHUNK = 1024;
        float chunk[CHUNK * 2];
        int64_t got = 0;
        while (got < wanted) {
            int64_t n = 0;
            if (decodeAt < frames) n = decoder.Read(chunk, std::min({wanted - got, frames - decodeAt, CHUNK}));
            if (n < 0) return got + Break("damaged stream, the rest is silent");
            if (n == 0) {
                if (!loop) break;
                // The loop goes on from the first frame.
                if (!decoder.Seek(0)) break;
                decodeAt = 0;
                continue;
            }
            for (int64_t i = 0; i < n; ++i) {
                const int64_t slot = (head + count + got + i) % ringFrames;
                for (int c = 0; c < channels; ++c)
                    ring[static_cast<size_t>(slot * channels + c)] = ToPcm16(chunk[i * channels + c]);
            }
            got += n;
            decodeAt += n;
        }
        decoder.Close();
        return got;
    }

    int64_t Break(const char* why) {
        broken = true;
        decoder.Close();
        Log::Error("[AudioMixer] " + name + ": " + why);
        return 0;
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
    retired_.reserve(8);
    opening_.reserve(4);
}

AudioMixer::~AudioMixer() = default;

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
    // A streamed clip gets its decoder from Service() once it plays.
    AudioClipPtr old;  // released after the lock
    std::shared_ptr<Stream> oldStream;
    std::lock_guard lock(mutex_);
    if (Voice* v = Find(voice, "SetClip")) {
        old = std::move(v->clip);
        oldStream = std::move(v->stream);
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
    if (clip->IsStreamed()) {
        bool heard = false;
        {
            std::lock_guard lock(mutex_);
            heard = mixing_;
        }
        // Without a device nothing is heard: the one-shot only moves on (silently) until it ends.
        if (heard) {
            shot.stream = clip->Frames() <= WHOLE_ONE_SHOT_FRAMES ? SoundingWhole(clip) : OpenStream(*clip, true, 0, false);
            if (!shot.stream) return;  // logged: plays as silence
        }
    }
    shot.clip = std::move(clip);
    shot.volumeScale = std::isfinite(volumeScale) ? std::max(0.f, volumeScale) : 0.f;
    shot.active = true;
    AudioClipPtr replaced;  // released after the lock
    std::shared_ptr<Stream> replacedStream;
    std::lock_guard lock(mutex_);
    Voice* v = Find(voice, "PlayOneShot");
    if (v == nullptr) return;
    Reap(*v);
    shot.order = nextOrder_++;
    if (shot.stream && !shot.stream->whole) {
        // At most MAX_STREAMED_ONE_SHOTS long one-shots stream at once: a further one cuts the oldest.
        OneShot* oldest = nullptr;
        int streaming = 0;
        for (auto& other : voices_) {
            for (auto& s : other.oneShots) {
                if (!s.active || !s.stream || s.stream->whole) continue;
                ++streaming;
                if (oldest == nullptr || s.order < oldest->order) oldest = &s;
            }
        }
        if (streaming >= MAX_STREAMED_ONE_SHOTS) oldest->active = false;  // its stream goes with the next Service()
    }
    if (v->oneShots.size() < static_cast<size_t>(MAX_ONE_SHOTS_PER_VOICE)) {
        v->oneShots.push_back(std::move(shot));
    } else {
        auto oldest = std::min_element(v->oneShots.begin(), v->oneShots.end(),
                                       [](const OneShot& a, const OneShot& b) { return a.order < b.order; });
        replaced = std::move(oldest->clip);
        replacedStream = std::move(oldest->stream);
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
            const float shotGain = gain * shot.volumeScale;
            const bool more = shot.stream ? RenderRing(*shot.stream, shot.position, step, false, shotGain, out, frames, underruns_)
                                          : RenderStream(*shot.clip, shot.position, step, false, shotGain, out, frames);
            if (!more) shot.active = false;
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

int64_t AudioMixer::StreamBytes() const {
    std::lock_guard lock(mutex_);
    std::vector<const Stream*> seen;  // shared rings count once
    int64_t bytes = 0;
    const auto add = [&](const std::shared_ptr<Stream>& s) {
        if (!s || std::find(seen.begin(), seen.end(), s.get()) != seen.end()) return;
        seen.push_back(s.get());
        bytes += static_cast<int64_t>(s->ring.size() * sizeof(int16_t));
    };
    for (const auto& v : voices_) {
        add(v.stream);
        for (const auto& shot : v.oneShots) add(shot.stream);
    }
    return bytes;
}

int64_t AudioMixer::StreamUnderruns() const {
    std::lock_guard lock(mutex_);
    return underruns_;
}

std::shared_ptr<AudioMixer::Stream> AudioMixer::OpenStream(const AudioClip& clip, bool oneShot, double position,
                                                           bool loop) {
    auto stream = std::make_shared<Stream>();
    Stream& s = *stream;
    s.path = clip.StreamPath();
    s.name = clip.Name();
    s.frames = clip.Frames();
    std::string error;
    if (!s.decoder.OpenFile(s.path, &error) || s.decoder.Channels() != clip.Channels() ||
        s.decoder.Rate() != SAMPLE_RATE) {
        Log::Error("[AudioMixer] cannot stream " + s.name + ": " + (error.empty() ? "not the sound it was" : error));
        return nullptr;
    }
    s.channels = s.decoder.Channels();
    s.decodeAt = 0;  // Decode() goes on with the decoder opened here
    if (!oneShot) {
        s.ahead = STREAM_AHEAD_FRAMES;
        s.ringFrames = STREAM_RING_FRAMES;
    } else if (s.frames <= WHOLE_ONE_SHOT_FRAMES) {
        s.ahead = s.ringFrames = s.frames;  // decoded whole right here, held while it sounds
        s.whole = true;
    } else {
        s.ahead = s.ringFrames = ONE_SHOT_AHEAD_FRAMES;
    }
    s.ring.assign(static_cast<size_t>(s.ringFrames * s.channels), 0);
    // The first piece now, so that the sound starts with the next buffer of the device.
    s.start = std::clamp<int64_t>(static_cast<int64_t>(position), 0, s.frames - 1);
    int64_t wanted = std::min(s.ahead, oneShot ? s.ahead : STREAM_PIECE_FRAMES);
    if (!loop) wanted = std::min(wanted, s.frames - s.start);
    s.count = s.Decode(s.start, wanted, loop);
    return stream;
}

std::shared_ptr<AudioMixer::Stream> AudioMixer::SoundingWhole(const AudioClipPtr& clip) {
    {
        std::lock_guard lock(mutex_);
        std::erase_if(sounding_, [](const Sounding& s) { return s.stream.expired(); });
        for (const Sounding& s : sounding_) {
            if (s.clip.lock() == clip) return s.stream.lock();
        }
    }
    std::shared_ptr<Stream> stream = OpenStream(*clip, true, 0, false);
    if (stream) {
        std::lock_guard lock(mutex_);
        sounding_.push_back(Sounding{clip, stream});
    }
    return stream;
}

void AudioMixer::Service() {
    {
        std::lock_guard lock(mutex_);
        if (!mixing_) return;
        for (auto& v : voices_) {
            if (v.id == 0) continue;
            // Decoders of what no longer plays are let go (after the lock), those of what starts made.
            for (auto& shot : v.oneShots) {
                if (!shot.active && shot.stream) retired_.push_back(std::move(shot.stream));
            }
            if (v.stream && !v.playing) retired_.push_back(std::move(v.stream));
            if (!v.stream && v.playing && v.clip && v.clip->IsStreamed() && v.clip->HeldFrames() == 0) {
                opening_.push_back(Opening{v.id, v.clip, v.position, v.loop, nullptr});
            }
        }
    }
    retired_.clear();
    if (!opening_.empty()) {
        for (Opening& o : opening_) {
            o.stream = OpenStream(*o.clip, false, o.position, o.loop);
            if (!o.stream) o.clip->PrepareWhole();  // cannot stream after all: decoded whole, here on the main thread
        }
        std::lock_guard lock(mutex_);
        for (Opening& o : opening_) {
            for (auto& v : voices_) {
                if (v.id == o.voice && v.clip == o.clip && v.playing && !v.stream) v.stream = std::move(o.stream);
            }
        }
    }
    opening_.clear();  // what was not taken (the voice changed meanwhile) is let go here
    {
        std::lock_guard lock(mutex_);
        // What was played is let go; a position the ring does not hold starts it again there.
        const auto plan = [this](const std::shared_ptr<Stream>& stream, double position, bool loop) {
            Stream& s = *stream;
            if (s.whole) return;  // shared and complete
            const int64_t pos = std::clamp<int64_t>(static_cast<int64_t>(position), 0, s.frames - 1);
            int64_t d = pos - s.start;
            if (d < 0) d += s.frames;
            if (d < s.count) {
                s.head = (s.head + d) % s.ringFrames;
                s.count -= d;
            } else {
                s.head = 0;
                s.count = 0;
            }
            s.start = pos;
            if (!loop && s.start + s.count >= s.frames) return;  // decoded to its end
            const int64_t room = s.ahead - s.count;
            // Topped up in pieces of at least MIN_PIECE_FRAMES (each opens the file again).
            if (room < MIN_PIECE_FRAMES && s.count > 0) return;
            int64_t wanted = std::min(room, STREAM_PIECE_FRAMES);
            if (!loop) wanted = std::min(wanted, s.frames - s.start - s.count);
            pieces_.push_back(Piece{stream, (s.start + s.count) % s.frames, wanted, loop});
        };
        for (auto& v : voices_) {
            if (v.id == 0) continue;
            if (v.stream && v.playing) plan(v.stream, v.position, v.loop);
            for (auto& shot : v.oneShots) {
                if (shot.active && shot.stream) plan(shot.stream, shot.position, false);
            }
        }
    }
    for (Piece& piece : pieces_) {
        Stream& s = *piece.stream;
        // Into the free slots, outside the mutex: the audio thread reads only the counted ones.
        const int64_t got = s.Decode(piece.from, piece.wanted, piece.loop);
        if (got == 0) continue;
        std::lock_guard lock(mutex_);
        // Counted in only when the ring still ends where this piece begins.
        if ((s.start + s.count) % s.frames != piece.from || s.count + got > s.ringFrames) continue;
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
