/*
 * Keeps frame time and the wall clock in two function-local statics. BeginFrame moves frame time
 * on and the getters return what it stored, so times hold still within a frame. Clock reads
 * through a replaceable pair of functions, so LocalNow and UnixSeconds follow whichever source is
 * set.
 */
#include "engine/Time.h"

#include <ctime>

namespace engine {

namespace {

struct TimeState {
    float delta = 0, unscaledDelta = 0;
    double time = 0, unscaledTime = 0;
    float scale = 1;
    int64_t frames = 0;
};

TimeState& T() {
    static TimeState s;
    return s;
}

int SystemLocalOffset() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // tm_gmtoff is in seconds east of UTC and includes daylight saving in force now; UTC+2 gives
    // 7200.
    return static_cast<int>(local.tm_gmtoff);
}

Clock::Source& ClockSource() {
    static Clock::Source s{[] { return std::chrono::system_clock::now(); }, SystemLocalOffset};
    return s;
}

}  // namespace

float Time::deltaTime() { return T().delta; }
float Time::unscaledDeltaTime() { return T().unscaledDelta; }
double Time::time() { return T().time; }
double Time::unscaledTime() { return T().unscaledTime; }
double Time::realtimeSinceStartup() { return T().unscaledTime; }
float Time::timeScale() { return T().scale; }
void Time::SetTimeScale(float scale) { T().scale = scale < 0 ? 0 : scale; }
int64_t Time::frameCount() { return T().frames; }

void Time::BeginFrame(float unscaledDelta) {
    auto& t = T();
    if (unscaledDelta < 0) unscaledDelta = 0;
    t.unscaledDelta = unscaledDelta;
    // A 0.02 s frame at scale 0.5 adds 0.01 to game time and 0.02 to real time. A scale set
    // mid-frame counts from the next call.
    t.delta = unscaledDelta * t.scale;
    t.time += t.delta;
    t.unscaledTime += unscaledDelta;
    ++t.frames;
}

void Time::Reset() { T() = TimeState{}; }

Clock::TimePoint Clock::UtcNow() { return ClockSource().utcNow(); }
// This is UTC shifted by the offset, meant for reading calendar fields, not for comparing with
// UtcNow.
Clock::TimePoint Clock::LocalNow() { return UtcNow() + std::chrono::seconds(LocalOffsetSeconds()); }
int Clock::LocalOffsetSeconds() { return ClockSource().localOffsetSeconds(); }
int64_t Clock::UnixSeconds() {
    return std::chrono::duration_cast<std::chrono::seconds>(UtcNow().time_since_epoch()).count();
}
void Clock::SetSource(Source source) { ClockSource() = std::move(source); }
void Clock::SetFixed(TimePoint utc, int localOffsetSeconds) {
    ClockSource() = {[utc] { return utc; }, [localOffsetSeconds] { return localOffsetSeconds; }};
}
void Clock::UseSystem() {
    ClockSource() = {[] { return std::chrono::system_clock::now(); }, SystemLocalOffset};
}

}  // namespace engine
