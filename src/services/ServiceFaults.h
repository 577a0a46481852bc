#pragma once
// The fault switch of the outside-service stand-ins, for tests and for a person trying the game
// (--services ok|offline|fail|slow):
//   ok       every service answers in a few tens of milliseconds
//   offline  the device reports no route to the internet for the whole run
//   fail     the analytics back end's first dependency check fails (later ones pass), every remote
//            configuration fetch fails (throttled and error in turn), the attribution back end never
//            reports itself initialised
//   slow     every answer comes SlowDelay() late (seconds)
#include <chrono>
#include <optional>
#include <string>

namespace Orvanta::Services {

enum class ServicesMode { Ok, Offline, Fail, Slow };

class ServiceFaults {
public:
    static ServicesMode Mode();
    // Also forces reachability off for Offline (and lets the machine answer again otherwise).
    static void SetMode(ServicesMode mode);
    static std::optional<ServicesMode> Parse(const std::string& text);
    static const char* Name(ServicesMode mode);

    // How long a stand-in takes to answer: its normal time, plus the slow mode's delay.
    static std::chrono::milliseconds AnswerDelay(std::chrono::milliseconds normal);
    static std::chrono::milliseconds SlowDelay();
    static void SetSlowDelay(std::chrono::milliseconds delay);
    // Tests shorten the normal answer times (0 keeps them as they are).
    static void SetNormalDelayOverride(std::optional<std::chrono::milliseconds> delay);
};

}  // namespace Orvanta::Services
