// Cost of the software mixer on the audio thread: one 512-frame buffer (11.6 ms of sound) with a given
// number of voices, each playing a looping clip at an odd pitch (every other one stereo). Also the cost
// of a silent Advance for one frame of the game.
#include <benchmark/benchmark.h>

#include <vector>

#include "engine/audio/AudioMixer.h"
#include "engine/audio/Synth.h"

using namespace engine;

namespace {

AudioClipPtr Noise(int frames, uint32_t seed, int channels = 1) {
    synth::Noise n(seed);
    std::vector<float> s(static_cast<size_t>(frames * channels));
    for (auto& v : s) v = 0.1f * n.White();
    return AudioClip::FromSamples("noise", std::move(s), channels);
}

void Setup(AudioMixer& mixer, int voices) {
    auto mono = Noise(44100, 1);
    auto stereo = Noise(44100, 2, 2);
    for (int i = 0; i < voices; ++i) {
        int v = mixer.CreateVoice();
        mixer.SetClip(v, i % 2 ? stereo : mono);
        mixer.SetLoop(v, true);
        mixer.SetPitch(v, 0.8f + 0.05f * static_cast<float>(i % 9));
        mixer.Play(v);
    }
}

void BM_Mix512(benchmark::State& state) {
    AudioMixer mixer;
    Setup(mixer, static_cast<int>(state.range(0)));
    std::vector<float> out(512 * 2);
    for (auto _ : state) {
        mixer.Mix(out.data(), 512);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * 512);
}
BENCHMARK(BM_Mix512)->Arg(1)->Arg(8)->Arg(32);

void BM_AdvanceFrame(benchmark::State& state) {
    AudioMixer mixer;
    Setup(mixer, static_cast<int>(state.range(0)));
    for (auto _ : state) mixer.Advance(1.0 / 60);
}
BENCHMARK(BM_AdvanceFrame)->Arg(32);

}  // namespace

// The latency of a sound's first play on the main thread, as the game loads its sounds: the clip is made
// from its file (Orvanta::AudioClips: streams from STREAMED_FROM_BYTES), then played as a one-shot (a
// stream of up to a second decoded whole for the while it sounds, a longer one its first 0.6 s) or
// set on a source of its own (a stream reads its header; Service() decodes it while it plays).
// Argument 0: a short tap, 1: an explosion, 2: the long atomic explosion. held_KiB: what the clip keeps
// decoded for the run.
#include "audio/AudioClips.h"

namespace {

const char* const kFirstPlayClips[] = {"Sounds/tapClip", "Sounds/explosionClip0", "Sounds/atomicExplosioClip"};

void FirstPlay(benchmark::State& state, bool oneShot) {
    const std::string path = kFirstPlayClips[state.range(0)];
    AudioMixer mixer;
    const int voice = mixer.CreateVoice();
    std::vector<float> out(2);
    mixer.Mix(out.data(), 1);  // a device is running: one-shots are heard
    int64_t heldBytes = 0;
    for (auto _ : state) {
        state.PauseTiming();
        Orvanta::AudioClips::ClearCache();
        mixer.SetClip(voice, nullptr);
        state.ResumeTiming();
        AudioClipPtr clip = Orvanta::AudioClips::Load(path);
        if (!clip) {
            state.SkipWithError("no such sound");
            break;
        }
        if (oneShot) mixer.PlayOneShot(voice, clip, 1.f);
        else mixer.SetClip(voice, clip);
        heldBytes = static_cast<int64_t>(clip->HeldBytes());
        state.PauseTiming();
        mixer.Stop(voice);
        state.ResumeTiming();
    }
    state.counters["held_KiB"] = static_cast<double>(heldBytes) / 1024.0;
}

void BM_FirstPlayOneShot(benchmark::State& state) { FirstPlay(state, true); }
void BM_FirstPlayOnOwnSource(benchmark::State& state) { FirstPlay(state, false); }

}  // namespace

BENCHMARK(BM_FirstPlayOneShot)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FirstPlayOnOwnSource)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

// The main thread's cost of streamed one-shots, per frame of the game (1/60 s): Service() tops up the
// rings of a number of long one-shots (the atomic explosion, restarted when it ends; each piece opens
// its file again), then the device takes one frame's worth of sound. stream_KiB: the rings' bytes.
namespace {

void BM_ServiceStreamedOneShots(benchmark::State& state) {
    AudioClipPtr clip = Orvanta::AudioClips::Load("Sounds/atomicExplosioClip");
    if (!clip) {
        state.SkipWithError("no such sound");
        return;
    }
    AudioMixer mixer;
    const int voice = mixer.CreateVoice();
    std::vector<float> out(735 * 2);
    mixer.Mix(out.data(), 1);
    const int shots = static_cast<int>(state.range(0));
    // Started a second apart, so that their pieces fall on different frames as in a match.
    for (int i = 0; i < shots; ++i) {
        mixer.PlayOneShot(voice, clip, 0.5f);
        for (int f = 0; f < 60 / shots; ++f) {
            mixer.Service();
            mixer.Mix(out.data(), 735);
        }
    }
    int64_t bytes = 0;
    for (auto _ : state) {
        mixer.Service();
        mixer.Mix(out.data(), 735);
        state.PauseTiming();
        if (mixer.OneShotCount(voice) < shots) mixer.PlayOneShot(voice, clip, 0.5f);
        bytes = mixer.StreamBytes();
        state.ResumeTiming();
    }
    state.counters["stream_KiB"] = static_cast<double>(bytes) / 1024.0;
}

}  // namespace

BENCHMARK(BM_ServiceStreamedOneShots)->Arg(1)->Arg(4)->Arg(8)->Unit(benchmark::kMicrosecond);
