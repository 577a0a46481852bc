#pragma once
// The one seedable random generator of the whole game. The order of draws is part of the behaviour,
// so every caller draws through here.
#include <cstdint>

#include "engine/Math.h"

namespace engine {

class Random {
public:
    static void Seed(uint32_t seed);
    // Integers in [minInclusive, maxExclusive); returns minInclusive when the range is empty.
    static int Range(int minInclusive, int maxExclusive);
    // Floats in [minInclusive, maxInclusive].
    static float Range(float minInclusive, float maxInclusive);
    // A float in [0, 1].
    static float Value();
    // A point inside (or on) the unit sphere.
    static Vec3 InsideUnitSphere();
    static Vec2 InsideUnitCircle();
};

}  // namespace engine
