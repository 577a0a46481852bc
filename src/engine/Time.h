#pragma once
// Frame time. Game time is scaled by the time scale; real time is not. Both advance once per frame from
// the frame's duration, so a headless run stepped with fixed durations is deterministic.
// The wall clock (UTC and local) comes through an injectable source so tests can fix the date.
#include <chrono>
#include <cstdint>
#include <functional>

namespace engine {

class Time {
public:
    static float deltaTime();          // scaled duration of this frame
    static float unscaledDeltaTime();  // real duration of this frame
    static double time();              // game time since start (scaled)
    static double unscaledTime();      // real time since start
    static double realtimeSinceStartup();
    static float timeScale();
    static void SetTimeScale(float scale);
    static int64_t frameCount();

    // Driven by the engine loop.
    static void BeginFrame(float unscaledDelta);
    static void Reset();
};

class Clock {
public:
    using TimePoint = std::chrono::system_clock::time_point;
    struct Source {
        std::function<TimePoint()> utcNow;
        std::function<int()> localOffsetSeconds;  // local time = UTC + offset
    };
    static TimePoint UtcNow();
    static TimePoint LocalNow();
    static int LocalOffsetSeconds();
    // Seconds since 1970-01-01 UTC.
    static int64_t UnixSeconds();
    static void SetSource(Source source);
    static void SetFixed(TimePoint utc, int localOffsetSeconds = 0);
    static void UseSystem();
};

}  // namespace engine
