#include "engine/Random.h"

namespace engine {

namespace {

// xorshift128: four words of state, three shifts per draw. Cheap, and plenty for a board game.
struct State {
    uint32_t x, y, z, w;
};

// splitmix32-style finaliser: spreads a small seed over all bits so that seeds 0, 1, 2 start far apart.
uint32_t Mix(uint32_t v) {
    v ^= v >> 16;
    v *= 0x7feb352dU;
    v ^= v >> 15;
    v *= 0x846ca68bU;
    v ^= v >> 16;
    return v;
}

State MakeState(uint32_t seed) {
    State s{};
    uint32_t v = seed;
    for (uint32_t* word : {&s.x, &s.y, &s.z, &s.w}) {
        v += 0x9e3779b9U;
        *word = Mix(v);
    }
    // The all-zero state would stay zero forever.
    if ((s.x | s.y | s.z | s.w) == 0) s.w = 0x6d2b79f5U;
    return s;
}

State& Current() {
    static State state = MakeState(0);
    return state;
}

uint32_t Next() {
    State& s = Current();
    uint32_t t = s.x ^ (s.x << 11);
    s.x = s.y;
    s.y = s.z;
    s.z = s.w;
    s.w = s.w ^ (s.w >> 19) ^ t ^ (t >> 8);
    return s.w;
}

// Uniform in [0, bound) without modulo bias (Lemire's multiply-and-reject).
uint32_t Below(uint32_t bound) {
    uint64_t m = uint64_t(Next()) * bound;
    auto low = uint32_t(m);
    if (low < bound) {
        uint32_t threshold = uint32_t(-bound) % bound;
        while (low < threshold) {
            m = uint64_t(Next()) * bound;
            low = uint32_t(m);
        }
    }
    return uint32_t(m >> 32);
}

}  // namespace

void Random::Seed(uint32_t seed) { Current() = MakeState(seed); }

uint32_t Random::NextUInt() { return Next(); }

int Random::Range(int minInclusive, int maxExclusive) {
    if (maxExclusive <= minInclusive) return minInclusive;
    auto span = uint32_t(int64_t(maxExclusive) - int64_t(minInclusive));
    return int(int64_t(minInclusive) + int64_t(Below(span)));
}

float Random::Value() {
    // 24 bits fill a float's mantissa exactly; dividing by 2^24 - 1 makes both 0 and 1 reachable.
    return float(double(Next() >> 8) / 16777215.0);
}

float Random::Range(float minInclusive, float maxInclusive) {
    double a = minInclusive, b = maxInclusive;
    double v = a + (b - a) * double(Value());
    // Rounding to float must not step outside the requested range.
    double lo = a < b ? a : b, hi = a < b ? b : a;
    return float(v < lo ? lo : v > hi ? hi : v);
}

Vec3 Random::InsideUnitSphere() {
    // Rejection from the enclosing cube: uniform, and about 1.9 tries on average.
    for (;;) {
        Vec3 p(Range(-1.f, 1.f), Range(-1.f, 1.f), Range(-1.f, 1.f));
        if (p.x * p.x + p.y * p.y + p.z * p.z <= 1.f) return p;
    }
}

Vec2 Random::InsideUnitCircle() {
    for (;;) {
        Vec2 p(Range(-1.f, 1.f), Range(-1.f, 1.f));
        if (p.x * p.x + p.y * p.y <= 1.f) return p;
    }
}

}  // namespace engine
