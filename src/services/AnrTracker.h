#pragma once
// Stand-in for the native tracker of "application not responding" events. After Start() a watchdog
// thread watches the main loop's heartbeat (FrameFinished(), called at the end of every frame); when
// no frame has finished for Threshold() (5 s), it reports once per stall through the given callback,
// which runs on the main thread as soon as the loop runs again. ForceAnr() stalls the calling (main)
// thread a little longer than the threshold, to try the tracker.
#include <chrono>
#include <functional>
#include <string>

namespace Orvanta::Services {

class AnrTracker {
public:
    static void Create();
    static void Start(std::function<void(const std::string&)> onMainThread);
    static void Stop();  // joins the watchdog
    static bool Running();
    static void FrameFinished();  // main thread, every frame
    static void ForceAnr();

    static std::chrono::milliseconds Threshold();
    static void SetThreshold(std::chrono::milliseconds threshold);  // tests shorten it
};

}  // namespace Orvanta::Services
