#pragma once
// The sound device, opened through SDL at 44.1 kHz stereo; the engine's software mixer fills its
// buffers from the device's callback. Opening never fails the game: without a usable driver it retries with
// SDL's dummy driver, and without that it stays closed and the game runs silent.
#include <span>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"

namespace engine::sdl {

class AudioDevice {
public:
    AudioDevice() = default;
    ~AudioDevice() { Close(); }
    AudioDevice(const AudioDevice&) = delete;
    AudioDevice& operator=(const AudioDevice&) = delete;

    // Opens the device (logs one line saying which); false when running silent.
    bool Open();
    void Close();
    // At the end of the program the device need not be shut: closing it waits for the audio thread's
    // next wake-up. When set, Close() only unhooks the mixer (which waits at most for one buffer being
    // filled) and leaves the device to the end of the process. The game sets it; tests do not.
    static void SetLeaveOpenOnClose(bool leave);

    bool isOpen() const { return open_; }
    const std::string& driver() const { return driver_; }
    bool isFloat() const { return float_; }

    // Decodes a sound file's bytes (OGG Vorbis or 16-bit PCM WAV) into a stereo clip; needs the device
    // open. Null (logged) when it cannot.
    AudioClipPtr Decode(std::span<const unsigned char> bytes, const std::string& name) const;

private:
    static void Feed(void* self, unsigned char* stream, int bytes);
    bool TryOpen(std::string* error);

    bool open_ = false;
    bool subsystem_ = false;
    bool float_ = true;
    unsigned device_ = 0;  // SDL_AudioDeviceID
    int rate_ = 0, channels_ = 0;
    unsigned short format_ = 0;
    std::string driver_;
    std::vector<float> scratch_;  // for 16-bit devices: the mixer writes floats
};

}  // namespace engine::sdl
