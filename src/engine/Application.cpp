/*
 * Keeps the application-wide state in one struct behind static accessors and passes platform
 * notifications on to subscribers. Requests and notifications are separate: Quit sets a flag to be
 * polled through quitRequested, while NotifyQuit raises OnQuit and leaves the flag alone. An
 * address goes from OpenURL through IsAllowedUrl to the installed opener, or to xdg-open when
 * there is none.
 */
#include "engine/Application.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <thread>

#include "engine/Log.h"

extern char** environ;

namespace engine {

namespace {

struct AppState {
    Event<bool> pause, focus;
    Event<> quit, lowMemory;
    bool quitRequested = false;
    int targetFps = 60;
    bool headless = false;
    DeviceInfo device;
    std::function<bool(const std::string&)> opener;
    bool neverSleep = false;
    Application::NeverSleepHandler neverSleepHandler = nullptr;
};

// Built on the first call, so code that runs during static initialisation can already subscribe to
// the events.
AppState& A() {
    static AppState s;
    return s;
}

// True means that the process started, not that a page opened: the exit status is collected but
// not looked at. posix_spawnp returns its error code, so the result is compared with 0 and errno
// is not used.
bool SpawnXdgOpen(const std::string& url) {
    pid_t pid = 0;
    const char* argv[] = {"xdg-open", url.c_str(), nullptr};
    int rc = posix_spawnp(&pid, "xdg-open", nullptr, nullptr, const_cast<char* const*>(argv), environ);
    if (rc != 0) {
        Log::Warning("[Application.OpenURL] could not start xdg-open");
        return false;
    }
    // Reap it in the background so it leaves no zombie.
    std::thread([pid] {
        int status = 0;
        // Blocks until xdg-open exits, hence the separate thread. The pid is captured by value
        // because SpawnXdgOpen returns earlier.
        waitpid(pid, &status, 0);
    }).detach();
    return true;
}

}  // namespace

Event<bool>& Application::OnPause() { return A().pause; }
Event<bool>& Application::OnFocus() { return A().focus; }
Event<>& Application::OnQuit() { return A().quit; }
Event<>& Application::OnLowMemory() { return A().lowMemory; }

std::string Application::version() { return "0.1.0"; }
std::string Application::productName() { return "Kelvast"; }
std::string Application::identifier() { return "com.kelvast.game"; }
std::string Application::engineVersion() { return "kelvast-engine 0.1"; }

bool Application::IsAllowedUrl(const std::string& url) {
    std::string lower = url.substr(0, 8);
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    bool scheme = lower.rfind("http://", 0) == 0 || lower.rfind("https://", 0) == 0;
    // A length of exactly 4096 bytes is still accepted.
    if (!scheme || url.size() > 4096) return false;
    // Control characters never belong in an address.
    return std::none_of(url.begin(), url.end(), [](unsigned char c) { return c < 0x20 || c == 0x7F; });
}

bool Application::OpenURL(const std::string& url) {
    if (!IsAllowedUrl(url)) {
        Log::Warning("[Application.OpenURL] refused a non-web address");
        return false;
    }
    // The check above comes first, so a replaced opener also receives only accepted addresses.
    if (A().opener) return A().opener(url);
    return SpawnXdgOpen(url);
}

void Application::SetUrlOpener(std::function<bool(const std::string&)> opener) { A().opener = std::move(opener); }

void Application::Quit() { A().quitRequested = true; }
bool Application::quitRequested() { return A().quitRequested; }
void Application::ClearQuit() { A().quitRequested = false; }

int Application::targetFrameRate() { return A().targetFps; }
void Application::SetTargetFrameRate(int fps) { A().targetFps = fps; }

DeviceInfo& Application::device() { return A().device; }
void Application::SetNeverSleep(bool on) {
    A().neverSleep = on;
    if (A().neverSleepHandler) A().neverSleepHandler(on);
}
bool Application::neverSleep() { return A().neverSleep; }
// Passing null removes the handler but keeps the stored request for the next one.
void Application::SetNeverSleepHandler(NeverSleepHandler handler) {
    A().neverSleepHandler = handler;
    if (handler) handler(A().neverSleep);
}

bool Application::isHeadless() { return A().headless; }
void Application::SetHeadless(bool headless) { A().headless = headless; }

void Application::NotifyPause(bool paused) { A().pause.Invoke(paused); }
void Application::NotifyFocus(bool focused) { A().focus.Invoke(focused); }
void Application::NotifyQuit() { A().quit.Invoke(); }
void Application::NotifyLowMemory() { A().lowMemory.Invoke(); }

}  // namespace engine
