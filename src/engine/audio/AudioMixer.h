#pragma once
// The game's one software mixer. Voices are the playback channels that audio sources sit on: each plays
// its own clip (with volume, pitch, loop, mute, pause and a play position) and any number of one-shots
// layered on top, which follow the voice's volume, pitch, mute and pause and are cut by Stop().
//
// Threads: the main thread creates and controls voices; the audio device's thread calls Mix(). Both
// take one mutex, held for one control call or one buffer; Mix() neither decodes, allocates nor frees
// (finished one-shots keep their clip and stream until the main thread next touches the voice or
// calls Service()).
// Without a device the engine calls Advance(seconds) once per frame instead: play positions move exactly
// as mixing would move them, so IsPlaying() and GetTime() read the same with or without a device.
//
// Output: stereo interleaved floats at 44100 Hz, clamped to [-1, 1]. Mono clips play on both sides.
// Unknown voice ids are ignored by setters and read as defaults by getters (with a warning).
//
// A streamed clip (AudioClip::StreamFile) is read from its file and decoded a piece at a time by
// Service(), which the engine calls on the main thread once a frame: a voice playing one as its own
// clip keeps about a second of sound decoded ahead of the play position in a ring of its own (opened
// by the first Service() after Play(), let go by the first one after it stopped), decoding outside the
// mutex and taking it only to count the new piece in. A position the ring does not hold (a jump, or a
// device that ran ahead) plays as silence until the next Service() decodes from there.
// A one-shot of a streamed clip gets a ring of its own as well, made (with its first piece decoded) by
// PlayOneShot() on the calling thread and let go by Service() once it ended: one of up to
// WHOLE_ONE_SHOT_FRAMES is decoded whole into it (shared by the one-shots of that clip that sound at
// the same time), a longer one keeps ONE_SHOT_AHEAD_FRAMES decoded ahead (each play its own, at most
// MAX_STREAMED_ONE_SHOTS at once; a further one cuts the oldest). So a sound is held decoded only
// while it sounds. A stream's decoder (about 190 KB) is open only while Service() decodes a piece.
// Without a device (Mix() never ran) a one-shot decodes nothing and only moves on.
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "engine/audio/AudioClip.h"

namespace engine {

class AudioMixer {
public:
    static constexpr int SAMPLE_RATE = AudioClip::SAMPLE_RATE;
    static constexpr int CHANNELS = 2;
    // One-shots sounding at once on one voice; a further one replaces the oldest.
    static constexpr int MAX_ONE_SHOTS_PER_VOICE = 32;
    static constexpr float MIN_PITCH = 0.01f;
    static constexpr float MAX_PITCH = 16.f;

    // The process-wide mixer that the audio device and the audio-source components share.
    static AudioMixer& Get();

    AudioMixer();
    ~AudioMixer();
    AudioMixer(const AudioMixer&) = delete;
    AudioMixer& operator=(const AudioMixer&) = delete;

    // Voices. Ids are positive and never reused, so a stale id cannot reach a newer voice.
    int CreateVoice();
    void DestroyVoice(int voice);
    bool IsVoice(int voice) const;
    int VoiceCount() const;

    // Changing the clip stops the voice's own playback (one-shots keep sounding) and rewinds it.
    void SetClip(int voice, AudioClipPtr clip);
    AudioClipPtr GetClip(int voice) const;
    void SetVolume(int voice, float volume);  // clamped to [0, 1]
    float GetVolume(int voice) const;
    // Playback speed (2 = an octave up, twice as fast); must be > 0, clamped to [MIN_PITCH, MAX_PITCH].
    void SetPitch(int voice, float pitch);
    float GetPitch(int voice) const;
    void SetLoop(int voice, bool loop);
    bool GetLoop(int voice) const;
    // Muted voices are silent but keep moving.
    void SetMute(int voice, bool mute);
    bool GetMute(int voice) const;
    // Position of the voice's own clip in seconds of the clip (not scaled by pitch), clamped to its length.
    void SetTime(int voice, float seconds);
    float GetTime(int voice) const;

    // Starts the clip: from the current position when stopped (0 unless SetTime moved it), from the start
    // when already playing. Without a clip it does nothing.
    void Play(int voice);
    // Stops the clip and rewinds it, and cuts every one-shot of the voice.
    void Stop(int voice);
    // A paused (disabled) voice holds its clip and one-shots where they are and is silent.
    void Pause(int voice, bool paused);
    bool IsPaused(int voice) const;
    // The voice's own clip is playing (started, not finished, not paused). One-shots do not count.
    bool IsPlaying(int voice) const;
    // The own clip or some one-shot is sounding (not paused).
    bool IsAnySoundPlaying(int voice) const;
    // Plays clip once on top of whatever the voice plays; volumeScale >= 0 multiplies the voice's volume.
    void PlayOneShot(int voice, AudioClipPtr clip, float volumeScale = 1.f);
    int OneShotCount(int voice) const;

    void SetMasterVolume(float volume);  // clamped to [0, 1]
    float GetMasterVolume() const;

    // Audio thread: writes frames stereo frames to out (2 * frames floats) and moves every voice on.
    void Mix(float* out, int frames);
    // Main thread, once a frame: decodes streamed clips ahead of their play positions. Does nothing
    // until Mix() has run (without a device nothing is heard, so nothing is decoded).
    void Service();
    // Frames of streamed sound that Mix() wanted and found not yet decoded, since the mixer began.
    int64_t StreamUnderruns() const;
    // Bytes of decoded sound the mixer holds in the rings of its streams (voices' and one-shots').
    int64_t StreamBytes() const;

    // Frames each streamed voice keeps decoded ahead (its ring holds no more), and the most one
    // Service() decodes for one voice.
    static constexpr int64_t STREAM_AHEAD_FRAMES = SAMPLE_RATE;
    static constexpr int64_t STREAM_RING_FRAMES = STREAM_AHEAD_FRAMES;
    static constexpr int64_t STREAM_PIECE_FRAMES = SAMPLE_RATE / 2;
    // One-shots of streamed clips: up to this length decoded whole when played (about a millisecond
    // of the calling thread) and shared; longer ones streamed with this much decoded ahead (their ring
    // holds no more), at most so many at once.
    static constexpr int64_t WHOLE_ONE_SHOT_FRAMES = SAMPLE_RATE;
    static constexpr int64_t ONE_SHOT_AHEAD_FRAMES = SAMPLE_RATE * 3 / 5;
    static constexpr int MAX_STREAMED_ONE_SHOTS = 8;
    // The least Service() tops a stream up by (the decoder is opened for each piece).
    static constexpr int64_t MIN_PIECE_FRAMES = SAMPLE_RATE / 5;

    // Main thread, no device: moves every voice on by seconds of output time without producing sound.
    // Fractions of a frame carry over to the next call.
    void Advance(double seconds);

private:
    struct Stream;
    struct OneShot {
        AudioClipPtr clip;
        std::shared_ptr<Stream> stream;  // the decoding of a streamed clip (null without a device)
        double position = 0;  // in clip frames
        float volumeScale = 1;
        bool active = false;
        uint64_t order = 0;   // start order, to replace the oldest when full
    };
    struct Voice {
        int id = 0;           // 0: free slot
        AudioClipPtr clip;
        std::shared_ptr<Stream> stream;  // the decoding of a streamed clip
        double position = 0;  // in clip frames
        float volume = 1;
        float pitch = 1;
        bool loop = false;
        bool mute = false;
        bool paused = false;
        bool playing = false;
        std::vector<OneShot> oneShots;  // capacity reserved up front: Mix never grows it
    };

    Voice* Find(int voice, const char* operation);
    const Voice* Find(int voice, const char* operation) const;
    // Drops finished one-shots (and their clip references) on the main thread.
    static void Reap(Voice& v);
    void Run(float* out, int64_t frames);
    // Main thread: a decoder and ring for the clip (a one-shot's, or a voice's from position on) with its
    // first piece decoded; null (logged) when its file cannot be read as the clip's stream.
    static std::shared_ptr<Stream> OpenStream(const AudioClip& clip, bool oneShot, double position, bool loop);
    // Main thread: the whole decoded sound of a short streamed clip, shared with the one-shots of it
    // that still sound, else decoded now.
    std::shared_ptr<Stream> SoundingWhole(const AudioClipPtr& clip);

    mutable std::mutex mutex_;
    std::vector<Voice> voices_;
    int nextId_ = 1;
    uint64_t nextOrder_ = 1;
    float master_ = 1;
    double advanceCarry_ = 0;  // fraction of a frame left over by Advance
    bool mixing_ = false;      // Mix() has run: streamed clips are heard
    int64_t underruns_ = 0;
    struct Piece {
        std::shared_ptr<Stream> stream;
        int64_t from = 0;     // clip frame the piece begins at
        int64_t wanted = 0;   // frames to decode
        bool loop = false;
    };
    struct Opening {
        int voice = 0;
        AudioClipPtr clip;
        double position = 0;
        bool loop = false;
        std::shared_ptr<Stream> stream;
    };
    // Service's work lists, kept to avoid allocating each frame: pieces to decode, streams to let go
    // outside the mutex, voices that need a stream.
    std::vector<Piece> pieces_;
    std::vector<std::shared_ptr<Stream>> retired_;
    std::vector<Opening> opening_;
    struct Sounding {
        std::weak_ptr<const AudioClip> clip;
        std::weak_ptr<Stream> stream;
    };
    std::vector<Sounding> sounding_;  // the whole decoded sounds that one-shots play
};

}  // namespace engine
