#pragma once
// The bridge to the tracker of "application not responding" events. When it wakes it reads the number
// of ANRs of earlier runs and starts the tracker, which watches the end of every frame from a thread of
// its own and reports a stalled main loop through ANRDetected (on the main thread, once the loop runs
// again). Each report is counted in the preferences at once (flushed, so it survives a crash) and sent
// as the analytics event "ANR".
#include <functional>
#include <string>

#include "framework/Singleton.h"

namespace engine {
class Button;
}

namespace Orvanta {

class SystemControlOVT : public Singleton<SystemControlOVT> {
public:
    static constexpr const char* PP_ANR_AMOUNT = "bKqdyq7u5zITYibD";

    bool HadANR() const { return m_anrCount > 0; }
    int anrCount() const { return m_anrCount; }

    void ANRDetected(const std::string& info);
    void DebugFromJava(const std::string& text);
    void InitSystemControlOVT(engine::Button* button);
    void CreateANR(engine::Button* button);
    void CreateANR();

    // Where the "ANR" event goes: set by the app's services to the event dispatcher (empty: nowhere,
    // as when there is no dispatcher). Arguments: event name, parameter name, parameter value.
    using EventSinkFn = std::function<void(const std::string&, const std::string&, const std::string&)>;
    static EventSinkFn& EventSink();

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    int m_anrCount = 0;
    int frameHook_ = 0;
};

}  // namespace Orvanta
