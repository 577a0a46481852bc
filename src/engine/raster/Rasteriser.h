#pragma once
// Vector outlines to antialiased coverage: the one scan converter behind pictures and glyphs.
//
// A `Path` holds closed contours as straight edges in pixel space; curves are flattened as they are
// added, after the path's transform, so that they stay smooth at any scale. `Rasterise` turns the
// edges into exact area coverage per pixel (no supersampling) and hands the covered part of each row
// to a sink, one row at a time, so that it needs only one row of scratch memory whatever the size.
#include <cstdint>
#include <vector>

namespace engine::raster {

struct Point {
    float x = 0, y = 0;
};

// x' = a x + c y + e, y' = b x + d y + f (the SVG matrix order).
struct Affine {
    float a = 1, b = 0, c = 0, d = 1, e = 0, f = 0;

    Point Apply(Point p) const { return {a * p.x + c * p.y + e, b * p.x + d * p.y + f}; }
    // this after `inner`: Apply(inner.Apply(p)).
    Affine operator*(const Affine& inner) const;
    // The largest factor by which the transform stretches a length (for curve tolerances, stroke widths).
    float MaxScale() const;

    static Affine Translate(float x, float y) { return {1, 0, 0, 1, x, y}; }
    static Affine Scale(float sx, float sy) { return {sx, 0, 0, sy, 0, 0}; }
    static Affine Rotate(float degrees);
};

enum class FillRule { NonZero, EvenOdd };

struct Edge {
    float x0, y0, x1, y1;  // y0 < y1
    float dir;             // +1 where the contour runs down, -1 where it runs up
};

class Path {
public:
    // Applied to every point added after it is set.
    void SetTransform(const Affine& m) { transform_ = m; }
    const Affine& transform() const { return transform_; }

    void MoveTo(Point p);
    void LineTo(Point p);
    void QuadTo(Point control, Point to);
    void CubicTo(Point c1, Point c2, Point to);
    // Closes the open contour back to its first point (a fill closes every contour anyway).
    void Close();

    bool empty() const { return edges_.empty() && !(open_ && current_.y != start_.y); }
    // Every edge, an open contour closed back to its start.
    std::vector<Edge> FillEdges() const;

    // Greatest distance in pixels between a curve and the straight pieces that stand for it.
    static constexpr float kTolerance = 0.05f;

private:
    void AddDevice(Point from, Point to);  // both already transformed
    void LineToDevice(Point p);

    Affine transform_;
    std::vector<Edge> edges_;
    Point start_{}, current_{};  // device space
    bool open_ = false;
};

// Receives the coverage (0..1) of pixels [x0, x1) of row y. Rows come in increasing y; rows with
// nothing covered may be skipped.
class RowSink {
public:
    virtual ~RowSink() = default;
    virtual void Row(int y, int x0, int x1, const float* coverage) = 0;
};

// Scan-converts `path` over a width x height grid of pixels (pixel (i, j) spans [i, i+1) x [j, j+1)).
// Whatever lies outside the grid is cut off exactly.
void Rasterise(const Path& path, int width, int height, FillRule rule, RowSink& sink);

// Convenience for tests and small pictures: the whole coverage grid, row by row.
std::vector<float> CoverageGrid(const Path& path, int width, int height, FillRule rule);

}  // namespace engine::raster
