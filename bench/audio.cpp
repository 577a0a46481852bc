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
