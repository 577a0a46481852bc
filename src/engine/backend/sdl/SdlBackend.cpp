/*
 * Opens the window and its SDL renderer, then builds on them the painter, the event translator,
 * the audio device and the text measurer that the rest of the engine uses. While the program runs,
 * pumping events feeds input through the window's letterbox, and rendering draws a list through
 * the drawable's letterbox and presents it. The last list is kept, so a screenshot can draw it
 * again into a texture of the canvas's size. Helpers for shrinking a window size, encoding a
 * surface as PNG and opening a hidden window for tools complete it.
 */
#include "engine/backend/sdl/SdlBackend.h"

#include <cstdio>

#include <SDL.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>
#include <cmath>

#include "engine/Application.h"
#include "engine/FileWrite.h"
#include "engine/Format.h"
#include "engine/Log.h"
#include "engine/backend/sdl/AudioDevice.h"
#include "engine/backend/sdl/Device.h"
#include "engine/backend/sdl/Events.h"
#include "engine/backend/sdl/Fonts.h"
#include "engine/backend/sdl/Painter.h"
#include "engine/backend/sdl/TextLayout.h"
#include "engine/backend/sdl/Textures.h"
#include "engine/raster/Png.h"

namespace engine {

using sdl::Letterbox;

SdlBackend::SdlBackend() = default;

// Returns null on failure, with the reason in error when the caller passed one. The steps build on
// each other: video, window, renderer, fonts, painter, audio. Missing fonts or sound do not stop
// the start, but a missing window or renderer does.
std::unique_ptr<SdlBackend> SdlBackend::Create(const SdlBackendOptions& options, std::string* error) {
    auto fail = [&](const std::string& why) -> std::unique_ptr<SdlBackend> {
        if (error) *error = why;
        return nullptr;
    };
    // With this hint Android's Back button arrives as a key event instead of leaving the activity.
    SDL_SetHint(SDL_HINT_ANDROID_TRAP_BACK_BUTTON, "1");
    // Checked first so that a machine without a screen gets one clear answer (and no noise from the
    // window systems SDL would try in turn).
    auto env = [](const char* name) {
        // A variable that is set but empty counts as not set.
        const char* v = SDL_getenv(name);
        return v && *v;
    };
#if defined(__linux__) && !defined(__ANDROID__)
    if (!env("DISPLAY") && !env("WAYLAND_DISPLAY") && !env("SDL_VIDEODRIVER") && !SDL_GetHint(SDL_HINT_VIDEODRIVER))
        return fail("neither DISPLAY nor WAYLAND_DISPLAY is set");
#else
    (void)env;
#endif
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0)
        return fail(std::string("cannot start the video system: ") + SDL_GetError());
    // From here on the destructor undoes a start that fails halfway. videoInit_ is set at once, so
    // each later return through fail also quits the subsystems, while a failed SDL_InitSubSystem
    // above leaves nothing to quit.
    std::unique_ptr<SdlBackend> b(new SdlBackend());
    b->videoInit_ = true;

    // SDL falls back on its offscreen driver when there is no display at all; only someone who asked
    // for a driver by name gets one without a screen.
    const char* driver = SDL_GetCurrentVideoDriver();
    // SDL_GetHint also looks at the environment variable of the hint's name, so a driver asked for
    // either way passes the check below.
    const char* asked = SDL_GetHint(SDL_HINT_VIDEODRIVER);
    bool virtualVideo = driver && (SDL_strcmp(driver, "offscreen") == 0 || SDL_strcmp(driver, "dummy") == 0);
    if (virtualVideo && !(asked && *asked))
        return fail(std::string("no window system answered (SDL chose its ") + driver + " driver)");

    // A window taller than the screen would hide the bottom of the canvas: shrink it, same aspect
    // (leaving room for a title bar).
    int w = std::max(1, options.windowWidth), h = std::max(1, options.windowHeight);
    // No renderer draws a window larger than its largest texture, and SDL itself fails inside its window
    // surface for huge sizes: clamp the size asked for (same aspect) before anything is created.
    ClampWindowSize(w, h, kMaxWindowSide);
    SDL_Rect usable{};
    // The 48 pixels are kept free for the title bar. With 1040 usable pixels, a window of 900 x
    // 1600 gets k = 992 / 1600 = 0.62 and becomes 558 x 992. Usable heights of 200 or less are
    // ignored, so this step leaves at least 153 pixels.
    if (!virtualVideo && SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.h > 200 && h > usable.h - 48) {
        float k = static_cast<float>(usable.h - 48) / static_cast<float>(h);
        w = std::max(1, static_cast<int>(std::lround(static_cast<float>(w) * k)));
        h = usable.h - 48;
    }
    Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI | (options.hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN);
    b->window_ = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h, flags);
    if (!b->window_) return fail(std::string("cannot open a window: ") + SDL_GetError());
    SDL_SetWindowMinimumSize(b->window_, 135, 240);

    if (!options.software) {
        Uint32 rflags = SDL_RENDERER_ACCELERATED | (options.vsync ? SDL_RENDERER_PRESENTVSYNC : 0);
        b->renderer_ = SDL_CreateRenderer(b->window_, -1, rflags);
    }
    // Reached when software drawing was asked for and also when no accelerated renderer could be
    // made.
    if (!b->renderer_) b->renderer_ = SDL_CreateRenderer(b->window_, -1, SDL_RENDERER_SOFTWARE);
    if (!b->renderer_) return fail(std::string("cannot create a renderer: ") + SDL_GetError());
    SDL_RendererInfo info{};
    SDL_GetRendererInfo(b->renderer_, &info);
    b->rendererName_ = info.name ? info.name : "unknown";
    // The smaller of the two texture limits bounds both sides: 8192 x 4096 gives 4096. A limit
    // reported as 0 means none is known, and kMaxWindowSide stands in. The window exists already
    // by now, so it has to be resized too.
    if (int limit = std::min(info.max_texture_width > 0 ? info.max_texture_width : kMaxWindowSide,
                             info.max_texture_height > 0 ? info.max_texture_height : kMaxWindowSide);
        w > limit || h > limit) {
        ClampWindowSize(w, h, limit);
        SDL_SetWindowSize(b->window_, w, h);
    }
    // The software renderer claims vsync but only has a display's refresh rate to sleep by; the engine
    // paces those frames itself.
    b->vsync_ = (info.flags & SDL_RENDERER_SOFTWARE) == 0 && (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0;

    std::string fontError;
    b->fonts_ = sdl::FontLibrary::Create(&fontError);
    // Without fonts text_ stays null and is handed to the painter like that, and no measurer is
    // installed. With them, measuring and drawing share one layouter, so measured sizes belong to
    // the layouts drawn.
    if (b->fonts_) {
        b->text_ = std::make_shared<sdl::TextLayouter>(b->fonts_);
        b->measurer_ = std::make_shared<sdl::FontTextMeasurer>(b->text_);
        TextMeasurer::Install(b->measurer_);
    } else {
        Log::Error("[SdlBackend] no fonts, texts will not show: " + fontError);
    }
    b->painter_ = std::make_unique<sdl::Painter>(b->renderer_, b->text_);
    b->painter_->SetPictureBudget(options.pictureCacheBytes);
    b->events_ = std::make_unique<sdl::EventTranslator>();
    // The device object is made even when audio is off, because audioDriver and DecodeSound use
    // audio_ without a check. Only Open depends on the option.
    b->audio_ = std::make_unique<sdl::AudioDevice>();
    if (options.audio) b->audio_->Open();
    // Needs the window and the renderer, and must come before the log line below, which reads the
    // screen size it stores.
    b->UpdateDeviceInfo(true);
    // A game that asks never to sleep keeps the screen saver off while it runs.
    Application::SetNeverSleepHandler([](bool on) { on ? SDL_DisableScreenSaver() : SDL_EnableScreenSaver(); });

    const DeviceInfo& d = Application::device();
    Log::Info("[SdlBackend] window " + std::to_string(w) + " x " + std::to_string(h) + " (drawable " +
              std::to_string(static_cast<int>(d.screenSize.x)) + " x " + std::to_string(static_cast<int>(d.screenSize.y)) +
              "), " + SDL_GetCurrentVideoDriver() + " video, " + b->rendererName_ + " renderer" +
              (b->vsync_ ? " with vsync" : ", frames paced by the engine"));
    return b;
}

// The order matters: whatever calls SDL or owns its objects goes before what it depends on. Every
// step copes with a member that was never made, since a failed Create ends here too.
SdlBackend::~SdlBackend() {
    // The handler calls SDL's video functions, so it must be gone before the video system is.
    Application::SetNeverSleepHandler(nullptr);
    if (painter_) {
        const CacheStats s = cacheStats();
        // Counted in millions of bytes, not in powers of two: 33554432 bytes are 33.6 MB.
        auto mb = [](size_t bytes) { return Format("{0:F1} MB", static_cast<double>(bytes) / 1e6); };
        Log::Info("[SdlBackend] texture caches at their peak: " + mb(s.peakBytes) + " (pictures " + mb(s.peakPictureBytes) +
                  ", stretched copies " + mb(s.peakStretchedBytes) + ", texts " + mb(s.peakTextBytes) + "); " +
                  std::to_string(s.spriteLoads) + " pictures read or rasterised");
    }
    // Taken out only if it is still the current one; a measurer installed by someone else since
    // then stays.
    if (measurer_ && &TextMeasurer::Current() == measurer_.get()) TextMeasurer::Install(nullptr);
    audio_.reset();
    painter_.reset();  // textures go before their renderer
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (window_) SDL_DestroyWindow(window_);
    if (videoInit_) SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

// In window units, the ones SDL's mouse positions use. On a high-density display these differ from
// drawable pixels: a window of 540 x 960 may have a drawable of 1080 x 1920.
Letterbox SdlBackend::windowLetterbox() const {
    int w = 0, h = 0;
    SDL_GetWindowSize(window_, &w, &h);
    return Letterbox::Fit(w, h);
}

// In the pixels the renderer really draws, for painting and for the device info; input goes
// through windowLetterbox instead.
Letterbox SdlBackend::drawableLetterbox() const {
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(renderer_, &w, &h);
    return Letterbox::Fit(w, h);
}

bool SdlBackend::HasAudioDevice() const { return audio_ && audio_->isOpen(); }

const std::string& SdlBackend::audioDriver() const { return audio_->driver(); }

AudioClipPtr SdlBackend::DecodeSound(std::span<const unsigned char> bytes, const std::string& name) const {
    return audio_->Decode(bytes, name);
}

// The sizes and counts are those of this moment, while the peak values were noted together after
// one frame, the one with the largest total. The peak's parts therefore add up to a real state
// rather than to separate maxima.
SdlBackend::CacheStats SdlBackend::cacheStats() const {
    CacheStats s;
    s.textTextures = painter_->textTextures();
    s.textBytes = painter_->textBytes();
    s.spriteTextures = painter_->sprites().size();
    s.spriteBytes = painter_->sprites().bytes();
    s.pictureBytes = painter_->sprites().pictureBytes();
    s.stretchedBytes = painter_->sprites().stretchedBytes();
    s.spriteLoads = painter_->sprites().loads();
    s.spriteBudget = painter_->sprites().budget();
    s.layouts = text_ ? text_->cachedLayouts() : 0;
    s.keptItems = painter_->keptItems();
    s.damageRects = painter_->damageRects();
    s.damagePixels = painter_->damagePixels();
    const sdl::Painter::Peak& peak = painter_->peak();
    s.peakBytes = peak.total;
    s.peakPictureBytes = peak.pictures;
    s.peakStretchedBytes = peak.stretched;
    s.peakTextBytes = peak.text;
    return s;
}

// Without full, only what can change with the window or its display is refreshed; language,
// memory, model and system are read once at the start.
void SdlBackend::UpdateDeviceInfo(bool full) {
    DeviceInfo& d = Application::device();
    Letterbox box = drawableLetterbox();
    d.screenSize = {static_cast<float>(box.windowWidth), static_cast<float>(box.windowHeight)};
    // The game's safe area is what the canvas covers, in drawable pixels counted from the bottom.
    Rect canvas = box.CanvasInWindow();
    // Turns a top-down y into one counted from the bottom: in a window 1000 high, a canvas
    // starting at 60 and 900 high gets y = 1000 - 60 - 900 = 40.
    d.safeArea = {canvas.x, static_cast<float>(box.windowHeight) - canvas.y - canvas.height, canvas.width, canvas.height};
    float ddpi = 0;
    int display = SDL_GetWindowDisplayIndex(window_);
    // A density of 0 stands for unknown, so a failed query clears the old value.
    d.dpi = display >= 0 && SDL_GetDisplayDPI(display, &ddpi, nullptr, nullptr) == 0 && ddpi > 0 ? ddpi : 0;
    SDL_DisplayMode mode{};
    // SDL reports a rate of 0 when it does not know it; the rate recorded before then stays.
    if (display >= 0 && SDL_GetCurrentDisplayMode(display, &mode) == 0 && mode.refresh_rate > 0) {
        d.refreshRateNumerator = static_cast<unsigned>(mode.refresh_rate);
        d.refreshRateDenominator = 1;
    }
    if (!full) return;
    d.systemLanguage = sdl::SystemLanguageName();
    d.systemMemoryMB = SDL_GetSystemRAM();
    d.model = sdl::DeviceModel();
    d.operatingSystem = SDL_GetPlatform();
}

// Handles every waiting event, then brings the on-screen keyboard in line with what the input now
// wants.
void SdlBackend::PumpEvents() {
    Letterbox box = windowLetterbox();
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        if (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
            UpdateDeviceInfo(false);
            // Events later in the same queue are already placed in the new size, so the letterbox
            // must follow before they are handled.
            box = windowLetterbox();
        }
        // The window's surface may have been made again or shown from elsewhere: draw it all next.
        if (e.type == SDL_WINDOWEVENT &&
            (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED || e.window.event == SDL_WINDOWEVENT_EXPOSED ||
             e.window.event == SDL_WINDOWEVENT_SHOWN || e.window.event == SDL_WINDOWEVENT_RESTORED))
            painter_->Invalidate();
        events_->Handle(e, box);
    }
    // Desktop text input is always on; where typing needs an on-screen keyboard, show it only while a
    // text field is being edited.
    bool wanted = Input::textInputActive();
    // Acts only on a change, so SDL is not asked again each frame while a field stays active.
    if (wanted != textInput_ && SDL_HasScreenKeyboardSupport()) {
        if (wanted) SDL_StartTextInput();
        else SDL_StopTextInput();
    }
    textInput_ = wanted;
}

// Copies the list, since the backend keeps it beyond this call; RenderShared avoids that copy.
void SdlBackend::Render(const DrawList& list) { RenderShared(std::make_shared<const DrawList>(list)); }

void SdlBackend::RenderShared(std::shared_ptr<const DrawList> list) {
    // A null list is drawn as an empty one, which leaves last_ set for SaveScreenshot.
    last_ = list ? std::move(list) : std::make_shared<const DrawList>();
    const DrawList& frame = *last_;
    // The painter draws into the current target, and null makes that the window.
    SDL_SetRenderTarget(renderer_, nullptr);
    Letterbox box = drawableLetterbox();
    // Compares with the size last recorded, so the device info is right even if the drawable
    // changed without a size event having been handled.
    if (box.windowWidth != static_cast<int>(Application::device().screenSize.x) ||
        box.windowHeight != static_cast<int>(Application::device().screenSize.y))
        UpdateDeviceInfo(false);
    painter_->Draw(frame, box);
    SDL_RenderPresent(renderer_);
}

namespace sdl {

// RGB24 and ARGB8888 are encoded as they are, anything else through an ARGB8888 copy that lives
// until the function returns. On failure the reason is left in SDL's error, where SaveScreenshot
// picks it up.
bool EncodePng(SDL_Surface* surface, std::vector<unsigned char>& out) {
    out.clear();
    if (!surface) return false;
    SurfacePtr converted;
    const bool rgb = surface->format->format == SDL_PIXELFORMAT_RGB24;
    if (!rgb && surface->format->format != SDL_PIXELFORMAT_ARGB8888) {
        converted.reset(SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_ARGB8888, 0));
        if (!converted) return false;
        surface = converted.get();
    }
    // The pixels of some surfaces, such as run-length encoded ones, may be read only between lock
    // and unlock.
    SDL_LockSurface(surface);
    std::string why;
    const bool ok = raster::EncodePng(surface->pixels, surface->w, surface->h, surface->pitch,
                                      rgb ? raster::PngLayout::Rgb24 : raster::PngLayout::Argb8888, out, &why);
    SDL_UnlockSurface(surface);
    // Passed through "%s" so that a percent sign in the message is not taken for a format.
    if (!ok) SDL_SetError("%s", why.c_str());
    return ok;
}

}  // namespace sdl

// Scales both sides by the same factor until the longer one equals maxSide: 6000 x 12000 with a
// limit of 8192 becomes 4096 x 8192. The clamp keeps a very thin window at least 1 wide, as 1 x
// 20000 would otherwise round to 0. Sizes within the limit return untouched and without a warning.
void ClampWindowSize(int& w, int& h, int maxSide) {
    if (maxSide < 1) maxSide = 1;
    if (w <= maxSide && h <= maxSide) return;
    const double k = static_cast<double>(maxSide) / std::max(w, h);
    const int requestedW = w, requestedH = h;
    w = std::clamp(static_cast<int>(std::lround(w * k)), 1, maxSide);
    h = std::clamp(static_cast<int>(std::lround(h * k)), 1, maxSide);
    Log::Warning("[SdlBackend] window " + std::to_string(requestedW) + " x " + std::to_string(requestedH) +
                 " is larger than the renderer supports; using " + std::to_string(w) + " x " + std::to_string(h));
}

// Draws the last list into a texture, reads that back and writes it as PNG. Nothing is presented,
// and a renderer that cannot draw into textures makes it fail.
bool SdlBackend::SaveScreenshot(const std::string& path) {
    const int w = static_cast<int>(kCanvasWidth), h = static_cast<int>(kCanvasHeight);
    sdl::TexturePtr target;
    if (SDL_RenderTargetSupported(renderer_))
        target.reset(SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, w, h));
    if (!target || SDL_SetRenderTarget(renderer_, target.get()) != 0) {
        Log::Error(std::string("[SdlBackend] cannot take a screenshot: ") + SDL_GetError());
        return false;
    }
    // Drawn again at the canvas's own size, so the picture does not depend on the window.
    painter_->Draw(*last_, Letterbox::Fit(w, h));
    sdl::SurfacePtr shot(SDL_CreateRGBSurfaceWithFormat(0, w, h, 24, SDL_PIXELFORMAT_RGB24));
    // Must run before the target is set back, because SDL reads from the current one.
    bool ok = shot && SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_RGB24, shot->pixels, shot->pitch) == 0;
    // Done before any of the results is looked at, so a failure does not leave later drawing aimed
    // at a texture that dies with this function.
    SDL_SetRenderTarget(renderer_, nullptr);
    std::vector<unsigned char> png;
    ok = ok && sdl::EncodePng(shot.get(), png);
    if (!ok) {
        Log::Error("[SdlBackend] cannot write the screenshot " + path + ": " + SDL_GetError());
        return false;
    }
    // Written and closed by hand: SDL's file writer does not report a failed flush (a full disk, /dev/full).
    std::string why;
    if (!WriteWholeFile(path, std::string_view(reinterpret_cast<const char*>(png.data()), png.size()), &why)) {
        Log::Error("[SdlBackend] cannot write the screenshot " + path + ": " + why);
        return false;
    }
    Log::Info("[SdlBackend] screenshot written: " + path);
    return true;
}

// A hidden window without sound for command-line tools. A width or height of 0 or less keeps the
// default of the options. On failure it prints the reason to stderr and returns null, so the
// caller only has to stop.
std::unique_ptr<SdlBackend> CreateToolWindow(const char* program, int width, int height) {
    SdlBackendOptions options;
    options.audio = false;
    options.hidden = true;
    if (width > 0) options.windowWidth = width;
    if (height > 0) options.windowHeight = height;
    std::string why;
    auto window = SdlBackend::Create(options, &why);
    if (!window) std::fprintf(stderr, "%s: no display (%s); try SDL_VIDEODRIVER=dummy\n", program, why.c_str());
    return window;
}

}  // namespace engine
