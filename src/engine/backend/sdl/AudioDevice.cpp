#include "engine/backend/sdl/AudioDevice.h"

#include <SDL.h>

#include <algorithm>
#include <atomic>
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
// The device the callback feeds the mixer for. A device left open at the end of the program keeps
// calling back after its AudioDevice is gone: the callback then looks at this, never at the object.
std::atomic<AudioDevice*> feeding{nullptr};
}  // namespace

void AudioDevice::SetLeaveOpenOnClose(bool leave) { leaveOpenOnClose = leave; }

bool AudioDevice::TryOpen(std::string* error) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        *error = SDL_GetError();
        return false;
    }
    subsystem_ = true;
    // No changes allowed: the mixer produces exactly 44.1 kHz stereo and SDL converts for the hardware.
    SDL_AudioSpec want{}, have{};
    want.freq = kRate;
    want.format = AUDIO_F32SYS;
    want.channels = kChannels;
    want.samples = kChunkFrames;
    want.callback = &AudioDevice::Feed;
    want.userdata = this;
    device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (device_ == 0) {
        *error = SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        subsystem_ = false;
        return false;
    }
    rate_ = have.freq;
    format_ = have.format;
    channels_ = have.channels;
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
    const int rate = rate_, channels = channels_;
    const Uint16 format = format_;
    const char* name = SDL_GetCurrentAudioDriver();
    driver_ = name ? name : "unknown";
    if (rate != kRate || channels != kChannels || (format != AUDIO_F32SYS && format != AUDIO_S16SYS)) {
        Log::Info("[SdlBackend] audio device " + driver_ + " has an unusable format; running silent");
        Close();
        return false;
    }
    float_ = format == AUDIO_F32SYS;
    scratch_.assign(static_cast<size_t>(kChunkFrames) * kChannels, 0.f);
    SDL_LockAudioDevice(device_);
    feeding = this;
    SDL_UnlockAudioDevice(device_);
    SDL_PauseAudioDevice(device_, 0);
    open_ = true;
    std::string line = "[SdlBackend] audio device: " + driver_ + " driver, 44100 Hz stereo " + (float_ ? "float" : "16-bit");
    if (!firstError.empty()) line += " (the first choice failed: " + firstError + ")";
    Log::Info(line);
    return true;
}

void AudioDevice::Close() {
    if (device_ != 0) {
        // Waits for a buffer being filled; from here on the device only hears silence.
        SDL_LockAudioDevice(device_);
        if (feeding == this) feeding = nullptr;
        SDL_UnlockAudioDevice(device_);
    }
    open_ = false;
    if (leaveOpenOnClose) {
        subsystem_ = false;
        return;
    }
    if (subsystem_) {
        if (device_ != 0) SDL_CloseAudioDevice(device_);
        device_ = 0;
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        subsystem_ = false;
    }
}

// The device's thread: fills the buffer from the software mixer, in the device's sample format.
void AudioDevice::Feed(void* self, unsigned char* stream, int bytes) {
    auto* dev = static_cast<AudioDevice*>(self);
    if (feeding.load() != dev) {
        std::memset(stream, 0, static_cast<size_t>(bytes));
        return;
    }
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
    // The game's own decoders (they log what they cannot read), in the device's layout: stereo.
    AudioClipPtr clip = bytes.size() >= 4 && std::memcmp(bytes.data(), "OggS", 4) == 0 ? AudioClip::LoadOgg(bytes, name)
                                                                                     : AudioClip::LoadWav(bytes, name);
    if (!clip || clip->Channels() == kChannels) return clip;
    const std::vector<float>& mono = clip->Samples();
    std::vector<float> samples(mono.size() * kChannels);
    for (size_t i = 0; i < mono.size(); ++i) samples[2 * i] = samples[2 * i + 1] = mono[i];
    return AudioClip::FromSamples(name, std::move(samples), kChannels, kRate);
}

}  // namespace engine::sdl
