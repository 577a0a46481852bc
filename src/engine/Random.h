#pragma once
// The one seedable random generator of the whole game. The order of draws is part of the behaviour,
// so every caller draws through here. Main thread only.
// Until Seed() is called the generator runs as if seeded with 0, so tests are repeatable by default;
// the app seeds it at start-up.
#include <cstdint>

#include "engine/Math.h"

namespace engine {

class Random {
public:
    static void Seed(uint32_t seed);
    // The raw 32-bit draw every other operation is built on.
    static uint32_t NextUInt();
    // Integers in [minInclusive, maxExclusive), uniform; returns minInclusive when the range is empty.
    static int Range(int minInclusive, int maxExclusive);
    // Floats in [minInclusive, maxInclusive] (either order of the bounds).
    static float Range(float minInclusive, float maxInclusive);
    // A float in [0, 1], both ends included.
    static float Value();
    // A point inside (or on) the unit sphere / circle, uniform over its volume / area.
    static Vec3 InsideUnitSphere();
    static Vec2 InsideUnitCircle();
};

}  // namespace engine
