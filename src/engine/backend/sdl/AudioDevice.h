#pragma once
// The sound device, opened through SDL_mixer at 44.1 kHz stereo; the engine's software mixer is fed
// from SDL_mixer's music hook. Opening never fails the game: without a usable driver it retries with
// SDL's dummy driver, and without that it stays closed and the game runs silent.
#include <string>
#include <vector>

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

    bool isOpen() const { return open_; }
    const std::string& driver() const { return driver_; }
    bool isFloat() const { return float_; }

private:
    static void Feed(void* self, unsigned char* stream, int bytes);
    bool TryOpen(std::string* error);

    bool open_ = false;
    bool subsystem_ = false;
    bool float_ = true;
    std::string driver_;
    std::vector<float> scratch_;  // for 16-bit devices: the mixer writes floats
};

}  // namespace engine::sdl
