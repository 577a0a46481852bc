#include "engine/raster/Rasteriser.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <numbers>

namespace engine::raster {

Affine Affine::operator*(const Affine& m) const {
    return {a * m.a + c * m.b,     b * m.a + d * m.b,     a * m.c + c * m.d,
            b * m.c + d * m.d,     a * m.e + c * m.f + e, b * m.e + d * m.f + f};
}

float Affine::MaxScale() const {
    // Largest singular value of the linear part.
    const float p = a * a + b * b, q = a * c + b * d, r = c * c + d * d;
    const float mean = (p + r) / 2, diff = (p - r) / 2;
    return std::sqrt(mean + std::sqrt(diff * diff + q * q));
}

Affine Affine::Rotate(float degrees) {
    const float t = degrees * std::numbers::pi_v<float> / 180.f;
    const float cs = std::cos(t), sn = std::sin(t);
    return {cs, sn, -sn, cs, 0, 0};
}

namespace {

Edge MakeEdge(Point p, Point q) {
    return p.y < q.y ? Edge{p.x, p.y, q.x, q.y, 1.f} : Edge{q.x, q.y, p.x, p.y, -1.f};
}

}  // namespace

void Path::AddDevice(Point p, Point q) {
    if (p.y == q.y) return;  // a horizontal edge covers nothing
    edges_.push_back(MakeEdge(p, q));
}

std::vector<Edge> Path::FillEdges() const {
    std::vector<Edge> all = edges_;
    if (open_ && current_.y != start_.y) all.push_back(MakeEdge(current_, start_));
    return all;
}

void Path::LineToDevice(Point p) {
    AddDevice(current_, p);
    current_ = p;
}

void Path::MoveTo(Point p) {
    Close();
    start_ = current_ = transform_.Apply(p);
    open_ = true;
}

void Path::LineTo(Point p) {
    if (!open_) MoveTo(current_);
    LineToDevice(transform_.Apply(p));
}

namespace {

// Pieces for a curve whose second differences (in pixels) reach `dd`, so that no piece strays more
// than the tolerance from the curve.
int Pieces(float dd, float factor) {
    const float n = std::ceil(std::sqrt(dd * factor / Path::kTolerance));
    // Clamped as a float: a curve out at infinity (or not a number) must not reach the conversion.
    return n >= 1 && n <= 256 ? static_cast<int>(n) : (n > 256 ? 256 : 1);
}

float Length(float x, float y) { return std::sqrt(x * x + y * y); }

}  // namespace

void Path::QuadTo(Point control, Point to) {
    if (!open_) MoveTo(current_);
    const Point p0 = current_, p1 = transform_.Apply(control), p2 = transform_.Apply(to);
    const int n = Pieces(Length(p0.x - 2 * p1.x + p2.x, p0.y - 2 * p1.y + p2.y), 0.25f);
    for (int i = 1; i < n; ++i) {
        const float t = float(i) / float(n), u = 1 - t;
        LineToDevice({u * u * p0.x + 2 * u * t * p1.x + t * t * p2.x, u * u * p0.y + 2 * u * t * p1.y + t * t * p2.y});
    }
    LineToDevice(p2);
}

void Path::CubicTo(Point c1, Point c2, Point to) {
    if (!open_) MoveTo(current_);
    const Point p0 = current_, p1 = transform_.Apply(c1), p2 = transform_.Apply(c2), p3 = transform_.Apply(to);
    const float dd = std::max(Length(p0.x - 2 * p1.x + p2.x, p0.y - 2 * p1.y + p2.y),
                              Length(p1.x - 2 * p2.x + p3.x, p1.y - 2 * p2.y + p3.y));
    const int n = Pieces(dd, 0.75f);
    for (int i = 1; i < n; ++i) {
        const float t = float(i) / float(n), u = 1 - t;
        const float w0 = u * u * u, w1 = 3 * u * u * t, w2 = 3 * u * t * t, w3 = t * t * t;
        LineToDevice({w0 * p0.x + w1 * p1.x + w2 * p2.x + w3 * p3.x, w0 * p0.y + w1 * p1.y + w2 * p2.y + w3 * p3.y});
    }
    LineToDevice(p3);
}

void Path::Close() {
    if (!open_) return;
    LineToDevice(start_);
    open_ = false;
}

namespace {

// Adds the part of one edge that lies inside one pixel row. The accumulator holds, per column, the
// change of signed coverage from the column before; its running sum is the coverage.
class Accumulator {
public:
    explicit Accumulator(int width) : width_(width), acc_(static_cast<size_t>(width) + 2, 0.f) {}

    float* data() { return acc_.data(); }
    // The columns written since the last Reset (first > last when none).
    int first() const { return first_; }
    int last() const { return last_; }
    void Reset() {
        first_ = std::numeric_limits<int>::max();
        last_ = -1;
    }

    // The edge runs from (xa, ya) to (xb, yb) inside the row (ya < yb, both within it). What lies left
    // of the grid is summed into its first column and what lies right of it is dropped, so that the
    // work is bounded by the grid's width however far the edge reaches.
    void Segment(float xa, float ya, float xb, float yb, float dir) {
        const float lo = std::min(xa, xb), hi = std::max(xa, xb);
        const float d = (yb - ya) * dir;
        if (hi <= 0.f) {
            Touch(0, 0);
            acc_[0] += d;
            return;
        }
        if (lo >= float(width_)) return;
        const float fl = std::floor(lo);
        if (hi - fl <= 1.f) {
            Column(static_cast<int>(fl), (xa + xb) * 0.5f, d);
            return;
        }
        // Cut at every column boundary; the height of each piece is proportional to its width.
        const float perX = d / (hi - lo);
        if (lo < 0.f) {
            Touch(0, 0);
            acc_[0] += (std::min(hi, 0.f) - lo) * perX;
        }
        const int first = lo < 0.f ? 0 : static_cast<int>(fl);
        const int last = hi >= float(width_) ? width_ - 1 : static_cast<int>(std::floor(hi));
        for (int c = first; c <= last; ++c) {
            const float x0 = std::max(lo, float(c)), x1 = std::min(hi, float(c + 1));
            if (x1 > x0) Column(c, (x0 + x1) * 0.5f, (x1 - x0) * perX);
        }
    }

private:
    // A piece of edge inside column c, crossing it at mean x `mid`, with signed height d: the part of
    // the column right of the piece is covered, and every column after it wholly.
    void Column(int c, float mid, float d) {
        if (c < 0) {
            Touch(0, 0);
            acc_[0] += d;
        } else if (c < width_) {
            Touch(c, c + 1);
            const float f = mid - float(c);
            acc_[c] += d * (1.f - f);
            acc_[c + 1] += d * f;
        }
    }

    void Touch(int a, int b) {
        first_ = std::min(first_, a);
        last_ = std::max(last_, b);
    }

    int width_;
    std::vector<float> acc_;
    int first_ = std::numeric_limits<int>::max(), last_ = -1;
};

float Apply(FillRule rule, float winding) {
    const float w = std::fabs(winding);
    if (rule == FillRule::NonZero) return std::min(w, 1.f);
    const float t = std::fmod(w, 2.f);
    return t > 1.f ? 2.f - t : t;
}

}  // namespace

void Rasterise(const Path& path, int width, int height, FillRule rule, RowSink& sink) {
    if (width <= 0 || height <= 0) return;
    std::vector<Edge> edges = path.FillEdges();
    // An edge with a coordinate that is not a finite number has no place on the grid.
    std::erase_if(edges, [](const Edge& e) {
        return !std::isfinite(e.x0) || !std::isfinite(e.y0) || !std::isfinite(e.x1) || !std::isfinite(e.y1);
    });
    if (edges.empty()) return;
    float minX = edges[0].x0, maxX = minX, minY = edges[0].y0, maxY = edges[0].y1;
    for (const Edge& e : edges) {
        minX = std::min({minX, e.x0, e.x1});
        maxX = std::max({maxX, e.x0, e.x1});
        minY = std::min(minY, e.y0);
        maxY = std::max(maxY, e.y1);
    }
    // Clamped as floats before the conversion, for coordinates far outside the grid.
    auto within = [](float v, int limit) { return static_cast<int>(std::clamp(v, 0.f, float(limit))); };
    const int rowBegin = within(std::floor(minY), height);
    const int rowEnd = within(std::ceil(maxY), height);
    const int colBegin = within(std::floor(minX), width);
    const int colEnd = within(std::floor(maxX) + 1, width);
    // A closed path wholly left or right of the grid covers nothing there: its windings cancel.
    if (rowBegin >= rowEnd || colBegin >= colEnd) return;
    std::sort(edges.begin(), edges.end(), [](const Edge& l, const Edge& r) { return l.y0 < r.y0; });

    Accumulator acc(width);
    float* delta = acc.data();
    std::vector<float> coverage(static_cast<size_t>(width), 0.f);
    std::vector<const Edge*> active;
    size_t next = 0;
    for (int row = rowBegin; row < rowEnd; ++row) {
        const float top = float(row), bottom = float(row + 1);
        while (next < edges.size() && edges[next].y0 < bottom) active.push_back(&edges[next++]);
        std::erase_if(active, [top](const Edge* e) { return e->y1 <= top; });
        if (active.empty()) continue;
        for (const Edge* e : active) {
            const float ya = std::max(e->y0, top), yb = std::min(e->y1, bottom);
            if (yb <= ya) continue;
            const float slope = (e->x1 - e->x0) / (e->y1 - e->y0);
            acc.Segment(e->x0 + (ya - e->y0) * slope, ya, e->x0 + (yb - e->y0) * slope, yb, e->dir);
        }
        // Only the columns the row's edges reach, and those right of them while the winding there is
        // not zero (a shape cut off by the right side of the grid), can be covered.
        const int touchedFirst = acc.first(), touchedLast = acc.last();
        acc.Reset();
        if (touchedFirst > touchedLast) continue;
        const int begin = std::clamp(touchedFirst, colBegin, colEnd);
        float winding = 0;
        for (int c = std::min(touchedFirst, begin); c < begin; ++c) {
            winding += delta[c];
            delta[c] = 0;
        }
        int end = begin;
        for (int c = begin; c < colEnd; ++c) {
            if (c > touchedLast && std::fabs(winding) < 1e-4f) break;
            winding += delta[c];
            delta[c] = 0;
            coverage[static_cast<size_t>(c)] = Apply(rule, winding);
            end = c + 1;
        }
        for (int c = end; c <= touchedLast; ++c) delta[c] = 0;
        if (end > begin) sink.Row(row, begin, end, coverage.data() + begin);
    }
}

std::vector<float> CoverageGrid(const Path& path, int width, int height, FillRule rule) {
    struct Grid final : RowSink {
        std::vector<float> cells;
        int width = 0;
        void Row(int y, int x0, int x1, const float* coverage) override {
            std::copy(coverage, coverage + (x1 - x0), cells.begin() + static_cast<std::ptrdiff_t>(y) * width + x0);
        }
    } grid;
    grid.width = std::max(0, width);
    grid.cells.assign(static_cast<size_t>(grid.width) * static_cast<size_t>(std::max(0, height)), 0.f);
    Rasterise(path, width, height, rule, grid);
    return grid.cells;
}

}  // namespace engine::raster
