/*
 * Ties the tracker to the component's lifetime. Awake adds the end-of-frame hook and starts
 * tracking with a callback into ANRDetected, which logs, saves and then forwards the report to
 * EventSink; OnDestroy takes the hook out again.
 */
#include "framework/SystemControlOVT.h"

#include "engine/Log.h"
#include "engine/Prefs.h"
#include "engine/World.h"
#include "engine/ui/Button.h"
#include "services/AnrTracker.h"

namespace Orvanta {

// Returned by reference so that callers can assign the one shared sink; the static is built on
// first use and starts empty, which ANRDetected tests for.
SystemControlOVT::EventSinkFn& SystemControlOVT::EventSink() {
    static EventSinkFn sink;
    return sink;
}

void SystemControlOVT::Awake() {
    Singleton<SystemControlOVT>::Awake();
    m_anrCount = engine::Prefs::GetInt(PP_ANR_AMOUNT, 0);
    frameHook_ = world().AddFrameHook(engine::FramePhase::EndOfFrame, [] { Services::AnrTracker::FrameFinished(); });
    Services::AnrTracker::Create();
    // The callback holds a Ref instead of this, so a report arriving after the component is gone
    // is dropped.
    engine::Ref<SystemControlOVT> self(this);
    Services::AnrTracker::Start([self](const std::string& info) {
        if (SystemControlOVT* s = self.Get()) s->ANRDetected(info);
    });
}

void SystemControlOVT::OnDestroy() {
    if (frameHook_) world().RemoveFrameHook(frameHook_);
    frameHook_ = 0;
    // Holds compares the slot without the IsDestroying test, so it can still match here, when
    // Instance() already reads as null.
    if (IsRegisteredInstance()) Services::AnrTracker::Stop();
}

void SystemControlOVT::ANRDetected(const std::string& info) {
    engine::Log::Warning("[ANR tracker]: " + info);
    const int count = m_anrCount + 1;
    engine::Prefs::SetInt(PP_ANR_AMOUNT, count);
    engine::Prefs::Save();
    if (const EventSinkFn& sink = EventSink()) sink("ANR", "count", std::to_string(count));
}

void SystemControlOVT::DebugFromJava(const std::string& text) { engine::Log::Warning("[FROM JAVA]: " + text); }

void SystemControlOVT::InitSystemControlOVT(engine::Button* button) {
    if (button) button->SetInteractable(false);
    engine::Ref<SystemControlOVT> self(this);
    Services::AnrTracker::Start([self](const std::string& info) {
        if (SystemControlOVT* s = self.Get()) s->ANRDetected(info);
    });
}

void SystemControlOVT::CreateANR(engine::Button* button) {
    if (button) button->SetInteractable(false);
    CreateANR();
}

void SystemControlOVT::CreateANR() { Services::AnrTracker::ForceAnr(); }

}  // namespace Orvanta
