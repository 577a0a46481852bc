#pragma once
// The application around the game: pause, focus, quit and low-memory notifications, identity, URLs,
// the frame rate, and facts about the device.
#include <functional>
#include <string>

#include "engine/Event.h"
#include "engine/Math.h"

namespace engine {

struct DeviceInfo {
    Vec2 screenSize{1080, 1920};  // pixels of the window's drawable area
    float dpi = 0;                // 0 when unknown
    Rect safeArea{0, 0, 1080, 1920};
    std::string systemLanguage = "English";  // a language name such as "Spanish"
    int systemMemoryMB = 0;
    std::string model = "Desktop";
    std::string operatingSystem = "Linux";
    std::string uniqueIdentifier;
    // The display's refresh rate as a ratio (59.94 Hz is 60000 / 1001); backends fill it in.
    unsigned refreshRateNumerator = 60;
    unsigned refreshRateDenominator = 1;
};

class Application {
public:
    static Event<bool>& OnPause();  // true: going to the background
    static Event<bool>& OnFocus();
    static Event<>& OnQuit();
    static Event<>& OnLowMemory();

    static std::string version();
    static std::string productName();
    static std::string identifier();
    static std::string engineVersion();

    // Only http and https addresses are opened; the desktop hands them to xdg-open as one argument,
    // without a shell. Returns false when refused or when the opener failed to start.
    static bool OpenURL(const std::string& url);
    // Tests replace the opener to see what would be opened.
    static void SetUrlOpener(std::function<bool(const std::string&)> opener);
    static bool IsAllowedUrl(const std::string& url);

    static void Quit();
    static bool quitRequested();
    static void ClearQuit();

    static int targetFrameRate();  // <= 0: as fast as vsync allows
    static void SetTargetFrameRate(int fps);

    static DeviceInfo& device();

    // Keeps the screen from dimming or sleeping while on. The engine knows no platform: a backend
    // installs the handler that tells the system (the desktop one switches the screen saver), and gets
    // the current request at once when it installs it. Without a handler the request is only kept.
    static void SetNeverSleep(bool on);
    static bool neverSleep();
    using NeverSleepHandler = void (*)(bool on);
    static void SetNeverSleepHandler(NeverSleepHandler handler);
    static bool isHeadless();
    static void SetHeadless(bool headless);

    // Raised by backends; also what tests call to simulate the platform.
    static void NotifyPause(bool paused);
    static void NotifyFocus(bool focused);
    static void NotifyQuit();
    static void NotifyLowMemory();
};

}  // namespace engine
