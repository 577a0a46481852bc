#include "engine/backend/sdl/AudioDevice.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/Log.h"

#include "engine/audio/AudioMixer.h"

namespace engine::sdl {

namespace {
constexpr int kRate = 44100;
constexpr int kChannels = 2;
constexpr int kChunkFrames = 1024;

static_assert(AudioMixer::SAMPLE_RATE == kRate && AudioMixer::CHANNELS == kChannels);

void MixFloat(float* out, int frames) { AudioMixer::Get().Mix(out, frames); }
bool leaveOpenOnClose = false;
}  // namespace

void AudioDevice::SetLeaveOpenOnClose(bool leave) { leaveOpenOnClose = leave; }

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
    if (!firstError.empty()) line += " (the first choice failed: " + firstError + ")";
    Log::Info(line);
    return true;
}

void AudioDevice::Close() {
    if (open_) Mix_HookMusic(nullptr, nullptr);  // from here on the device never calls Feed
    open_ = false;
    if (leaveOpenOnClose) {
        subsystem_ = false;
        return;
    }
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

AudioClipPtr AudioDevice::Decode(std::span<const unsigned char> bytes, const std::string& name) const {
    if (!open_ || bytes.empty()) return nullptr;
    SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    // Closed here: SDL_mixer leaves the stream open when it rejects a file early.
    Mix_Chunk* chunk = Mix_LoadWAV_RW(rw, 0);
    SDL_RWclose(rw);
    if (!chunk) {
        Log::Error("[SdlBackend] cannot decode the sound '" + name + "': " + Mix_GetError());
        return nullptr;
    }
    // SDL_mixer decodes into the device's format: 44.1 kHz stereo, float or 16-bit.
    std::vector<float> samples;
    if (float_) {
        const auto* f = reinterpret_cast<const float*>(chunk->abuf);
        samples.assign(f, f + chunk->alen / sizeof(float));
    } else {
        const auto* s = reinterpret_cast<const int16_t*>(chunk->abuf);
        samples.resize(chunk->alen / sizeof(int16_t));
        for (size_t i = 0; i < samples.size(); ++i) samples[i] = static_cast<float>(s[i]) / 32768.f;
    }
    Mix_FreeChunk(chunk);
    samples.resize(samples.size() / kChannels * kChannels);
    return AudioClip::FromSamples(name, std::move(samples), kChannels, kRate);
}

}  // namespace engine::sdl
