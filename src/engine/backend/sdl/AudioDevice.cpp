#include "engine/backend/sdl/AudioDevice.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/Log.h"

#if __has_include("engine/audio/AudioMixer.h")
#include "engine/audio/AudioMixer.h"
#define KELVAST_HAVE_MIXER 1
#else
#define KELVAST_HAVE_MIXER 0
#endif

namespace engine::sdl {

namespace {
constexpr int kRate = 44100;
constexpr int kChannels = 2;
constexpr int kChunkFrames = 1024;

void MixFloat(float* out, int frames) {
#if KELVAST_HAVE_MIXER
    AudioMixer::Get().Mix(out, frames);
#else
    std::fill(out, out + static_cast<ptrdiff_t>(frames) * kChannels, 0.f);
#endif
}
}  // namespace

bool AudioDevice::TryOpen(std::string* error) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        *error = SDL_GetError();
        return false;
    }
    subsystem_ = true;
    // No changes allowed: the mixer produces exactly 44.1 kHz stereo and SDL converts for the hardware.
    if (Mix_OpenAudioDevice(kRate, AUDIO_F32SYS, kChannels, kChunkFrames, nullptr, 0) != 0) {
        *error = Mix_GetError();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        subsystem_ = false;
        return false;
    }
    return true;
}

bool AudioDevice::Open() {
    if (open_) return true;
    std::string firstError, secondError;
    const char* wanted = SDL_GetHint(SDL_HINT_AUDIODRIVER);
    bool opened = TryOpen(&firstError);
    if (!opened && !(wanted && SDL_strcasecmp(wanted, "dummy") == 0)) {
        // No sound card (or no server): the dummy driver still runs the mixer in real time.
        SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_OVERRIDE);
        opened = TryOpen(&secondError);
        SDL_ResetHint(SDL_HINT_AUDIODRIVER);
    }
    if (!opened) {
        Log::Info("[SdlBackend] no audio device (" + firstError + "); running silent");
        return false;
    }
    int rate = 0, channels = 0;
    Uint16 format = 0;
    Mix_QuerySpec(&rate, &format, &channels);
    const char* name = SDL_GetCurrentAudioDriver();
    driver_ = name ? name : "unknown";
    if (rate != kRate || channels != kChannels || (format != AUDIO_F32SYS && format != AUDIO_S16SYS)) {
        Log::Info("[SdlBackend] audio device " + driver_ + " has an unusable format; running silent");
        Close();
        return false;
    }
    float_ = format == AUDIO_F32SYS;
    scratch_.assign(static_cast<size_t>(kChunkFrames) * kChannels, 0.f);
    Mix_HookMusic(&AudioDevice::Feed, this);
    open_ = true;
    std::string line = "[SdlBackend] audio device: " + driver_ + " driver, 44100 Hz stereo " + (float_ ? "float" : "16-bit");
    if (!firstError.empty()) line += " (the default driver failed: " + firstError + ")";
    Log::Info(line);
    return true;
}

void AudioDevice::Close() {
    if (open_) Mix_HookMusic(nullptr, nullptr);
    open_ = false;
    if (subsystem_) {
        Mix_CloseAudio();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        subsystem_ = false;
    }
}

// The device's thread: fills the buffer from the software mixer, in the device's sample format.
void AudioDevice::Feed(void* self, unsigned char* stream, int bytes) {
    auto* dev = static_cast<AudioDevice*>(self);
    if (dev->float_) {
        MixFloat(reinterpret_cast<float*>(stream), bytes / static_cast<int>(sizeof(float) * kChannels));
        return;
    }
    auto* out = reinterpret_cast<int16_t*>(stream);
    int frames = bytes / static_cast<int>(sizeof(int16_t) * kChannels);
    const int block = static_cast<int>(dev->scratch_.size()) / kChannels;
    while (frames > 0) {
        int n = std::min(frames, block);
        MixFloat(dev->scratch_.data(), n);
        for (int i = 0; i < n * kChannels; ++i)
            out[i] = static_cast<int16_t>(std::lround(std::clamp(dev->scratch_[static_cast<size_t>(i)], -1.f, 1.f) * 32767.f));
        out += n * kChannels;
        frames -= n;
    }
}

}  // namespace engine::sdl
