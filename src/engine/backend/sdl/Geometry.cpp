#include "engine/backend/sdl/Geometry.h"

#include <algorithm>
#include <cmath>

namespace engine::sdl {

namespace {

std::vector<UV> Square() { return {{0, 0}, {0, 1}, {1, 1}, {1, 0}}; }

// Clockwise from the bottom-left, like the corners of a DrawItem.
std::vector<UV> RoundedSquare(float ru, float rv, int segments) {
    ru = std::clamp(ru, 0.f, 0.5f);
    rv = std::clamp(rv, 0.f, 0.5f);
    if (ru <= 0 || rv <= 0) return Square();
    segments = std::max(1, segments);
    std::vector<UV> out;
    out.reserve(static_cast<size_t>(4 * (segments + 1)));
    // Corner centres and the angle each arc starts at, walking clockwise (y up).
    const struct {
        float cu, cv, start;
    } arcs[] = {{ru, rv, 270}, {ru, 1 - rv, 180}, {1 - ru, 1 - rv, 90}, {1 - ru, rv, 0}};
    for (const auto& arc : arcs) {
        for (int i = 0; i <= segments; ++i) {
            float a = (arc.start - 90.f * i / segments) * DEG2RAD;
            out.push_back({arc.cu + ru * std::cos(a), arc.cv + rv * std::sin(a)});
        }
    }
    return out;
}

// Keeps the part of a convex polygon where sign * (coordinate - limit) <= 0.
std::vector<UV> ClipHalfPlane(const std::vector<UV>& poly, bool alongU, float limit, float sign) {
    auto inside = [&](const UV& p) { return sign * ((alongU ? p.u : p.v) - limit) <= 1e-6f; };
    std::vector<UV> out;
    for (size_t i = 0; i < poly.size(); ++i) {
        const UV& a = poly[i];
        const UV& b = poly[(i + 1) % poly.size()];
        bool ina = inside(a), inb = inside(b);
        if (ina) out.push_back(a);
        if (ina != inb) {
            float ca = alongU ? a.u : a.v, cb = alongU ? b.u : b.v;
            float t = (limit - ca) / (cb - ca);
            out.push_back({a.u + (b.u - a.u) * t, a.v + (b.v - a.v) * t});
        }
    }
    return out.size() >= 3 ? out : std::vector<UV>{};
}

// Where a ray from the centre at an angle (degrees, y up) leaves the unit square.
UV SquareEdge(float degrees) {
    float a = degrees * DEG2RAD;
    float c = std::cos(a), s = std::sin(a);
    float t = 0.5f / std::max(std::fabs(c), std::fabs(s));
    return {0.5f + c * t, 0.5f + s * t};
}

std::vector<UV> RadialSweep(float amount, int origin, bool clockwise) {
    // Origins: 0 bottom, 1 right, 2 top, 3 left.
    static const float kStart[] = {-90, 0, 90, 180};
    float start = kStart[std::clamp(origin, 0, 3)];
    float sweep = 360.f * amount * (clockwise ? -1.f : 1.f);
    std::vector<UV> out{{0.5f, 0.5f}, SquareEdge(start)};
    // The square's corners lie at 45 + 90k degrees; each one the sweep passes is a vertex of the fan.
    float end = start + sweep;
    float lo = std::min(start, end), hi = std::max(start, end);
    std::vector<float> corners;
    for (float c = std::floor((lo - 45.f) / 90.f) * 90.f + 45.f; c < hi; c += 90.f)
        if (c > lo) corners.push_back(c);
    if (clockwise) std::reverse(corners.begin(), corners.end());
    for (float c : corners) out.push_back(SquareEdge(c));
    out.push_back(SquareEdge(end));
    return out;
}

// A convex outline as a fan around its centre: triangles from a corner would be long slivers, and a
// software rasteriser pays for each triangle's bounding box.
std::vector<UV> AroundCentre(std::vector<UV> poly) {
    if (poly.size() < 3) return {};
    UV c;
    for (const UV& p : poly) c.u += p.u, c.v += p.v;
    c.u /= static_cast<float>(poly.size());
    c.v /= static_cast<float>(poly.size());
    poly.push_back(poly.front());
    poly.insert(poly.begin(), c);
    return poly;
}

}  // namespace

std::vector<UV> BuildShape(const ShapeRequest& r) {
    float amount = std::clamp(r.fillAmount, 0.f, 1.f);
    if (r.fill != FillMethod::None && amount <= 0) return {};
    if (r.fill == FillMethod::Radial360 && amount < 1) return RadialSweep(amount, r.fillOrigin, r.fillClockwise);
    std::vector<UV> shape = RoundedSquare(r.radiusU, r.radiusV, r.cornerSegments);
    if (amount < 1 && r.fill == FillMethod::Horizontal)
        shape = r.fillOrigin == 1 ? ClipHalfPlane(shape, true, 1 - amount, -1) : ClipHalfPlane(shape, true, amount, 1);
    else if (amount < 1 && r.fill == FillMethod::Vertical)
        shape = r.fillOrigin == 1 ? ClipHalfPlane(shape, false, 1 - amount, -1) : ClipHalfPlane(shape, false, amount, 1);
    return AroundCentre(std::move(shape));
}

Vec2 MapToQuad(const Vec2 c[4], UV p) {
    // Bilinear, so that any quad (also a sheared one) is covered exactly.
    Vec2 bottom = Vec2::Lerp(c[0], c[3], p.u);
    Vec2 top = Vec2::Lerp(c[1], c[2], p.u);
    return Vec2::Lerp(bottom, top, p.v);
}

}  // namespace engine::sdl
