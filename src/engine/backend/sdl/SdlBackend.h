#pragma once
// The desktop backend: an SDL2 window (portrait, 540 x 960 by default, resizable, high-DPI aware) over
// the logical 1080 x 1920 canvas, letterboxed with dark bars. Draws DrawLists with an accelerated
// renderer with vsync, or the software renderer where there is none (SDL's dummy video driver); text
// measured and drawn with the real TrueType fonts (our own reader and scan converter); mouse and touch as the pointer; keys; window and app
// events as the application's notifications; sound through an SDL audio device with a silent fallback.
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/audio/AudioClip.h"
#include "engine/backend/sdl/Letterbox.h"

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Surface;

namespace engine {

namespace sdl {
class Painter;
class TextLayouter;
class EventTranslator;
class AudioDevice;
class FontLibrary;
// A surface as PNG bytes in memory; false (SDL_GetError) when it cannot be encoded.
bool EncodePng(SDL_Surface* surface, std::vector<unsigned char>& out);

}  // namespace sdl

// The largest window side asked of SDL; renderers that support less are clamped further once created.
inline constexpr int kMaxWindowSide = 4096;
// Shrinks w x h (same aspect, each side at least 1) so that neither side exceeds maxSide; logs a warning
// when it had to.
void ClampWindowSize(int& w, int& h, int maxSide);

struct SdlBackendOptions {
    int windowWidth = 540;
    int windowHeight = 960;
    std::string title = "Kelvast";
    bool vsync = true;
    bool software = false;  // skip the accelerated renderer (benchmarks, golden images)
    bool audio = true;      // open the sound device
    bool hidden = false;    // do not show the window (tests)
    // The bytes pictures may hold beyond what a frame draws and the window shows (nullopt: the
    // painter's own budget, which follows the window's size; 0: hold only those).
    std::optional<size_t> pictureCacheBytes;
};

class SdlBackend;
// The window of a tool that takes screenshots: hidden, silent, at the given size (0: the default). Null,
// after telling on standard error that `program` needs a display (or SDL_VIDEODRIVER=dummy), when
// none can be had.
std::unique_ptr<SdlBackend> CreateToolWindow(const char* program, int width = 0, int height = 0);

class SdlBackend final : public Backend {
public:
    // Null, with the reason in error, when there is no display (SDL's video cannot start or no window
    // can be made) or no renderer.
    static std::unique_ptr<SdlBackend> Create(const SdlBackendOptions& options = {}, std::string* error = nullptr);
    ~SdlBackend() override;
    SdlBackend(const SdlBackend&) = delete;
    SdlBackend& operator=(const SdlBackend&) = delete;

    void PumpEvents() override;
    void Render(const DrawList& list) override;
    void RenderShared(std::shared_ptr<const DrawList> list) override;
    // The last rendered frame drawn again at the canvas's own size (1080 x 1920), written as a PNG.
    bool SaveScreenshot(const std::string& path) override;
    bool HasAudioDevice() const override;
    bool IsHeadless() const override { return false; }

    // The letterbox in window coordinates (input) and in drawable pixels (drawing); they differ on
    // high-DPI screens.
    sdl::Letterbox windowLetterbox() const;
    sdl::Letterbox drawableLetterbox() const;
    const std::string& rendererName() const { return rendererName_; }
    bool vsync() const { return vsync_; }
    const std::string& audioDriver() const;
    // A sound file's bytes (OGG Vorbis, WAV) decoded into a stereo clip; null (logged) without an open
    // sound device or for an unreadable file.
    AudioClipPtr DecodeSound(std::span<const unsigned char> bytes, const std::string& name) const;

    struct CacheStats {
        size_t textTextures = 0, textBytes = 0;
        size_t spriteTextures = 0, spriteBytes = 0;
        size_t pictureBytes = 0, stretchedBytes = 0;  // spriteBytes is both
        size_t spriteLoads = 0;  // pictures read or rasterised so far
        size_t spriteBudget = 0;  // the bytes pictures and copies may hold beyond what a frame draws and shows
        size_t layouts = 0;
        size_t keptItems = 0;    // items of the last frame that the window kept from the frame before
        size_t damageRects = 0;  // rectangles the last frame drew again (0: all of it, or nothing changed)
        size_t damagePixels = 0;
        // The largest total of the texture caches after a frame, and its parts then.
        size_t peakBytes = 0, peakPictureBytes = 0, peakStretchedBytes = 0, peakTextBytes = 0;
    };
    CacheStats cacheStats() const;

    SDL_Window* window() const { return window_; }
    SDL_Renderer* renderer() const { return renderer_; }
    sdl::Painter* painter() const { return painter_.get(); }

private:
    SdlBackend();
    void UpdateDeviceInfo(bool full);

    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    bool videoInit_ = false;
    std::string rendererName_;
    bool vsync_ = false;
    std::shared_ptr<sdl::FontLibrary> fonts_;
    std::shared_ptr<sdl::TextLayouter> text_;
    std::shared_ptr<TextMeasurer> measurer_;
    std::unique_ptr<sdl::Painter> painter_;
    std::unique_ptr<sdl::EventTranslator> events_;
    std::unique_ptr<sdl::AudioDevice> audio_;
    std::shared_ptr<const DrawList> last_ = std::make_shared<const DrawList>();
    bool textInput_ = false;
};

}  // namespace engine
