/*
 * Reads SVG text into a tree of nodes and paints that tree into a buffer of 32-bit pixels.
 * Parser::Run scans the tags and hands each start tag to Element, which copies the parent's style
 * down and appends nodes and gradients to an SvgDocument; gradient ids are looked up once the text
 * has been read. SvgPicture::Render walks the document with a Renderer, which flattens outlines in
 * pixel space, sends fills and strokes through Rasterise and blends premultiplied colours. A point
 * count shared by flattening and stroking ends the drawing when it passes its limit. Render
 * finally converts the pixels to straight alpha.
 */
#include "engine/raster/Svg.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstring>
#include <map>
#include <numbers>
#include <utility>

#include "engine/Format.h"
#include "engine/raster/Rasteriser.h"

namespace engine::raster {

namespace {

constexpr float kPi = std::numbers::pi_v<float>;

enum class Cap : uint8_t { Butt, Round, Square };
enum class Join : uint8_t { Miter, Round, Bevel };

struct Colour {
    float r = 0, g = 0, b = 0;
};

// A gradient paint goes through two stages. ApplyPaint stores just the id in `ref`, and the end of
// Parser::Run either sets `gradient` or turns the paint into Solid or None. In a finished document
// a node's paint of kind Gradient therefore has a valid index, and PaintPath uses it unchecked.
struct Paint {
    enum class Kind : uint8_t { None, Solid, Gradient };
    Kind kind = Kind::None;
    Colour colour;
    int gradient = -1;     // index into the document's gradients, once resolved
    std::string ref;       // the id a url(#id) names, until resolved
    bool hasFallback = false;
    Colour fallback;
};

// Holds values after inheritance: an element starts from a copy of its parent's Style and
// overwrites what its own attributes set. The defaults here are what the root starts from.
struct Style {
    Paint fill{Paint::Kind::Solid, {}, -1, {}, false, {}};  // black
    Paint stroke;
    float fillOpacity = 1, strokeOpacity = 1, strokeWidth = 1, miterLimit = 4, dashOffset = 0;
    FillRule fillRule = FillRule::NonZero;
    Cap cap = Cap::Butt;
    Join join = Join::Miter;
    // Empty means a solid line. Otherwise the lengths are even in number, none is negative and
    // their sum is above zero; Dash relies on this.
    std::vector<float> dashes;
};

enum class Op : uint8_t { Move, Line, Cubic, Close };
// Move and Line use p[0]. Cubic uses p[0] and p[1] as its control points and p[2] as its end, and
// Close uses none. PathBuilder reduces quadratics, arcs, ellipses and rectangles to these four
// commands.
struct Cmd {
    Op op;
    Point p[3];
};

// Children are indices into SvgDocument::nodes, because that vector grows during parsing and
// pointers into it would be lost. Opacity and transform stay outside Style since they act on the
// node as a whole and are not copied down to its children.
struct Node {
    bool group = false;
    Affine transform;
    float opacity = 1;
    Style style;
    std::vector<Cmd> path;
    std::vector<uint32_t> children;
};

struct Stop {
    float offset = 0;
    Colour colour;
    float opacity = 1;
};

// With userSpace false, x1 to y2 are fractions of the painted shape's bounding box, so the
// defaults run from its left edge to its right edge. Element keeps the offsets of the stops from
// running backwards.
struct Gradient {
    std::string id;
    float x1 = 0, y1 = 0, x2 = 1, y2 = 0;
    bool userSpace = false;
    Affine transform;
    std::vector<Stop> stops;
};

}  // namespace

struct SvgDocument {
    float width = 0, height = 0;
    Affine viewBox;  // user space to the picture's own width x height
    std::vector<Node> nodes;  // nodes[0] is the root
    std::vector<Gradient> gradients;
    std::vector<std::string> unsupported;
    size_t shapes = 0;
};

namespace {

// ---------------------------------------------------------------------------------------------
// Numbers and small values

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

void SkipSpaces(const char*& p, const char* end) {
    while (p < end && IsSpace(*p)) ++p;
}

// Any mixture of blanks and commas counts as one separator, so "1,,2" reads as two numbers.
void SkipSeparators(const char*& p, const char* end) {
    while (p < end && (IsSpace(*p) || *p == ',')) ++p;
}

bool StartsNumber(char c) { return (c >= '0' && c <= '9') || c == '.' || c == '-' || c == '+'; }

// One number (sign, digits, fraction, exponent), after optional separators. Finite values only.
bool Number(const char*& p, const char* end, float& out) {
    // The separators stay consumed even when no number follows them. `out` is written on success
    // alone.
    SkipSeparators(p, end);
    const char* s = p;
    const char* q = p;
    if (q < end && (*q == '+' || *q == '-')) ++q;
    const char* digits = q;
    while (q < end && *q >= '0' && *q <= '9') ++q;
    // One digit on either side of the point is enough: "5." and ".5" are numbers, while "." and
    // "-" are not.
    bool any = q > digits;
    if (q < end && *q == '.') {
        ++q;
        const char* frac = q;
        while (q < end && *q >= '0' && *q <= '9') ++q;
        any = any || q > frac;
    }
    if (!any) return false;
    // An 'e' opens an exponent only when a digit follows it, with or without a sign. In "2em" the
    // number ends after the 2, and "em" is left for the caller to judge.
    if (q < end && (*q == 'e' || *q == 'E')) {
        const char* e = q + 1;
        if (e < end && (*e == '+' || *e == '-')) ++e;
        if (e < end && *e >= '0' && *e <= '9') {
            while (e < end && *e >= '0' && *e <= '9') ++e;
            q = e;
        }
    }
    double v = 0;
    // from_chars accepts a leading minus but no leading plus, so the plus is stepped over.
    const char* from = (*s == '+') ? s + 1 : s;
    auto r = std::from_chars(from, q, v);
    if (r.ec != std::errc() && r.ec != std::errc::result_out_of_range) return false;
    // A value outside the range of double is made infinite, so that the next test refuses it.
    if (r.ec == std::errc::result_out_of_range) v = (*from == '-') ? -HUGE_VAL : HUGE_VAL;
    // The bound keeps the narrowing below within float, which reaches about 3.4e38.
    if (!std::isfinite(v) || std::fabs(v) > 1e30) return false;
    out = static_cast<float>(v);
    p = q;
    return true;
}

// Takes exactly one character, because arc flags may be written without separators. In "a1 1 0
// 01.5.5" the flags are 0 and 1 and the end point is .5, .5; Number would have swallowed "01.5" in
// one piece.
bool Flag(const char*& p, const char* end, bool& out) {
    SkipSeparators(p, end);
    if (p < end && (*p == '0' || *p == '1')) {
        out = *p++ == '1';
        return true;
    }
    return false;
}

std::string_view Trim(std::string_view s) {
    while (!s.empty() && IsSpace(s.front())) s.remove_prefix(1);
    while (!s.empty() && IsSpace(s.back())) s.remove_suffix(1);
    return s;
}

// A number that must make up the whole value (an optional "px" after it).
std::optional<float> PlainNumber(std::string_view v) {
    v = Trim(v);
    const char* p = v.data();
    const char* end = p + v.size();
    float x = 0;
    if (!Number(p, end, x)) return std::nullopt;
    std::string_view rest(p, static_cast<size_t>(end - p));
    // The unit must follow directly: "12px" gives 12, while "12 px" is refused because of the
    // blank in the rest.
    if (!rest.empty() && rest != "px") return std::nullopt;
    return x;
}

// A length of the root element: absolute units in CSS pixels; percentages and font units are not lengths here.
std::optional<float> Length(std::string_view v) {
    v = Trim(v);
    const char* p = v.data();
    const char* end = p + v.size();
    float x = 0;
    if (!Number(p, end, x)) return std::nullopt;
    std::string_view unit(p, static_cast<size_t>(end - p));
    // A CSS inch is 96 pixels and the other units follow from it: 72pt, 6pc, 2.54cm and 25.4mm
    // each come to 96. Names must match exactly, so "50%" and "10PX" give no length and Root
    // treats that side as missing.
    static const std::pair<std::string_view, float> kUnits[] = {
        {"", 1.f}, {"px", 1.f}, {"pt", 96.f / 72.f}, {"pc", 16.f}, {"in", 96.f}, {"cm", 96.f / 2.54f}, {"mm", 96.f / 25.4f}};
    for (const auto& [name, factor] : kUnits)
        if (unit == name) return x * factor;
    return std::nullopt;
}

// 0..1, also written as a percentage.
std::optional<float> Fraction(std::string_view v) {
    v = Trim(v);
    const char* p = v.data();
    const char* end = p + v.size();
    float x = 0;
    if (!Number(p, end, x)) return std::nullopt;
    if (p < end && *p == '%') {
        x /= 100.f;
        ++p;
    }
    if (p != end) return std::nullopt;
    // Values out of range are brought in, not refused: "40%" gives 0.4, "1.7" gives 1 and "-2"
    // gives 0.
    return std::clamp(x, 0.f, 1.f);
}

// On a bad token, or at the 1025th number, *ok turns false but the numbers read so far are still
// returned. The callers decide what that means: polylines draw them, while viewBox and dash lists
// discard them.
std::vector<float> NumberList(std::string_view v, bool* ok) {
    std::vector<float> out;
    const char* p = v.data();
    const char* end = p + v.size();
    *ok = true;
    for (;;) {
        SkipSeparators(p, end);
        if (p >= end) break;
        float x = 0;
        if (!Number(p, end, x) || out.size() >= 1024) {
            *ok = false;
            break;
        }
        if (p < end && *p == '%') ++p;  // tolerated where a list takes lengths; no font or viewport here
        if (p < end && p + 1 < end && p[0] == 'p' && p[1] == 'x') p += 2;
        out.push_back(x);
    }
    return out;
}

// Gives nullopt for text it cannot read, which lets ApplyPaint leave the inherited paint in place.
std::optional<Colour> ParseColour(std::string_view v) {
    v = Trim(v);
    auto byte = [](int x) { return float(x) / 255.f; };
    if (!v.empty() && v[0] == '#') {
        std::string_view h = v.substr(1);
        int d[6];
        if (h.size() != 3 && h.size() != 6) return std::nullopt;
        for (size_t i = 0; i < h.size(); ++i)
            if ((d[i] = HexDigit(h[i])) < 0) return std::nullopt;
        // A short digit stands for itself written twice, and a factor of 17 does that: f is 15 *
        // 17 = 255, and 8 is 136, or 0x88.
        if (h.size() == 3) return Colour{byte(d[0] * 17), byte(d[1] * 17), byte(d[2] * 17)};
        return Colour{byte(d[0] * 16 + d[1]), byte(d[2] * 16 + d[3]), byte(d[4] * 16 + d[5])};
    }
    // Colour names and rgb( match in any letter case through this lowered copy. The pointers below
    // run into it, so it has to stay alive until the end of the function.
    const std::string name = AsciiLower(v);
    if (name.rfind("rgb(", 0) == 0 && name.back() == ')') {
        const char* p = name.data() + 4;
        // The closing bracket is left out of the range, so reaching `end` after the third channel
        // proves that nothing else stands inside the brackets.
        const char* end = name.data() + name.size() - 1;
        float c[3];
        for (float& x : c) {
            if (!Number(p, end, x)) return std::nullopt;
            SkipSpaces(p, end);
            if (p < end && *p == '%') {
                // Percentages are first put on the 0..255 scale: 50% becomes 127.5, and the
                // division below makes that 0.5.
                x = x * 255.f / 100.f;
                ++p;
            }
            x = std::clamp(x, 0.f, 255.f) / 255.f;
        }
        SkipSpaces(p, end);
        if (p != end) return std::nullopt;
        return Colour{c[0], c[1], c[2]};
    }
    static const std::pair<std::string_view, uint32_t> kNames[] = {
        {"black", 0x000000},  {"white", 0xFFFFFF},  {"red", 0xFF0000},     {"lime", 0x00FF00},   {"green", 0x008000},
        {"blue", 0x0000FF},   {"yellow", 0xFFFF00}, {"cyan", 0x00FFFF},    {"aqua", 0x00FFFF},   {"magenta", 0xFF00FF},
        {"fuchsia", 0xFF00FF}, {"gray", 0x808080},  {"grey", 0x808080},    {"silver", 0xC0C0C0}, {"maroon", 0x800000},
        {"olive", 0x808000},  {"navy", 0x000080},   {"purple", 0x800080},  {"teal", 0x008080},   {"orange", 0xFFA500},
        {"gold", 0xFFD700},   {"pink", 0xFFC0CB},   {"brown", 0xA52A2A},   {"darkgray", 0xA9A9A9}, {"darkgrey", 0xA9A9A9},
        {"lightgray", 0xD3D3D3}, {"lightgrey", 0xD3D3D3}, {"transparent", 0x000000}};
    for (const auto& [n, rgb] : kNames)
        if (name == n) return Colour{byte(int(rgb >> 16)), byte(int((rgb >> 8) & 255)), byte(int(rgb & 255))};
    return std::nullopt;
}

// ---------------------------------------------------------------------------------------------
// Transforms

std::optional<Affine> Inverse(const Affine& m) {
    // Worked in double because the two products can nearly cancel. A transform that flattens the
    // plane, such as a scale by 0, has no inverse, and PaintPath then paints nothing.
    const double det = double(m.a) * m.d - double(m.b) * m.c;
    if (!std::isfinite(det) || std::fabs(det) < 1e-12) return std::nullopt;
    const double ia = m.d / det, ib = -m.b / det, ic = -m.c / det, id = m.a / det;
    // The new translation is the old one sent through the inverted linear part and negated, so
    // that the inverse takes the point (m.e, m.f) back to the origin.
    return Affine{float(ia), float(ib), float(ic), float(id), float(-(ia * m.e + ic * m.f)), float(-(ib * m.e + id * m.f))};
}

std::optional<Affine> ParseTransform(std::string_view v) {
    // Empty text gives the identity. A single bad function refuses the whole list, and the callers
    // then keep their default transform and note the text.
    Affine m;
    const char* p = v.data();
    const char* end = p + v.size();
    for (;;) {
        SkipSeparators(p, end);
        if (p >= end) return m;
        const char* nameStart = p;
        while (p < end && ((*p >= 'a' && *p <= 'z') || (*p >= 'A' && *p <= 'Z'))) ++p;
        std::string_view name(nameStart, static_cast<size_t>(p - nameStart));
        SkipSpaces(p, end);
        if (p >= end || *p != '(') return std::nullopt;
        ++p;
        float a[6];
        int n = 0;
        for (;;) {
            SkipSeparators(p, end);
            if (p < end && *p == ')') break;
            // A seventh number is refused before it could be written past the end of `a`.
            if (n == 6 || !Number(p, end, a[n])) return std::nullopt;
            ++n;
        }
        ++p;
        Affine t;
        // With one value, translate leaves y alone and scale uses the same factor for both axes.
        // Any other name or number of values, such as rotate with two, is an error.
        if (name == "matrix" && n == 6) t = {a[0], a[1], a[2], a[3], a[4], a[5]};
        else if (name == "translate" && (n == 1 || n == 2)) t = Affine::Translate(a[0], n == 2 ? a[1] : 0);
        else if (name == "scale" && (n == 1 || n == 2)) t = Affine::Scale(a[0], n == 2 ? a[1] : a[0]);
        else if (name == "rotate" && n == 1) t = Affine::Rotate(a[0]);
        else if (name == "rotate" && n == 3)
            t = Affine::Translate(a[1], a[2]) * Affine::Rotate(a[0]) * Affine::Translate(-a[1], -a[2]);
        else if (name == "skewX" && n == 1) t = {1, 0, std::tan(a[0] * kPi / 180.f), 1, 0, 0};
        else if (name == "skewY" && n == 1) t = {1, std::tan(a[0] * kPi / 180.f), 0, 1, 0, 0};
        else return std::nullopt;
        // Multiplying on the right makes the last function act on a point first. "translate(10)
        // scale(2)" takes x = 3 to 2 * 3 + 10 = 16.
        m = m * t;
    }
}

// ---------------------------------------------------------------------------------------------
// Outlines in user space

class PathBuilder {
public:
    // Commands are appended to the caller's vector. The builder itself remembers the current point
    // and the start of the contour, and ParsePathData resolves relative coordinates against that
    // current point.
    explicit PathBuilder(std::vector<Cmd>& out) : out_(out) {}

    void Move(Point p) {
        out_.push_back({Op::Move, {p, {}, {}}});
        cur_ = start_ = p;
        open_ = true;
    }
    void Line(Point p) {
        Begin();
        out_.push_back({Op::Line, {p, {}, {}}});
        cur_ = p;
    }
    void Cubic(Point c1, Point c2, Point p) {
        Begin();
        out_.push_back({Op::Cubic, {c1, c2, p}});
        cur_ = p;
    }
    void Quad(Point c, Point p) {
        // A quadratic equals the cubic whose control points lie two thirds of the way from each
        // end towards the single control. Along one axis, ends 0 and 6 with control 3 give
        // controls 2 and 4.
        const Point c1{cur_.x + 2.f / 3.f * (c.x - cur_.x), cur_.y + 2.f / 3.f * (c.y - cur_.y)};
        const Point c2{p.x + 2.f / 3.f * (c.x - p.x), p.y + 2.f / 3.f * (c.y - p.y)};
        Cubic(c1, c2, p);
    }
    void Close() {
        if (!open_) return;
        out_.push_back({Op::Close, {}});
        // The current point goes back to the contour's start, so a relative command after the
        // close counts from there.
        cur_ = start_;
        open_ = false;
    }
    // The elliptical arc of SVG's endpoint form, as cubic pieces of at most a quarter turn.
    void Arc(float rx, float ry, float angleDegrees, bool large, bool sweep, Point to) {
        const double x1 = cur_.x, y1 = cur_.y, x2 = to.x, y2 = to.y;
        // Two equal ends do not fix an ellipse, so nothing is drawn, as SVG has it.
        if (x1 == x2 && y1 == y2) return;
        double a = std::fabs(rx), b = std::fabs(ry);
        // Without both radii there is no ellipse, and dividing by them below would fail; the arc
        // becomes a straight line.
        if (a == 0 || b == 0) {
            Line(to);
            return;
        }
        const double phi = angleDegrees * std::numbers::pi / 180.0, cs = std::cos(phi), sn = std::sin(phi);
        const double hx = (x1 - x2) / 2, hy = (y1 - y2) / 2;
        // Half the chord, turned into the ellipse's own axes. The centre is worked out in this
        // frame, relative to the middle of the chord, and turned back afterwards.
        const double xp = cs * hx + sn * hy, yp = -sn * hx + cs * hy;
        const double lambda = xp * xp / (a * a) + yp * yp / (b * b);
        // Above 1 the ellipse is too small to reach both ends, so both radii grow by one factor
        // until it just does. Radii of 1 with ends 4 apart give lambda = 4, and the radii become
        // 2.
        if (lambda > 1) {
            a *= std::sqrt(lambda);
            b *= std::sqrt(lambda);
        }
        const double num = a * a * b * b - a * a * yp * yp - b * b * xp * xp;
        const double den = a * a * yp * yp + b * b * xp * xp;
        // When the radii have just been enlarged, num should be 0 but can round to slightly less,
        // which the square root must not see.
        double k = den > 0 ? std::sqrt(std::max(0.0, num / den)) : 0;
        // Two ellipses of these radii pass through both ends, with their centres on opposite sides
        // of the chord. The two flags pick one of them: equal flags take the negative root.
        if (large == sweep) k = -k;
        const double cxp = k * a * yp / b, cyp = -k * b * xp / a;
        const double cx = cs * cxp - sn * cyp + (x1 + x2) / 2, cy = sn * cxp + cs * cyp + (y1 + y2) / 2;
        auto angle = [](double ux, double uy, double vx, double vy) { return std::atan2(ux * vy - uy * vx, ux * vx + uy * vy); };
        const double ux = (xp - cxp) / a, uy = (yp - cyp) / b, vx = (-xp - cxp) / a, vy = (-yp - cyp) / b;
        // Both angles are measured on the unit circle that the radii stretch into the ellipse:
        // theta is where the arc starts and delta how far it turns.
        const double theta = angle(1, 0, ux, uy);
        double delta = angle(ux, uy, vx, vy);
        // atan2 answers within half a turn either way, so a full turn is added or taken off when
        // its sign disagrees with `sweep`. A turn of 90 degrees with sweep off becomes -270.
        if (!sweep && delta > 0) delta -= 2 * std::numbers::pi;
        if (sweep && delta < 0) delta += 2 * std::numbers::pi;
        // One cubic for each quarter turn begun. The 1e-9 keeps an exact half turn at 2 pieces
        // when the division lands a hair above 2.
        const int n = std::clamp(static_cast<int>(std::ceil(std::fabs(delta) / (std::numbers::pi / 2) - 1e-9)), 1, 4);
        // h is the handle length, as a share of the radius, that makes a cubic follow a circular
        // arc. A quarter turn gives 4/3 * tan(22.5 degrees) = 0.5523, the constant used in
        // Ellipse. A negative step makes h negative too, so the handles point along the direction
        // of travel.
        const double step = delta / n, h = 4.0 / 3.0 * std::tan(step / 4);
        auto at = [&](double t) {
            return Point{float(cx + a * cs * std::cos(t) - b * sn * std::sin(t)), float(cy + a * sn * std::cos(t) + b * cs * std::sin(t))};
        };
        auto tangent = [&](double t) {
            return Point{float(-a * cs * std::sin(t) - b * sn * std::cos(t)), float(-a * sn * std::sin(t) + b * cs * std::cos(t))};
        };
        for (int i = 0; i < n; ++i) {
            const double t0 = theta + i * step, t1 = t0 + step;
            const Point p0 = cur_, d0 = tangent(t0), d1 = tangent(t1);
            // The last piece ends on the given point itself, not on a computed one, so that
            // rounding cannot shift where the next command starts.
            const Point p1 = i == n - 1 ? to : at(t1);
            Cubic({p0.x + float(h) * d0.x, p0.y + float(h) * d0.y}, {p1.x - float(h) * d1.x, p1.y - float(h) * d1.y}, p1);
        }
    }

    Point current() const { return cur_; }

    // Four quarter arcs, from the point at cx + rx by way of cy + ry and back. The starting point
    // matters to dashed strokes, whose pattern begins there.
    void Ellipse(float cx, float cy, float rx, float ry) {
        constexpr float k = 0.5522847498f;
        Move({cx + rx, cy});
        Cubic({cx + rx, cy + k * ry}, {cx + k * rx, cy + ry}, {cx, cy + ry});
        Cubic({cx - k * rx, cy + ry}, {cx - rx, cy + k * ry}, {cx - rx, cy});
        Cubic({cx - rx, cy - k * ry}, {cx - k * rx, cy - ry}, {cx, cy - ry});
        Cubic({cx + k * rx, cy - ry}, {cx + rx, cy - k * ry}, {cx + rx, cy});
        Close();
    }

    // Starts on the top side and runs towards x + w, with y growing downwards. Shape holds rx to w
    // / 2 and ry to h / 2; with larger radii the straight sides would run backwards.
    void Rect(float x, float y, float w, float h, float rx, float ry) {
        if (rx <= 0 || ry <= 0) {
            Move({x, y});
            Line({x + w, y});
            Line({x + w, y + h});
            Line({x, y + h});
            Close();
            return;
        }
        // The control points are measured from the corner here, not from the end of the side,
        // hence 1 minus the handle length.
        constexpr float k = 1 - 0.5522847498f;
        Move({x + rx, y});
        Line({x + w - rx, y});
        Cubic({x + w - k * rx, y}, {x + w, y + k * ry}, {x + w, y + ry});
        Line({x + w, y + h - ry});
        Cubic({x + w, y + h - k * ry}, {x + w - k * rx, y + h}, {x + w - rx, y + h});
        Line({x + rx, y + h});
        Cubic({x + k * rx, y + h}, {x, y + h - k * ry}, {x, y + h - ry});
        Line({x, y + ry});
        Cubic({x, y + k * ry}, {x + k * rx, y}, {x + rx, y});
        Close();
    }

private:
    // Drawing that goes on after a Close gets an explicit Move to the current point. Flatten
    // depends on it, because it ignores a Line or Cubic that has no open line.
    void Begin() {
        if (!open_) Move(cur_);
    }

    std::vector<Cmd>& out_;
    Point cur_{}, start_{};
    bool open_ = false;
};

// Path data; false at the first error, keeping what came before it (as SVG asks).
bool ParsePathData(std::string_view d, std::vector<Cmd>& out) {
    PathBuilder b(out);
    const char* p = d.data();
    const char* end = p + d.size();
    // `cmd` is the command in force, which repeats while more numbers follow. `previous`, below,
    // is the last command carried out, as a capital letter, for S and T to look back on.
    char cmd = 0;
    Point lastCubic{}, lastQuad{};
    char previous = 0;
    bool started = false;
    for (;;) {
        SkipSeparators(p, end);
        if (p >= end) return true;
        // strchr also finds the zero that ends its list, so a zero byte in the text has to be
        // ruled out separately.
        if (std::strchr("MmZzLlHhVvCcSsQqTtAa", *p) && *p != 0) {
            cmd = *p++;
        } else if (!StartsNumber(*p) || cmd == 0 || cmd == 'Z' || cmd == 'z') {
            // A number needs a command that takes numbers. After Z nothing would consume it, and
            // the loop would look at the same character for ever.
            return false;
        }
        if (!started && cmd != 'M' && cmd != 'm') return false;
        started = true;
        const bool rel = cmd >= 'a' && cmd <= 'z';
        // A copy from before the command is carried out: in a relative command the control points
        // and the end point alike count from here.
        const Point cur = b.current();
        auto abs = [&](float x, float y) { return rel ? Point{cur.x + x, cur.y + y} : Point{x, y}; };
        float v[7];
        auto numbers = [&](int n) {
            for (int i = 0; i < n; ++i)
                if (!Number(p, end, v[i])) return false;
            return true;
        };
        const char upper = static_cast<char>(rel ? cmd - 'a' + 'A' : cmd);
        switch (upper) {
            case 'M':
                if (!numbers(2)) return false;
                b.Move(abs(v[0], v[1]));
                cmd = rel ? 'l' : 'L';  // further pairs draw lines
                break;
            case 'Z':
                b.Close();
                break;
            case 'L':
                if (!numbers(2)) return false;
                b.Line(abs(v[0], v[1]));
                break;
            case 'H':
                if (!numbers(1)) return false;
                b.Line({rel ? cur.x + v[0] : v[0], cur.y});
                break;
            case 'V':
                if (!numbers(1)) return false;
                b.Line({cur.x, rel ? cur.y + v[0] : v[0]});
                break;
            case 'C':
                if (!numbers(6)) return false;
                lastCubic = abs(v[2], v[3]);
                b.Cubic(abs(v[0], v[1]), lastCubic, abs(v[4], v[5]));
                break;
            case 'S': {
                if (!numbers(4)) return false;
                // The last control point is mirrored through the current point so that the curve
                // goes on smoothly: a control at 8 and a current point at 10 give 12. After
                // anything but C or S the current point itself serves as the control.
                const Point c1 = (previous == 'C' || previous == 'S') ? Point{2 * cur.x - lastCubic.x, 2 * cur.y - lastCubic.y} : cur;
                lastCubic = abs(v[0], v[1]);
                b.Cubic(c1, lastCubic, abs(v[2], v[3]));
                break;
            }
            case 'Q':
                if (!numbers(4)) return false;
                lastQuad = abs(v[0], v[1]);
                b.Quad(lastQuad, abs(v[2], v[3]));
                break;
            case 'T':
                if (!numbers(2)) return false;
                // The mirrored control is stored in turn, so a chain of T commands keeps
                // mirroring. Without a Q or T before it, the control falls on the current point
                // and the piece is a straight line.
                lastQuad = (previous == 'Q' || previous == 'T') ? Point{2 * cur.x - lastQuad.x, 2 * cur.y - lastQuad.y} : cur;
                b.Quad(lastQuad, abs(v[0], v[1]));
                break;
            case 'A': {
                bool large = false, sweep = false;
                // The tests run from left to right, which is the order in the text: radii and
                // rotation, the two flags, then the end point.
                if (!numbers(3) || !Flag(p, end, large) || !Flag(p, end, sweep) || !Number(p, end, v[3]) || !Number(p, end, v[4]))
                    return false;
                b.Arc(v[0], v[1], v[2], large, sweep, abs(v[3], v[4]));
                break;
            }
        }
        previous = upper;
    }
}

// ---------------------------------------------------------------------------------------------
// The document

struct Attribute {
    std::string name;
    std::string value;
};

// An ampersand that starts no entity known here is copied as it stands, and the characters after
// it are read as plain text.
std::string DecodeEntities(std::string_view v) {
    std::string out;
    out.reserve(v.size());
    for (size_t i = 0; i < v.size(); ++i) {
        if (v[i] != '&') {
            out += v[i];
            continue;
        }
        const size_t semi = v.find(';', i);
        // A semicolon more than 10 characters away is taken to belong to something else.
        if (semi == std::string_view::npos || semi - i > 10) {
            out += v[i];
            continue;
        }
        std::string_view e = v.substr(i + 1, semi - i - 1);
        static const std::pair<std::string_view, char> kNamed[] = {{"amp", '&'}, {"lt", '<'}, {"gt", '>'}, {"quot", '"'}, {"apos", '\''}};
        bool done = false;
        for (const auto& [n, c] : kNamed)
            if (e == n) out += c, done = true;
        if (!done && e.size() > 1 && e[0] == '#') {
            unsigned code = 0;
            const bool hex = e[1] == 'x' || e[1] == 'X';
            auto r = std::from_chars(e.data() + (hex ? 2 : 1), e.data() + e.size(), code, hex ? 16 : 10);
            // The digits must fill the entity to its end: "&#65;" and "&#x41;" both give A, while
            // "&#6z;" stays as text.
            if (r.ec == std::errc() && r.ptr == e.data() + e.size()) {
                out += code < 128 ? static_cast<char>(code) : '?';  // only ASCII matters to the values read here
                done = true;
            }
        }
        if (!done) {
            out += v[i];
            continue;
        }
        i = semi;
    }
    return out;
}

// Serves a single Run: the stack, notes and element count are not reset, and the finished document
// is handed away. The text is held as a view and must outlive the parser.
class Parser {
public:
    explicit Parser(std::string_view text) : text_(text) {}

    std::unique_ptr<SvgDocument> Run(std::string* error);

private:
    // Group accepts shapes and further groups, Gradient accepts stops, and gradients are accepted
    // in Group and Defs alike. Inside Skip and Leaf nothing is recorded, but the elements are
    // still counted and their end tags must still match.
    enum class Context : uint8_t { Group, Defs, Gradient, Skip, Leaf };
    struct Frame {
        std::string name;
        Context context;
        uint32_t node = 0;      // Group: its node
        int gradient = -1;      // Gradient: its record
        Style style;            // what children inherit
    };

    bool Fail(std::string why) {
        error_ = std::move(why);
        return false;
    }
    // Gathers what was read but is not honoured. Repeats share one entry, which Run writes out as
    // the text followed by its count.
    void Note(const std::string& what) { ++notes_[what]; }

    bool Element(std::string_view name, std::vector<Attribute>& attrs, bool selfClosing);
    bool Root(std::vector<Attribute>& attrs);
    // Presentation attributes onto a style; false when `name` is not one.
    bool ApplyStyle(Style& s, std::string_view name, const std::string& value);
    bool ApplyPaint(Paint& paint, const std::string& value, std::string_view what);
    void ExpandStyle(std::vector<Attribute>& attrs);
    bool Shape(std::string_view name, const std::vector<Attribute>& attrs, Node& node);

    std::string_view text_;
    std::string error_;
    std::vector<Frame> stack_;
    std::map<std::string, int> notes_;
    size_t elements_ = 0;
    std::unique_ptr<SvgDocument> doc_;
};

void Parser::ExpandStyle(std::vector<Attribute>& attrs) {
    // A copy and not a view, because pushing onto `attrs` below can move the strings that a view
    // would point into.
    std::string style;
    for (const Attribute& a : attrs)
        if (a.name == "style") style = a.value;
    if (style.empty()) return;
    // Declarations of the style attribute come after the attributes, so that they win.
    std::string_view rest(style);
    while (!rest.empty()) {
        const size_t semi = rest.find(';');
        std::string_view decl = rest.substr(0, semi);
        rest = semi == std::string_view::npos ? std::string_view() : rest.substr(semi + 1);
        const size_t colon = decl.find(':');
        // A piece without a colon, such as the empty one in ";;", is passed over.
        if (colon == std::string_view::npos) continue;
        attrs.push_back({std::string(Trim(decl.substr(0, colon))), std::string(Trim(decl.substr(colon + 1)))});
    }
}

// Returns true whatever the value is, since the attribute's name was recognised. A value that
// cannot be read leaves the paint as it was, normally the one inherited from the parent.
bool Parser::ApplyPaint(Paint& paint, const std::string& value, std::string_view what) {
    std::string_view v = Trim(value);
    if (v == "none") {
        paint = Paint{};
        return true;
    }
    if (v.rfind("url(", 0) == 0) {
        const size_t close = v.find(')');
        if (close == std::string_view::npos) return true;
        std::string_view id = Trim(v.substr(4, close - 4));
        // Quotes within the brackets are removed by cutting the first and the last character; a
        // lone quote leaves an empty id.
        if (!id.empty() && (id.front() == '\'' || id.front() == '"')) id = id.substr(1, id.size() >= 2 ? id.size() - 2 : 0);
        if (!id.empty() && id.front() == '#') id.remove_prefix(1);
        Paint p;
        p.kind = Paint::Kind::Gradient;
        p.ref = std::string(id);
        // In "url(#a) red" the red is kept aside for the case that Run finds no gradient called a.
        std::string_view fallback = Trim(v.substr(close + 1));
        if (auto c = ParseColour(fallback)) {
            p.hasFallback = true;
            p.fallback = *c;
        }
        paint = std::move(p);
        return true;
    }
    // Leaving the paint alone is enough for "inherit", because the style began as a copy of the
    // parent's.
    if (v == "currentColor" || v == "inherit") {
        if (v == "currentColor") Note("paint currentColor");
        return true;
    }
    if (auto c = ParseColour(v)) {
        paint = Paint{};
        paint.kind = Paint::Kind::Solid;
        paint.colour = *c;
    } else {
        Note(std::string(what) + " colour '" + std::string(v.substr(0, 32)) + "'");
    }
    return true;
}

// A known name returns true even when its value is unusable, and the value already in the style
// then stays. False tells Element to go on and try the name as a transform, opacity or the like.
bool Parser::ApplyStyle(Style& s, std::string_view name, const std::string& value) {
    auto fraction = [&](float& into) {
        if (auto f = Fraction(value)) into = *f;
    };
    if (name == "fill") return ApplyPaint(s.fill, value, "fill");
    if (name == "stroke") return ApplyPaint(s.stroke, value, "stroke");
    if (name == "fill-opacity") return fraction(s.fillOpacity), true;
    if (name == "stroke-opacity") return fraction(s.strokeOpacity), true;
    if (name == "stroke-width") {
        if (auto w = PlainNumber(value); w && *w >= 0) s.strokeWidth = *w;
        return true;
    }
    if (name == "stroke-miterlimit") {
        if (auto m = PlainNumber(value); m && *m >= 1) s.miterLimit = *m;
        return true;
    }
    if (name == "stroke-dashoffset") {
        if (auto o = PlainNumber(value)) s.dashOffset = *o;
        return true;
    }
    if (name == "fill-rule") {
        std::string_view v = Trim(value);
        if (v == "evenodd") s.fillRule = FillRule::EvenOdd;
        else if (v == "nonzero") s.fillRule = FillRule::NonZero;
        return true;
    }
    if (name == "stroke-linecap") {
        std::string_view v = Trim(value);
        if (v == "butt") s.cap = Cap::Butt;
        else if (v == "round") s.cap = Cap::Round;
        else if (v == "square") s.cap = Cap::Square;
        return true;
    }
    if (name == "stroke-linejoin") {
        std::string_view v = Trim(value);
        if (v == "miter" || v == "miter-clip" || v == "arcs") s.join = Join::Miter;
        else if (v == "round") s.join = Join::Round;
        else if (v == "bevel") s.join = Join::Bevel;
        return true;
    }
    if (name == "stroke-dasharray") {
        std::string_view v = Trim(value);
        if (v == "none") {
            s.dashes.clear();
            return true;
        }
        bool ok = false;
        std::vector<float> d = NumberList(v, &ok);
        float sum = 0;
        for (float x : d) {
            if (x < 0) ok = false;
            sum += x;
        }
        if (!ok || d.empty() || !(sum > 0)) {
            s.dashes.clear();  // an invalid or all-zero list draws a solid line
            return true;
        }
        if (d.size() % 2) d.insert(d.end(), d.begin(), d.end());
        s.dashes = std::move(d);
        return true;
    }
    return false;
}

// Settles the picture's size and the viewBox mapping, then creates node 0 and the first frame on
// the stack, which the later elements hang from.
bool Parser::Root(std::vector<Attribute>& attrs) {
    doc_ = std::make_unique<SvgDocument>();
    float w = -1, h = -1;  // missing while not positive
    bool hasBox = false;
    std::array<float, 4> box{};
    std::string_view align = "xMidYMid", meetOrSlice = "meet";
    std::string aspectText;
    for (const Attribute& a : attrs) {
        if (a.name == "width") w = Length(a.value).value_or(-1);
        else if (a.name == "height") h = Length(a.value).value_or(-1);
        else if (a.name == "viewBox") {
            bool ok = false;
            std::vector<float> v = NumberList(a.value, &ok);
            // A box without a positive width and height would make the scales below divide by
            // zero, so it is noted and otherwise ignored.
            if (ok && v.size() == 4 && v[2] > 0 && v[3] > 0) {
                box = {v[0], v[1], v[2], v[3]};
                hasBox = true;
            } else {
                Note("viewBox '" + a.value.substr(0, 40) + "'");
            }
        } else if (a.name == "preserveAspectRatio") {
            aspectText = a.value;
        }
    }
    if (!aspectText.empty()) {
        std::string_view v = Trim(aspectText);
        if (v.rfind("defer", 0) == 0) v = Trim(v.substr(5));
        // Splits a value such as "xMidYMid slice" at its first space. Without a second word,
        // "meet" applies.
        const size_t sp = v.find(' ');
        align = v.substr(0, sp);
        meetOrSlice = sp == std::string_view::npos ? "meet" : Trim(v.substr(sp));
    }
    // A usable width or height on the element wins, and the viewBox fills in whichever is missing
    // with its own number. A width of 100 and a 50 x 20 box give a picture of 100 x 20.
    if (!(w > 0) && hasBox) w = box[2];
    if (!(h > 0) && hasBox) h = box[3];
    if (!(w > 0) || !(h > 0)) return Fail("no size: neither width and height nor a viewBox");
    doc_->width = w;
    doc_->height = h;
    if (hasBox) {
        const auto [bx, by, bw, bh] = box;
        float sx = w / bw, sy = h / bh;
        float tx = -bx * sx, ty = -by * sy;
        // With "none" each axis stretches by itself. Otherwise one scale serves both: the smaller
        // shows the whole box, the larger fills the picture. A 10 x 10 box in a 200 x 100 picture
        // gets scale 10 with meet, and xMid moves it right by half of the 100 left over. With
        // slice the leftover is negative and the box hangs over the edges.
        if (align != "none") {
            const float s = meetOrSlice == "slice" ? std::max(sx, sy) : std::min(sx, sy);
            const float extraX = w - bw * s, extraY = h - bh * s;
            const float fx = align.find("xMid") != std::string_view::npos ? 0.5f : align.find("xMax") != std::string_view::npos ? 1.f : 0.f;
            const float fy = align.find("YMid") != std::string_view::npos ? 0.5f : align.find("YMax") != std::string_view::npos ? 1.f : 0.f;
            sx = sy = s;
            tx = -bx * s + extraX * fx;
            ty = -by * s + extraY * fy;
        }
        doc_->viewBox = {sx, 0, 0, sy, tx, ty};
    }
    Node root;
    root.group = true;
    for (const Attribute& a : attrs) {
        if (a.name == "opacity") {
            if (auto o = Fraction(a.value)) root.opacity = *o;
        } else {
            ApplyStyle(root.style, a.name, a.value);
        }
    }
    doc_->nodes.push_back(std::move(root));
    // The style is read back from the stored node, because `root` has been moved from by now.
    stack_.push_back({"svg", Context::Group, 0, -1, doc_->nodes[0].style});
    return true;
}

// Fills node.path from the attributes. False means that there is nothing to draw, and Element then
// adds no node for the shape.
bool Parser::Shape(std::string_view name, const std::vector<Attribute>& attrs, Node& node) {
    // The keys are views of the names in `attrs`, which does not change while this map lives.
    std::map<std::string_view, float> num;
    const std::string* d = nullptr;
    const std::string* points = nullptr;
    for (const Attribute& a : attrs) {
        if (a.name == "d") d = &a.value;
        else if (a.name == "points") points = &a.value;
        else if (a.name == "x" || a.name == "y" || a.name == "width" || a.name == "height" || a.name == "rx" || a.name == "ry" ||
                 a.name == "cx" || a.name == "cy" || a.name == "r" || a.name == "x1" || a.name == "y1" || a.name == "x2" || a.name == "y2") {
            if (auto v = PlainNumber(a.value)) num[a.name] = *v;
            else Note("attribute " + std::string(a.name) + " '" + a.value.substr(0, 24) + "'");
        }
    }
    auto get = [&](std::string_view k, float fallback = 0) {
        auto it = num.find(k);
        return it == num.end() ? fallback : it->second;
    };
    auto has = [&](std::string_view k) { return num.count(k) > 0; };
    PathBuilder b(node.path);
    if (name == "path") {
        // Commands read before an error stay in node.path, so the shape is drawn up to that point.
        if (d && !ParsePathData(*d, node.path)) Note("path data error");
    } else if (name == "rect") {
        const float w = get("width"), h = get("height");
        if (w <= 0 || h <= 0) return false;
        // -1 stands for a radius not given. One missing radius copies the other, and with both
        // missing the corners are square. rx = 4 alone gives 4 and 4, each then held to half its
        // side.
        float rx = get("rx", -1), ry = get("ry", -1);
        if (rx < 0 && ry < 0) rx = ry = 0;
        else if (rx < 0) rx = ry;
        else if (ry < 0) ry = rx;
        b.Rect(get("x"), get("y"), w, h, std::min(rx, w / 2), std::min(ry, h / 2));
    } else if (name == "circle") {
        const float r = get("r");
        if (r <= 0) return false;
        b.Ellipse(get("cx"), get("cy"), r, r);
    } else if (name == "ellipse") {
        float rx = get("rx", -1), ry = get("ry", -1);
        if (rx < 0) rx = ry;  // an automatic radius takes the other one
        if (ry < 0) ry = rx;
        if (rx <= 0 || ry <= 0) return false;
        b.Ellipse(get("cx"), get("cy"), rx, ry);
    } else if (name == "line") {
        // A line needs at least one coordinate of its own; those it lacks count as 0.
        if (!has("x1") && !has("x2") && !has("y1") && !has("y2")) return false;
        b.Move({get("x1"), get("y1")});
        b.Line({get("x2"), get("y2")});
    } else {  // polyline, polygon
        if (!points) return false;
        bool ok = false;
        // `ok` is not consulted, so the pairs before a bad token are still drawn. An odd number at
        // the end is dropped, and fewer than two points draw nothing.
        std::vector<float> v = NumberList(*points, &ok);
        if (v.size() < 4) return false;
        for (size_t i = 0; i + 1 < v.size(); i += 2) {
            if (i == 0) b.Move({v[0], v[1]});
            else b.Line({v[i], v[i + 1]});
        }
        if (name == "polygon") b.Close();
    }
    return !node.path.empty();
}

bool Parser::Element(std::string_view name, std::vector<Attribute>& attrs, bool selfClosing) {
    // Counts each start tag, including those inside parts that are not drawn, so the limit bounds
    // the parsing work as well.
    if (++elements_ > SvgPicture::kMaxElements) return Fail("more than " + std::to_string(SvgPicture::kMaxElements) + " elements");
    // An empty stack means that no root is open, so this must be the root itself.
    if (stack_.empty()) {
        if (doc_) return Fail("content after the root element");
        if (name != "svg") return Fail("the root element is <" + std::string(name.substr(0, 32)) + ">, not <svg>");
        ExpandStyle(attrs);
        if (!Root(attrs)) return false;
        // A root that closes itself leaves no open element, and Run takes the empty stack as the
        // end of the picture.
        if (selfClosing) stack_.clear();
        return true;
    }
    if (stack_.size() >= static_cast<size_t>(SvgPicture::kMaxDepth)) return Fail("elements nested deeper than " + std::to_string(SvgPicture::kMaxDepth));
    // Holds only until the push_back at the end of this function, which may move the frames.
    Frame& parent = stack_.back();
    // Skip is the starting value, so an element that no branch below gives another context hides
    // everything inside it.
    Frame frame{std::string(name), Context::Skip, 0, -1, parent.style};
    ExpandStyle(attrs);
    const bool shape = name == "path" || name == "rect" || name == "circle" || name == "ellipse" || name == "line" ||
                       name == "polyline" || name == "polygon";

    // The order of the tests matters. Gradients are matched before the branch for Defs, so they
    // are recorded both inside and outside defs, and the unknown elements are left for last.
    if (parent.context == Context::Skip || parent.context == Context::Leaf) {
        // inside something not drawn
    } else if (name == "linearGradient") {
        Gradient g;
        for (const Attribute& a : attrs) {
            std::string_view v = Trim(a.value);
            auto value = [&]() -> std::optional<float> {
                if (!v.empty() && v.back() == '%') {
                    if (auto f = PlainNumber(v.substr(0, v.size() - 1))) return *f / 100.f;
                    return std::nullopt;
                }
                return PlainNumber(v);
            };
            if (a.name == "id") g.id = a.value;
            else if (a.name == "x1") g.x1 = value().value_or(g.x1);
            else if (a.name == "y1") g.y1 = value().value_or(g.y1);
            else if (a.name == "x2") g.x2 = value().value_or(g.x2);
            else if (a.name == "y2") g.y2 = value().value_or(g.y2);
            else if (a.name == "gradientUnits") g.userSpace = v == "userSpaceOnUse";
            else if (a.name == "gradientTransform") {
                if (auto t = ParseTransform(a.value)) g.transform = *t;
                else Note("transform '" + a.value.substr(0, 32) + "'");
            } else if (a.name == "href" || a.name == "xlink:href") Note("gradient href");
            else if (a.name == "spreadMethod" && v != "pad") Note("spreadMethod " + std::string(v.substr(0, 16)));
        }
        doc_->gradients.push_back(std::move(g));
        frame.context = Context::Gradient;
        // Kept as an index, since a later gradient may move the whole vector.
        frame.gradient = static_cast<int>(doc_->gradients.size()) - 1;
    } else if (name == "stop") {
        if (parent.context == Context::Gradient) {
            Stop s;
            std::optional<Colour> colour;
            for (const Attribute& a : attrs) {
                if (a.name == "offset") s.offset = Fraction(a.value).value_or(0);
                else if (a.name == "stop-color") colour = ParseColour(a.value);
                else if (a.name == "stop-opacity") s.opacity = Fraction(a.value).value_or(1);
            }
            if (colour) s.colour = *colour;
            auto& stops = doc_->gradients[static_cast<size_t>(parent.gradient)].stops;
            // Offsets may not run backwards, which the search in Ramp relies on: stops at 0.6 and
            // then 0.3 end up at 0.6 and 0.6.
            if (!stops.empty()) s.offset = std::max(s.offset, stops.back().offset);
            if (stops.size() < 256) stops.push_back(s);
        }
        frame.context = Context::Leaf;
    } else if (parent.context == Context::Gradient) {
        // only stops belong there
    } else if (name == "defs") {
        frame.context = Context::Defs;
    } else if (name == "title" || name == "desc" || name == "metadata") {
        // words about the picture, nothing to draw
    } else if (parent.context == Context::Defs) {
        // referenced content: drawn only where something uses it, which this renderer does not do
        if (shape || name == "g") frame.context = Context::Skip;
        else Note("element <" + std::string(name.substr(0, 32)) + ">");
    } else if (name == "g" || shape) {
        Node node;
        node.group = name == "g";
        node.style = parent.style;
        bool hidden = false;
        for (const Attribute& a : attrs) {
            if (ApplyStyle(node.style, a.name, a.value)) continue;
            if (a.name == "transform") {
                if (auto t = ParseTransform(a.value)) node.transform = *t;
                else Note("transform '" + a.value.substr(0, 32) + "'");
            } else if (a.name == "opacity") {
                if (auto o = Fraction(a.value)) node.opacity = *o;
            } else if (a.name == "display") {
                hidden = hidden || Trim(a.value) == "none";
            } else if (a.name == "visibility") {
                if (Trim(a.value) != "visible") Note("attribute visibility");
            } else if (a.name == "clip-path" || a.name == "mask" || a.name == "filter" || a.name == "marker-start" ||
                       a.name == "marker-mid" || a.name == "marker-end") {
                if (Trim(a.value) != "none") Note("attribute " + std::string(a.name));
            }
        }
        // Copied now because `node` may be moved into the document below, while the frame's
        // children still need the style.
        frame.style = node.style;
        if (node.group) {
            // A hidden group gets no node, and its Skip context keeps its descendants from getting
            // any either.
            frame.context = hidden ? Context::Skip : Context::Group;
            if (!hidden) {
                doc_->nodes.push_back(std::move(node));
                const auto index = static_cast<uint32_t>(doc_->nodes.size() - 1);
                // The parent is looked up again by index, because the push_back above may have
                // moved the nodes.
                doc_->nodes[parent.node].children.push_back(index);
                frame.node = index;
            }
        } else {
            frame.context = Context::Leaf;
            if (!hidden && Shape(name, attrs, node)) {
                doc_->nodes.push_back(std::move(node));
                doc_->nodes[parent.node].children.push_back(static_cast<uint32_t>(doc_->nodes.size() - 1));
                ++doc_->shapes;
            }
        }
    } else {
        Note("element <" + std::string(name.substr(0, 32)) + ">");
    }
    // A self-closing element has no end tag that would take its frame off the stack.
    if (!selfClosing) stack_.push_back(std::move(frame));
    return true;
}

// Walks the text once, passing over any characters between tags. A failure returns null and gives
// its reason through `error`; Fail merely stores the reason until Run hands it on.
std::unique_ptr<SvgDocument> Parser::Run(std::string* error) {
    const char* p = text_.data();
    const char* end = p + text_.size();
    auto fail = [&](std::string why) -> std::unique_ptr<SvgDocument> {
        if (error) *error = std::move(why);
        return nullptr;
    };
    auto find = [&](const char* from, std::string_view what) -> const char* {
        std::string_view rest(from, static_cast<size_t>(end - from));
        const size_t at = rest.find(what);
        return at == std::string_view::npos ? nullptr : from + at;
    };
    // A colon counts as part of a name, so "xlink:href" stays in one piece.
    auto nameChar = [](char c) { return !IsSpace(c) && c != '/' && c != '>' && c != '=' && c != '<' && c != '"' && c != '\''; };
    bool closedRoot = false;
    while (p < end) {
        if (*p != '<') {
            ++p;
            continue;
        }
        std::string_view rest(p, static_cast<size_t>(end - p));
        if (rest.starts_with("<!--")) {
            // The search begins behind the opening mark, so the dashes of "<!-->" cannot serve as
            // the closing mark too.
            const char* e = find(p + 4, "-->");
            if (!e) return fail("a comment is not closed");
            p = e + 3;
        } else if (rest.starts_with("<![CDATA[")) {
            const char* e = find(p + 9, "]]>");
            if (!e) return fail("a CDATA section is not closed");
            p = e + 3;
        } else if (rest.starts_with("<?")) {
            const char* e = find(p + 2, "?>");
            if (!e) return fail("a processing instruction is not closed");
            p = e + 2;
        } else if (rest.starts_with("<!")) {
            // A declaration can hold a bracketed part with '>' characters of its own, so only one
            // outside the brackets ends it. Comments and CDATA sections also begin with "<!" and
            // have to be tested before this branch.
            int depth = 0;
            const char* q = p + 2;
            for (; q < end; ++q) {
                if (*q == '[') ++depth;
                else if (*q == ']') --depth;
                else if (*q == '>' && depth <= 0) break;
            }
            if (q >= end) return fail("a declaration is not closed");
            p = q + 1;
        } else if (rest.starts_with("</")) {
            const char* q = p + 2;
            const char* nameStart = q;
            while (q < end && nameChar(*q)) ++q;
            std::string_view name(nameStart, static_cast<size_t>(q - nameStart));
            SkipSpaces(q, end);
            if (q >= end || *q != '>') return fail("an end tag is not closed");
            // Names are compared exactly, letter case included, against the innermost open
            // element: "<g><path></g>" fails here because path is still open.
            if (stack_.empty() || stack_.back().name != name) return fail("the end tag </" + std::string(name.substr(0, 32)) + "> does not match");
            stack_.pop_back();
            if (stack_.empty()) closedRoot = true;
            p = q + 1;
        } else {
            const char* q = p + 1;
            const char* nameStart = q;
            while (q < end && nameChar(*q)) ++q;
            std::string_view name(nameStart, static_cast<size_t>(q - nameStart));
            if (name.empty()) return fail("a '<' starts no tag");
            std::vector<Attribute> attrs;
            bool selfClosing = false;
            for (;;) {
                SkipSpaces(q, end);
                if (q >= end) return fail("a tag is not closed");
                if (*q == '>') {
                    ++q;
                    break;
                }
                if (*q == '/') {
                    if (q + 1 >= end || q[1] != '>') return fail("a tag is not closed");
                    selfClosing = true;
                    q += 2;
                    break;
                }
                const char* an = q;
                while (q < end && nameChar(*q)) ++q;
                std::string_view attrName(an, static_cast<size_t>(q - an));
                SkipSpaces(q, end);
                if (attrName.empty() || q >= end || *q != '=') return fail("a malformed attribute in <" + std::string(name.substr(0, 32)) + ">");
                ++q;
                SkipSpaces(q, end);
                if (q >= end || (*q != '"' && *q != '\'')) return fail("an attribute value without quotes");
                // The value runs to the next quote of the same kind, so the other kind may stand
                // inside it. Entities are decoded after the cut, so an encoded quote does not end
                // the value.
                const char quote = *q++;
                const char* vs = q;
                while (q < end && *q != quote) ++q;
                if (q >= end) return fail("an attribute value is not closed");
                attrs.push_back({std::string(attrName), DecodeEntities(std::string_view(vs, static_cast<size_t>(q - vs)))});
                ++q;
            }
            // A second element after the root is refused. Comments, declarations and end tags take
            // the branches above and do not get here.
            if (closedRoot) return fail("content after the root element");
            if (!Element(name, attrs, selfClosing)) return fail(error_);
            if (selfClosing && stack_.empty()) closedRoot = true;
            p = q;
        }
    }
    if (!doc_) return fail("no <svg> element");
    if (!stack_.empty()) return fail("the text ends before </svg>");
    // Paint servers are found by id wherever they stand in the document.
    std::map<std::string, int> byId;
    // emplace keeps the entry already there, so the first gradient wins when two share an id.
    for (size_t i = 0; i < doc_->gradients.size(); ++i)
        if (!doc_->gradients[i].id.empty()) byId.emplace(doc_->gradients[i].id, static_cast<int>(i));
    auto resolve = [&](Paint& paint) {
        if (paint.kind != Paint::Kind::Gradient) return;
        auto it = byId.find(paint.ref);
        if (it != byId.end()) {
            paint.gradient = it->second;
        } else {
            Note("paint url(#" + paint.ref.substr(0, 32) + ") (no linear gradient of that id)");
            if (paint.hasFallback) {
                paint.kind = Paint::Kind::Solid;
                paint.colour = paint.fallback;
            } else {
                paint.kind = Paint::Kind::None;
            }
        }
    };
    // Nodes hold their own copies of inherited styles, so a paint set on a group is resolved, and
    // noted if its id is missing, once for each node that carries it.
    for (Node& n : doc_->nodes) {
        resolve(n.style.fill);
        resolve(n.style.stroke);
    }
    // Done last because resolving the paints can still add notes.
    for (const auto& [what, count] : notes_) doc_->unsupported.push_back(what + " (" + std::to_string(count) + ")");
    return std::move(doc_);
}

// ---------------------------------------------------------------------------------------------
// Rendering

struct Canvas {
    uint32_t* pixels;
    int width, height;
    int stride;  // in pixels
};

// Pixels are premultiplied ARGB bytes while the picture is drawn; two channels are worked at once.
// A premultiplied colour scaled by k / 256 (k in 0..256).
inline uint32_t Scale(uint32_t p, uint32_t k) {
    // Red and blue are 16 bits apart, as are alpha and green once shifted, which leaves each byte
    // room for its product: 255 * 256 just fits. With k = 256 the colour comes back unchanged.
    const uint32_t rb = ((p & 0x00FF00FFu) * k >> 8) & 0x00FF00FFu;
    const uint32_t ag = (((p >> 8) & 0x00FF00FFu) * k) & 0xFF00FF00u;
    return ag | rb;
}

// Source over destination, both premultiplied: d = s + d (255 - sa) / 255, rounded.
inline void Over(uint32_t& d, uint32_t s) {
    // Adding 128 and then the sum's own high byte divides by 255 with rounding. For 100 * 128 =
    // 12800 that is 12928 + 50 = 12978, whose high byte is 50, and 12800 / 255 is 50.2.
    const uint32_t keep = 255u - (s >> 24);
    uint32_t rb = (d & 0x00FF00FFu) * keep + 0x00800080u;
    rb = ((rb + ((rb >> 8) & 0x00FF00FFu)) >> 8) & 0x00FF00FFu;
    uint32_t ag = ((d >> 8) & 0x00FF00FFu) * keep + 0x00800080u;
    ag = (ag + ((ag >> 8) & 0x00FF00FFu)) & 0xFF00FF00u;
    // No channel carries into its neighbour: a premultiplied channel of s is at most its alpha,
    // and what is left of d is at most 255 minus that alpha.
    d = s + (ag | rb);
}

// Turns 0..1 into the 0..256 that Scale expects: 0.5 gives 128 and 1 gives 256, which leaves a
// colour whole.
inline uint32_t CoverageScale(float k) { return static_cast<uint32_t>(std::min(k, 1.f) * 256.f + 0.5f); }

// A straight colour with an alpha (0..1) as premultiplied bytes.
inline uint32_t Premultiply(Colour c, float alpha) {
    const float a = std::clamp(alpha, 0.f, 1.f) * 255.f;
    auto byte = [](float v) { return static_cast<uint32_t>(std::clamp(v, 0.f, 255.f) + 0.5f); };
    const uint32_t ab = byte(a);
    // Each channel at most the alpha, so that blending never overflows a byte.
    auto channel = [&](float v) { return std::min(ab, byte(std::clamp(v, 0.f, 1.f) * a)); };
    // Pure red at alpha 0.5 has an alpha byte of 128 and a red byte of 128, so the word is
    // 0x80800000.
    return ab << 24 | channel(c.r) << 16 | channel(c.g) << 8 | channel(c.b);
}

struct Polyline {
    std::vector<Point> points;
    bool closed = false;
};

class Renderer {
public:
    // Made for a single Render: the point count and overBudget_ are not reset. Once the flag is
    // set, Draw returns at once, so the rest of the tree is left out.
    Renderer(const SvgDocument& doc, size_t layerBudget) : doc_(doc), layerBudget_(layerBudget) {}

    void Draw(uint32_t index, const Affine& ctm, const Canvas& canvas, float fade, int depth);
    bool overBudget() const { return overBudget_; }

private:
    void Content(const Node& node, const Affine& ctm, const Canvas& canvas, float fade, int depth);
    int Paints(const Node& node, int depth) const;
    void Bounds(const Node& node, const Affine& ctm, float box[4], int depth) const;
    void Flatten(const std::vector<Cmd>& path, const Affine& m, std::vector<Polyline>& out);
    void Fill(const Node& node, const Affine& ctm, const std::vector<Polyline>& lines, const Canvas& canvas, float fade);
    void Stroke(const Node& node, const Affine& ctm, const std::vector<Polyline>& lines, const Canvas& canvas, float fade);
    void PaintPath(const Path& path, FillRule rule, const Paint& paint, float alpha, const Node& node, const Affine& ctm, const Canvas& canvas);
    bool Spend(size_t points) {
        // The count does nothing but grow, so once it has passed the limit, later calls return
        // false as well.
        points_ += points;
        if (points_ > SvgPicture::kMaxPoints) overBudget_ = true;
        return !overBudget_;
    }

    const SvgDocument& doc_;
    size_t layerBudget_;  // pixels all live layers may take together
    static constexpr size_t kLayerBandPixels = size_t(64) << 10;  // a layer's band of rows, at most
    size_t layerPixels_ = 0;
    size_t points_ = 0;
    bool overBudget_ = false;
};

// Counts the separate paints that a node would lay down. Draw asks only whether there are two or
// more, so a group stops counting there. A shape with both a fill and a stroke already counts as
// two.
int Renderer::Paints(const Node& node, int depth) const {
    if (!node.group) return (node.style.fill.kind != Paint::Kind::None) + (node.style.stroke.kind != Paint::Kind::None && node.style.strokeWidth > 0);
    int n = 0;
    // Too deep to look into; answering 2 makes Draw take the way through a layer.
    if (depth > SvgPicture::kMaxDepth) return 2;
    for (uint32_t c : node.children) {
        n += Paints(doc_.nodes[c], depth + 1);
        if (n >= 2) break;
    }
    return n;
}

// The square root of the area factor, as one measure for a transform that scales unevenly: 2
// across and 8 down give 4.
float ScaleOf(const Affine& m) { return std::sqrt(std::fabs(m.a * m.d - m.b * m.c)); }

// Takes the parent's transform and applies the node's own, unlike Content, which receives the two
// already combined. That is why Draw passes `parent` here and not its `ctm`. The box is only
// widened, so the caller has to start it inside out.
void Renderer::Bounds(const Node& node, const Affine& parent, float box[4], int depth) const {
    const Affine ctm = parent * node.transform;
    if (node.group) {
        if (depth > SvgPicture::kMaxDepth) return;
        for (uint32_t c : node.children) Bounds(doc_.nodes[c], ctm, box, depth + 1);
        return;
    }
    float grow = 1;  // the antialiased edge
    if (node.style.stroke.kind != Paint::Kind::None) {
        const Style& s = node.style;
        // A miter can reach miterLimit half-widths from its corner. The far corner of a square cap
        // lies about 1.42 half-widths away, which the 1.5 covers.
        const float reach = s.join == Join::Miter ? std::max(s.miterLimit, 1.5f) : 1.5f;
        grow += s.strokeWidth / 2 * ScaleOf(ctm) * reach;
    }
    // Control points are taken in as they are. A cubic stays within the hull of its four points,
    // so the box can come out larger than the curve but not smaller.
    for (const Cmd& cmd : node.path) {
        const int n = cmd.op == Op::Cubic ? 3 : cmd.op == Op::Close ? 0 : 1;
        for (int i = 0; i < n; ++i) {
            const Point q = ctm.Apply(cmd.p[i]);
            box[0] = std::min(box[0], q.x - grow);
            box[1] = std::min(box[1], q.y - grow);
            box[2] = std::max(box[2], q.x + grow);
            box[3] = std::max(box[3], q.y + grow);
        }
    }
}

// Chooses between drawing straight onto the canvas with the fade multiplied in, and drawing into a
// layer that is faded as a whole.
void Renderer::Draw(uint32_t index, const Affine& parent, const Canvas& canvas, float fade, int depth) {
    const Node& node = doc_.nodes[index];
    if (overBudget_ || depth > SvgPicture::kMaxDepth) return;
    const Affine ctm = parent * node.transform;
    if (node.opacity <= 0 || fade <= 0) return;
    // Two overlapping paints faded one by one would show through each other, as a half-opaque
    // stroke does over the inner half of its own fill. Those cases go through the layer below.
    if (node.opacity >= 1 || Paints(node, 0) < 2) {
        // One paint alone fades the same whether drawn alone first or not.
        Content(node, ctm, canvas, fade * node.opacity, depth);
        return;
    }
    // Drawn alone into a layer over its bounds, then faded onto what lies below.
    float box[4] = {INFINITY, INFINITY, -INFINITY, -INFINITY};
    Bounds(node, parent, box, depth);
    // The clipping is done on floats, before any conversion to int, since the bounds may be huge.
    // For a group with nothing in it they are still infinite and inside out, and the test below
    // returns.
    const float x0f = std::max(0.f, std::floor(box[0])), y0f = std::max(0.f, std::floor(box[1]));
    const float x1f = std::min(float(canvas.width), std::ceil(box[2])), y1f = std::min(float(canvas.height), std::ceil(box[3]));
    if (!(x1f > x0f && y1f > y0f)) return;
    const int x0 = int(x0f), y0 = int(y0f), w = int(x1f) - x0, h = int(y1f) - y0;
    const size_t area = size_t(w) * size_t(h);
    if (layerPixels_ + area > layerBudget_) {
        Content(node, ctm, canvas, fade * node.opacity, depth);  // too many layers at once: faded part by part
        return;
    }
    // A large layer is drawn a band of rows at a time (its content drawn again for each band): a
    // picture with a faded group over the whole of it needs a fraction of its own size besides.
    const int bandRows = std::clamp(int(kLayerBandPixels / size_t(w)), 1, h);
    const size_t bandArea = size_t(w) * size_t(bandRows);
    // Counted while the layer lives, because Content may open further layers inside it, and given
    // back at the end.
    layerPixels_ += bandArea;
    std::vector<uint32_t> layer(bandArea);
    const uint32_t k = CoverageScale(fade * node.opacity);
    for (int top = 0; top < h; top += bandRows) {
        const int rows = std::min(bandRows, h - top);
        // The same memory serves one band after another, so the previous band's pixels have to be
        // cleared first.
        std::fill_n(layer.data(), size_t(w) * size_t(rows), 0u);
        const Canvas sub{layer.data(), w, rows, w};
        // The translation on the left acts after ctm and brings this band's top left corner to the
        // layer's origin. The content is drawn at full strength, since k applies the fade
        // afterwards.
        Content(node, Affine::Translate(-float(x0), -float(y0 + top)) * ctm, sub, 1.f, depth);
        for (int y = 0; y < rows; ++y) {
            uint32_t* row = canvas.pixels + size_t(y0 + top + y) * size_t(canvas.stride) + x0;
            const uint32_t* src = layer.data() + size_t(y) * size_t(w);
            for (int x = 0; x < w; ++x)
                if (src[x]) Over(row[x], Scale(src[x], k));
        }
    }
    layerPixels_ -= bandArea;
}

void Renderer::Content(const Node& node, const Affine& ctm, const Canvas& canvas, float fade, int depth) {
    if (node.group) {
        for (uint32_t c : node.children) Draw(c, ctm, canvas, fade, depth + 1);
        return;
    }
    std::vector<Polyline> lines;
    Flatten(node.path, ctm, lines);
    if (overBudget_ || lines.empty()) return;
    // The fill goes first so that the stroke lies on top of it. Both use the same flattened lines.
    Fill(node, ctm, lines, canvas, fade);
    Stroke(node, ctm, lines, canvas, fade);
}

// Each Move opens a new Polyline, with its points already in pixels. A Move with nothing after it
// leaves a single point, which Fill ignores and a round or square cap turns into a dot.
void Renderer::Flatten(const std::vector<Cmd>& path, const Affine& m, std::vector<Polyline>& out) {
    Point cur{}, start{};
    Polyline* line = nullptr;
    for (const Cmd& cmd : path) {
        switch (cmd.op) {
            case Op::Move:
                out.push_back({});
                // Taken anew after each push_back, which may move the polylines.
                line = &out.back();
                cur = start = m.Apply(cmd.p[0]);
                line->points.push_back(cur);
                break;
            case Op::Line:
                if (!line) break;
                cur = m.Apply(cmd.p[0]);
                line->points.push_back(cur);
                break;
            case Op::Cubic: {
                if (!line) break;
                const Point p0 = cur, p1 = m.Apply(cmd.p[0]), p2 = m.Apply(cmd.p[1]), p3 = m.Apply(cmd.p[2]);
                const float dd = std::max(std::hypot(p0.x - 2 * p1.x + p2.x, p0.y - 2 * p1.y + p2.y),
                                          std::hypot(p1.x - 2 * p2.x + p3.x, p1.y - 2 * p2.y + p3.y));
                // Cutting a cubic into n equal steps strays from it by at most 0.75 * dd / n^2,
                // and n is chosen to hold that to the tolerance. A dd of 10 pixels gives sqrt(150)
                // = 12.2, so 13 pieces.
                const float pieces = std::ceil(std::sqrt(dd * 0.75f / Path::kTolerance));
                // A count that is infinite or not a number becomes 256. The min comes before the
                // conversion, so that int is not given a value it cannot hold.
                const int n = std::isfinite(pieces) ? std::clamp(int(std::min(pieces, 1024.f)), 1, 256) : 256;
                for (int i = 1; i < n; ++i) {
                    const float t = float(i) / float(n), u = 1 - t;
                    const float w0 = u * u * u, w1 = 3 * u * u * t, w2 = 3 * u * t * t, w3 = t * t * t;
                    line->points.push_back({w0 * p0.x + w1 * p1.x + w2 * p2.x + w3 * p3.x, w0 * p0.y + w1 * p1.y + w2 * p2.y + w3 * p3.y});
                }
                line->points.push_back(p3);
                cur = p3;
                if (!Spend(size_t(n))) return;
                break;
            }
            case Op::Close:
                if (!line) break;
                // The first point is not repeated at the end; the flag tells Fill, Dash and
                // StrokeLine's caller nothing new to add but leaves the join to the stroker.
                line->closed = true;
                cur = start;
                line = nullptr;
                break;
        }
        // Every command costs one point, on top of the pieces of a cubic. Stopping here leaves
        // `out` incomplete, and Content then sees overBudget_ and paints nothing.
        if (!Spend(1)) return;
    }
}

// The paint of one shape as premultiplied colour per pixel: a solid colour or a gradient's table.
class PaintSink final : public RowSink {
public:
    // Solid or Ramp has to be called before the first row arrives; until then the colour is fully
    // transparent. The canvas is held by reference and must outlive the sink.
    PaintSink(const Canvas& canvas, float alpha) : canvas_(canvas), alpha_(alpha) {}

    void Solid(Colour c) {
        colour_ = Premultiply(c, alpha_);
        opaque_ = (colour_ >> 24) == 255;
    }
    // t = ta x + tb y + tc at a pixel's centre, looked up in 256 steps.
    void Ramp(const std::vector<Stop>& stops, float ta, float tb, float tc) {
        ramp_ = true;
        ta_ = ta, tb_ = tb, tc_ = tc;
        // The opacities of the stops and the overall alpha are worked into the table here, so that
        // Row needs just one lookup for each pixel. `stops` must not be empty.
        for (int i = 0; i < 256; ++i) {
            const float t = float(i) / 255.f;
            // k is the first stop at or beyond t. Before the first stop and after the last one,
            // their colours simply carry on.
            size_t k = 0;
            while (k < stops.size() && stops[k].offset < t) ++k;
            Stop s;
            if (k == 0) s = stops.front();
            else if (k == stops.size()) s = stops.back();
            else {
                const Stop &lo = stops[k - 1], &hi = stops[k];
                const float span = hi.offset - lo.offset, f = span > 0 ? (t - lo.offset) / span : 1.f;
                s.colour = {lo.colour.r + (hi.colour.r - lo.colour.r) * f, lo.colour.g + (hi.colour.g - lo.colour.g) * f,
                            lo.colour.b + (hi.colour.b - lo.colour.b) * f};
                s.opacity = lo.opacity + (hi.opacity - lo.opacity) * f;
            }
            table_[i] = Premultiply(s.colour, s.opacity * alpha_);
        }
    }

    void Row(int y, int x0, int x1, const float* coverage) override {
        uint32_t* row = canvas_.pixels + size_t(y) * size_t(canvas_.stride);
        const float cy = float(y) + 0.5f;
        for (int x = x0; x < x1; ++x) {
            const float k = coverage[x - x0];
            if (k <= 0) continue;
            uint32_t c = colour_;
            if (ramp_) {
                const float t = ta_ * (float(x) + 0.5f) + tb_ * cy + tc_;
                // A t that is infinite or not a number takes the first entry, because converting
                // it to int would be undefined.
                c = table_[std::isfinite(t) ? static_cast<int>(std::clamp(t, 0.f, 1.f) * 255.f + 0.5f) : 0];
            } else if (k >= 1.f && opaque_) {
                row[x] = c;  // covered by an opaque colour: simply replaced
                continue;
            }
            // Partial coverage scales colour and alpha by the same factor, which is all that a
            // premultiplied colour needs.
            Over(row[x], k >= 1.f ? c : Scale(c, CoverageScale(k)));
        }
    }

private:
    const Canvas& canvas_;
    float alpha_;
    uint32_t colour_ = 0;  // premultiplied
    bool opaque_ = false;
    bool ramp_ = false;
    float ta_ = 0, tb_ = 0, tc_ = 0;
    uint32_t table_[256] = {};
};

// The tight bounds of a shape's outline in user space (curves by their extremes).
bool UserBounds(const std::vector<Cmd>& path, float box[4]) {
    // Starts inside out so that the first point sets all four sides. A path without commands
    // leaves it so, and the function returns false.
    box[0] = box[1] = INFINITY;
    box[2] = box[3] = -INFINITY;
    auto add = [&](Point p) {
        box[0] = std::min(box[0], p.x), box[1] = std::min(box[1], p.y);
        box[2] = std::max(box[2], p.x), box[3] = std::max(box[3], p.y);
    };
    Point cur{}, start{};
    for (const Cmd& c : path) {
        if (c.op == Op::Move) start = cur = c.p[0], add(cur);
        else if (c.op == Op::Line) cur = c.p[0], add(cur);
        else if (c.op == Op::Close) cur = start;
        else {
            const Point p0 = cur, p1 = c.p[0], p2 = c.p[1], p3 = c.p[2];
            add(p3);
            // Each axis turns back where its own derivative is 0. With both ends at 0 and both
            // controls at 4, a is 0, b is -8 and cc is 4, so t = 0.5 and the extreme is 3, short
            // of the controls.
            for (int axis = 0; axis < 2; ++axis) {
                auto v = [axis](Point p) { return axis ? p.y : p.x; };
                // B'(t)/3 = a t^2 + b t + c
                const float a = -v(p0) + 3 * v(p1) - 3 * v(p2) + v(p3), b = 2 * (v(p0) - 2 * v(p1) + v(p2)), cc = v(p1) - v(p0);
                float roots[2];
                int n = 0;
                // Without a square term the derivative is a straight line with one root at most.
                // Dividing by a tiny `a` would give useless values.
                if (std::fabs(a) < 1e-12f) {
                    if (std::fabs(b) > 1e-12f) roots[n++] = -cc / b;
                } else {
                    const float disc = b * b - 4 * a * cc;
                    if (disc >= 0) {
                        const float sq = std::sqrt(disc);
                        roots[n++] = (-b + sq) / (2 * a);
                        roots[n++] = (-b - sq) / (2 * a);
                    }
                }
                for (int i = 0; i < n; ++i) {
                    const float t = roots[i];
                    // Roots outside the open interval are not on this piece, and its ends have
                    // been added already. The negated test also drops a root that is not a number.
                    if (!(t > 0 && t < 1)) continue;
                    const float u = 1 - t;
                    add({u * u * u * p0.x + 3 * u * u * t * p1.x + 3 * u * t * t * p2.x + t * t * t * p3.x,
                         u * u * u * p0.y + 3 * u * u * t * p1.y + 3 * u * t * t * p2.y + t * t * t * p3.y});
                }
            }
            cur = p3;
        }
    }
    return box[2] >= box[0] && box[3] >= box[1];
}

// `path` is in pixels and is what gets painted. `node` serves to measure the gradient's box,
// because node.path is still in user space.
void Renderer::PaintPath(const Path& path, FillRule rule, const Paint& paint, float alpha, const Node& node, const Affine& ctm,
                         const Canvas& canvas) {
    if (alpha <= 0 || paint.kind == Paint::Kind::None) return;
    PaintSink sink(canvas, alpha);
    if (paint.kind == Paint::Kind::Solid) {
        sink.Solid(paint.colour);
    } else {
        const Gradient& g = doc_.gradients[static_cast<size_t>(paint.gradient)];
        if (g.stops.empty()) return;
        Affine toUser;
        if (!g.userSpace) {
            float box[4];
            if (!UserBounds(node.path, box)) return;
            const float bw = box[2] - box[0], bh = box[3] - box[1];
            if (bw <= 0 || bh <= 0) return;  // no box to measure the gradient in: nothing painted
            // Takes the unit square to the shape's box: with a box 20 wide starting at x = 5, the
            // fraction 0.5 lands at 15.
            toUser = {bw, 0, 0, bh, box[0], box[1]};
        }
        const float vx = g.x2 - g.x1, vy = g.y2 - g.y1, len2 = vx * vx + vy * vy;
        // Read from the right, the product goes from the gradient's space through its own
        // transform, the box and user space to pixels. Its inverse takes a pixel back to where the
        // gradient line is defined.
        const auto inv = Inverse(ctm * toUser * g.transform);
        if (!inv) return;
        // Two ends that coincide give no direction, and the divisions below would be by zero. The
        // last stop's colour covers the whole shape instead.
        if (len2 <= 0) {
            PaintSink last(canvas, alpha * g.stops.back().opacity);
            last.Solid(g.stops.back().colour);
            Rasterise(path, canvas.width, canvas.height, rule, last);
            return;
        }
        const Affine& m = *inv;
        // Projects the pixel onto the gradient line, t = (p - start) . v / len2, written out as a
        // linear function of the pixel's x and y.
        sink.Ramp(g.stops, (m.a * vx + m.b * vy) / len2, (m.c * vx + m.d * vy) / len2,
                  ((m.e - g.x1) * vx + (m.f - g.y1) * vy) / len2);
    }
    Rasterise(path, canvas.width, canvas.height, rule, sink);
}

void Renderer::Fill(const Node& node, const Affine& ctm, const std::vector<Polyline>& lines, const Canvas& canvas, float fade) {
    const Style& s = node.style;
    if (s.fill.kind == Paint::Kind::None) return;
    Path path;
    for (const Polyline& l : lines) {
        // A single point encloses no area.
        if (l.points.size() < 2) continue;
        path.MoveTo(l.points[0]);
        for (size_t i = 1; i < l.points.size(); ++i) path.LineTo(l.points[i]);
        path.Close();
    }
    PaintPath(path, s.fillRule, s.fill, s.fillOpacity * fade, node, ctm, canvas);
}

// ---- strokes: every piece becomes a closed outline of the same turning, filled nonzero

struct StrokeStyle {
    float half;  // half the width, in pixels
    Cap cap;
    Join join;
    float miterLimit;
};

Point Add(Point a, Point b) { return {a.x + b.x, a.y + b.y}; }
Point Sub(Point a, Point b) { return {a.x - b.x, a.y - b.y}; }
Point Mul(Point a, float k) { return {a.x * k, a.y * k}; }
Point Left(Point d) { return {-d.y, d.x}; }  // d turned a quarter towards increasing angle
float Cross(Point a, Point b) { return a.x * b.y - a.y * b.x; }
float Dot(Point a, Point b) { return a.x * b.x + a.y * b.y; }

// Places the points of stroke outlines, working on the left side of whatever direction it is
// given. StrokeLine gets the other side by walking the line backwards.
class Outline {
public:
    // Stops adding points (and says so by over()) once `limit` points are placed.
    Outline(Path& path, const StrokeStyle& style, size_t limit) : path_(path), s_(style), limit_(limit) {
        // A chord over the angle s strays r * (1 - cos(s / 2)) from its circle; setting that to
        // the tolerance gives the step. At r = 5 the step is 2 * acos(0.99) = 0.283, or 23 pieces
        // for a full circle. The floor of 0.05 limits the pieces on very wide strokes.
        const float r = std::max(s_.half, 0.01f);
        const float c = std::clamp(1.f - Path::kTolerance / r, -1.f, 1.f);
        arcStep_ = std::max(2.f * std::acos(c), 0.05f);
    }

    void Start(Point p) {
        // Counting goes on past the limit although nothing more is placed, which is how over() can
        // tell.
        if (++points_ > limit_) return;
        path_.MoveTo(p);
    }
    void To(Point p) {
        if (++points_ > limit_) return;
        path_.LineTo(p);
    }
    void End() { path_.Close(); }

    // Around `centre` from `from` (on the circle), turning by `sweep` radians; the end point included.
    void Arc(Point centre, Point from, float sweep) {
        const int n = std::clamp(static_cast<int>(std::ceil(std::fabs(sweep) / arcStep_)), 1, 1024);
        const float r = std::hypot(from.x - centre.x, from.y - centre.y), a0 = std::atan2(from.y - centre.y, from.x - centre.x);
        for (int i = 1; i <= n; ++i) {
            const float a = a0 + sweep * float(i) / float(n);
            To({centre.x + r * std::cos(a), centre.y + r * std::sin(a)});
        }
    }

    // The left side at a corner `q` from direction `in` to `out` (units; the segments `lenIn` and
    // `lenOut` long), the side's last point at q + half * Left(in) already placed; ends at
    // q + half * Left(out).
    void Corner(Point q, Point in, Point out, float lenIn, float lenOut) {
        // The sine and cosine of the turn. A positive cr turns towards the left side, which makes
        // this side the inner one.
        const float cr = Cross(in, out), dt = Dot(in, out);
        const Point b = Add(q, Mul(Left(out), s_.half));
        if (std::fabs(cr) < 1e-6f && dt > 0) {
            To(b);
        } else if (std::fabs(cr) < 1e-6f) {
            // Turning back on itself: the outer side goes round the tip like a cap.
            if (s_.join == Join::Round) Arc(q, Add(q, Mul(Left(in), s_.half)), -kPi);
            else To(b);
        } else if (cr > 0) {
            // Inner side. Where the two offset edges meet within both segments, the outline turns
            // there, exactly; else it runs through the corner itself and the segments' outlines
            // overlap (filled nonzero, they still cover their union).
            const float reach = s_.half * cr / (1.f + dt);  // from q along either segment to the meeting point
            // reach is half * tan(turn / 2). A right angle with half = 2 gives 2 * 1 / (1 + 0) =
            // 2, so both segments have to be at least 2 long. The bound on dt keeps out near
            // reversals, where 1 + dt almost vanishes.
            if (dt > -0.999f && reach <= std::min(lenIn, lenOut)) {
                To(Add(q, Mul(Add(Left(in), Left(out)), s_.half / (1.f + dt))));
            } else {
                To(q);
                To(b);
            }
        } else if (s_.join == Join::Round) {
            // cr is negative on this side, so the sweep is too, and the arc ends at q + half *
            // Left(out).
            Arc(q, Add(q, Mul(Left(in), s_.half)), std::atan2(cr, dt));
        } else if (s_.join == Join::Miter && 2.f / std::sqrt(std::max(2.f + 2.f * dt, 1e-12f)) <= s_.miterLimit) {
            // The tested ratio is the miter's length over the stroke's width. A right angle gives
            // 1.41 and passes the default limit of 4; dt = -0.9 gives 4.47 and falls to the bevel
            // below.
            const Point u = Add(Left(in), Left(out));
            To(Add(q, Mul(u, s_.half / (1.f + dt))));
            To(b);
        } else {
            To(b);
        }
    }

    // At an end `q` leaving in direction `e`: from q + half * Left(e) to q - half * Left(e).
    void CapAt(Point q, Point e) {
        // `n` points to the side where the outline arrives. A round cap turns by -pi from there
        // through the tip ahead to the opposite side, a square cap goes half a width further on,
        // and a butt cap cuts straight across.
        const Point n = Mul(Left(e), s_.half);
        if (s_.cap == Cap::Round) {
            Arc(q, Add(q, n), -kPi);
        } else if (s_.cap == Cap::Square) {
            const Point ahead = Mul(e, s_.half);
            To(Add(Add(q, n), ahead));
            To(Add(Sub(q, n), ahead));
            To(Sub(q, n));
        } else {
            To(Sub(q, n));
        }
    }

    size_t points() const { return points_; }
    bool over() const { return points_ > limit_; }

private:
    Path& path_;
    StrokeStyle s_;
    size_t limit_;
    float arcStep_;
    size_t points_ = 0;
};

// Divides by the distance, so the two points must differ. For StrokeLine, Distinct has seen to
// that.
Point Unit(Point a, Point b) {
    const float dx = b.x - a.x, dy = b.y - a.y, l = std::hypot(dx, dy);
    return {dx / l, dy / l};
}

// One polyline's outline; its points must be distinct in a row.
void StrokeLine(const std::vector<Point>& q, bool closed, const StrokeStyle& s, Outline& o) {
    const size_t n = q.size();
    // Reached by a bare Move, by a line of no length and by a dash of length 0, which is how round
    // caps make dotted lines. Butt caps leave nothing.
    if (n == 1) {
        // A lone point: a dot for round and square caps.
        if (s.cap == Cap::Round) {
            o.Start({q[0].x + s.half, q[0].y});
            o.Arc(q[0], {q[0].x + s.half, q[0].y}, 2 * kPi);
            o.End();
        } else if (s.cap == Cap::Square) {
            o.Start({q[0].x - s.half, q[0].y - s.half});
            o.To({q[0].x + s.half, q[0].y - s.half});
            o.To({q[0].x + s.half, q[0].y + s.half});
            o.To({q[0].x - s.half, q[0].y + s.half});
            o.End();
        }
        return;
    }
    std::vector<Point> d;
    std::vector<float> len;
    d.reserve(n);
    len.reserve(n);
    auto segment = [&](Point a, Point b) {
        d.push_back(Unit(a, b));
        len.push_back(std::hypot(b.x - a.x, b.y - a.y));
    };
    // d[i] and len[i] belong to the segment from q[i] to q[i + 1]. An open line has n - 1 of them,
    // and a closed one gets one more, back to q[0].
    for (size_t i = 0; i + 1 < n; ++i) segment(q[i], q[i + 1]);
    if (closed) {
        segment(q[n - 1], q[0]);
        // Each side is a ring of its own: the left one forwards, the right one backwards.
        o.Start(Add(q[0], Mul(Left(d[n - 1]), s.half)));
        for (size_t i = 0; i < n; ++i) {
            const size_t before = i ? i - 1 : n - 1;
            // Corner expects the end of the incoming side to be in place already. For the first
            // vertex, Start has put it there.
            if (i) o.To(Add(q[i], Mul(Left(d[before]), s.half)));
            o.Corner(q[i], d[before], d[i], len[before], len[i]);
        }
        o.End();
        // The left of the reversed direction is the line's right side. The two rings turn opposite
        // ways, so under the nonzero rule their windings cancel inside the shape and the band
        // between them is what gets filled.
        const Point back0 = Mul(d[0], -1);
        o.Start(Add(q[0], Mul(Left(back0), s.half)));
        // For four points i runs 0, 3, 2, 1, so the ring begins at the vertex where Start has just
        // placed its point.
        for (size_t k = 0; k < n; ++k) {
            // Vertex q[i] walked backwards: in along -d[i], out along -d[i-1].
            const size_t i = (n - k) % n, before = i ? i - 1 : n - 1;
            const Point in = Mul(d[i], -1), out = Mul(d[before], -1);
            if (k) o.To(Add(q[i], Mul(Left(in), s.half)));
            o.Corner(q[i], in, out, len[i], len[before]);
        }
        o.End();
        return;
    }
    // An open line gets a single ring: out along its left side, round the end cap, back along the
    // other side and round the cap at the start.
    o.Start(Add(q[0], Mul(Left(d[0]), s.half)));
    for (size_t i = 0; i + 1 < n; ++i) {
        o.To(Add(q[i + 1], Mul(Left(d[i]), s.half)));
        if (i + 2 < n) o.Corner(q[i + 1], d[i], d[i + 1], len[i], len[i + 1]);
    }
    o.CapAt(q[n - 1], d[n - 2]);
    // The test lowers i before the body runs, so i goes from n - 2 down to 0, one pass for each
    // segment.
    for (size_t i = n - 1; i-- > 0;) {
        const Point back = Mul(d[i], -1);
        o.To(Add(q[i], Mul(Left(back), s.half)));
        if (i > 0) o.Corner(q[i], back, Mul(d[i - 1], -1), len[i], len[i - 1]);
    }
    o.CapAt(q[0], Mul(d[0], -1));
    o.End();
}

// Drops points that repeat the one before (and a closed line's last point equal to its first).
std::vector<Point> Distinct(const std::vector<Point>& in, bool closed) {
    // Points within 1e-4 of a pixel on both axes count as one. The stroker divides by the lengths
    // of segments and compares them at corners, so none may be zero.
    std::vector<Point> out;
    out.reserve(in.size());
    for (const Point& p : in)
        if (out.empty() || std::fabs(p.x - out.back().x) > 1e-4f || std::fabs(p.y - out.back().y) > 1e-4f) out.push_back(p);
    if (closed)
        while (out.size() > 1 && std::fabs(out.back().x - out[0].x) <= 1e-4f && std::fabs(out.back().y - out[0].y) <= 1e-4f) out.pop_back();
    return out;
}

// Cuts a polyline into its dashes (open polylines); false when it would take too many points.
bool Dash(const Polyline& line, const std::vector<float>& pattern, float offset, size_t budget, std::vector<Polyline>& out) {
    float total = 0;
    for (float x : pattern) total += x;
    // Even entries are dashes and odd ones gaps. Because the entries are even in number, going
    // round the pattern keeps the two apart.
    size_t index = 0;
    float left = pattern[0];
    // Whole rounds of the pattern are dropped, and a negative offset is brought into range. With 4
    // 2 and an offset of 5, the dash uses up 4, the remaining 1 falls in the gap, and the line
    // begins with 1 more of that gap.
    offset = std::fmod(offset, total);
    if (offset < 0) offset += total;
    while (offset > 0) {
        if (offset < left) {
            left -= offset;
            break;
        }
        offset -= left;
        index = (index + 1) % pattern.size();
        left = pattern[index];
    }
    bool on = index % 2 == 0;
    std::vector<Point> pts = line.points;
    // A closed line is walked back to its first point. The dashes that meet there stay separate
    // pieces, each with its own caps.
    if (line.closed && !pts.empty()) pts.push_back(pts[0]);
    if (pts.empty()) return true;
    size_t made = 0;
    Polyline current;
    if (on) current.points.push_back(pts[0]);
    for (size_t i = 0; i + 1 < pts.size(); ++i) {
        const Point a = pts[i], b = pts[i + 1];
        const float len = std::hypot(b.x - a.x, b.y - a.y);
        float pos = 0;
        // Strictly greater, so an entry that ends exactly at b is carried over with nothing left
        // and is cut at the start of the next segment. The repeated point this makes is dropped by
        // Distinct.
        while (len - pos > left) {
            pos += left;
            const float t = pos / len;
            const Point m{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t};
            if (on) {
                current.points.push_back(m);
                out.push_back(std::move(current));
                current = {};
            } else {
                current.points.push_back(m);
            }
            on = !on;
            index = (index + 1) % pattern.size();
            left = pattern[index];
            // Short entries on a long line could cut almost without end, so each change between
            // dash and gap counts against the budget.
            if (++made > budget) return false;
        }
        left -= len - pos;
        // A dash that runs past a corner keeps the corner point, so it is joined there like any
        // other line.
        if (on) current.points.push_back(b);
    }
    if (on && !current.points.empty()) out.push_back(std::move(current));
    return true;
}

void Renderer::Stroke(const Node& node, const Affine& ctm, const std::vector<Polyline>& lines, const Canvas& canvas, float fade) {
    const Style& st = node.style;
    if (st.stroke.kind == Paint::Kind::None || st.strokeWidth <= 0) return;
    // The lines are in pixels already, so the width, the dashes and the offset are scaled to
    // match. One factor serves all directions, which gives the stroke an even width under an
    // uneven scale.
    const float scale = ScaleOf(ctm);
    const StrokeStyle s{st.strokeWidth * scale / 2, st.cap, st.join, st.miterLimit};
    if (!(s.half > 0) || !std::isfinite(s.half)) return;
    std::vector<Polyline> dashed;
    const std::vector<Polyline>* pieces = &lines;
    if (!st.dashes.empty()) {
        std::vector<float> pattern = st.dashes;
        for (float& x : pattern) x *= scale;
        // Each dash takes a few points at least: their number is held to a share of what is left.
        const size_t dashBudget = (SvgPicture::kMaxPoints - std::min(points_, SvgPicture::kMaxPoints)) / 8;
        for (const Polyline& l : lines) {
            // Each line may use what the dashes of the lines before it have left of the budget.
            if (!Dash(l, pattern, st.dashOffset * scale, dashBudget - std::min(dashBudget, dashed.size()), dashed)) {
                overBudget_ = true;
                return;
            }
        }
        pieces = &dashed;
    }
    Path path;
    // The limit is what the total still allows. An outline that goes over it therefore also makes
    // Spend fail below, and a half-built stroke is not painted.
    Outline outline(path, s, SvgPicture::kMaxPoints - std::min(points_, SvgPicture::kMaxPoints));
    for (const Polyline& l : *pieces) {
        const std::vector<Point> q = Distinct(l.points, l.closed);
        if (q.empty()) continue;
        StrokeLine(q, l.closed && q.size() > 1, s, outline);
        if (outline.over()) break;
    }
    if (!Spend(outline.points())) return;
    // Nonzero whatever the shape's own fill rule is, because the parts of a stroke's outline
    // overlap and even-odd would punch holes there.
    PaintPath(path, FillRule::NonZero, st.stroke, st.strokeOpacity * fade, node, ctm, canvas);
}

}  // namespace

SvgPicture::SvgPicture(std::unique_ptr<SvgDocument> doc) : doc_(std::move(doc)) {}
// Defined at a point where SvgDocument is a complete type, which unique_ptr needs in order to
// delete it.
SvgPicture::SvgPicture(SvgPicture&&) noexcept = default;
SvgPicture& SvgPicture::operator=(SvgPicture&&) noexcept = default;
SvgPicture::~SvgPicture() = default;

std::optional<SvgPicture> SvgPicture::Parse(std::string_view text, std::string* error) {
    Parser parser(text);
    auto doc = parser.Run(error);
    if (!doc) return std::nullopt;
    // The document keeps its own copies of ids and messages, so the text is not needed after
    // Parse.
    return SvgPicture(std::move(doc));
}

float SvgPicture::width() const { return doc_->width; }
float SvgPicture::height() const { return doc_->height; }
const std::vector<std::string>& SvgPicture::unsupported() const { return doc_->unsupported; }
size_t SvgPicture::shapes() const { return doc_->shapes; }

int SvgPicture::HeightFor(int width) const {
    // 0 stands for a size that cannot be drawn, and Render refuses a height of 0 in turn.
    if (width < 1 || width > kMaxSide) return 0;
    // Rounded up, as SDL_image sized pictures: a picture thinner than a pixel still takes one row.
    const double h = std::max(1.0, std::ceil(double(width) * doc_->height / doc_->width - 1e-3));
    // The 1e-3 taken off above keeps a ratio that comes out a hair over a whole number from
    // gaining a row: 50.0004 gives 50, while 50.4 gives 51.
    return h <= kMaxSide ? static_cast<int>(h) : 0;
}

bool SvgPicture::Render(uint32_t* pixels, int width, int height, int pitchBytes, std::string* error) const {
    auto fail = [&](std::string why) {
        if (error) *error = std::move(why);
        return false;
    };
    if (width < 1 || height < 1 || width > kMaxSide || height > kMaxSide) return fail("a picture size outside 1.." + std::to_string(kMaxSide));
    // The canvas counts its stride in whole pixels, so the pitch has to be a multiple of 4.
    if (!pixels || pitchBytes < width * 4 || pitchBytes % 4) return fail("no room for the pixels");
    const Canvas canvas{pixels, width, height, pitchBytes / 4};
    // One scale for both axes, set by the width; a height rounded up leaves its last row partly empty.
    const float scale = float(width) / doc_->width;
    // The viewBox mapping acts first and takes user space to the picture's own size; the scale
    // then takes that to pixels.
    const Affine base = Affine::Scale(scale, scale) * doc_->viewBox;
    // Layers together may take up to four pictures' worth of pixels; beyond that, parts fade one by one.
    Renderer renderer(*doc_, size_t(width) * size_t(height) * 4);
    // Drawing blends onto whatever the buffer holds and reads it as premultiplied colour. The call
    // starts at the root, node 0.
    renderer.Draw(0, base, canvas, 1.f, 0);
    // Premultiplied while drawn; straight alpha for the caller (by a table of 255 / alpha in 16.16).
    static const std::array<uint32_t, 256> kUp = [] {
        std::array<uint32_t, 256> t{};
        // Entry 0 stays 0 and is not used, because the loop below passes over pixels with alpha 0.
        for (uint32_t a = 1; a < 256; ++a) t[a] = (255u * 65536u + a / 2) / a;
        return t;
    }();
    for (int y = 0; y < height; ++y) {
        uint32_t* row = pixels + size_t(y) * size_t(canvas.stride);
        for (int x = 0; x < width; ++x) {
            const uint32_t p = row[x], a = p >> 24;
            // An opaque pixel is the same in both forms, and one with alpha 0 has no colour to
            // restore.
            if (a == 0 || a == 255) continue;
            const uint32_t k = kUp[a];
            // A channel of 64 under alpha 128 gives 64 * 130560 + 32768 = 8388608, and the shift
            // makes that 128. The min holds rounding to a byte.
            auto up = [k](uint32_t c) { return std::min<uint32_t>(255, (c * k + 32768) >> 16); };
            row[x] = a << 24 | up((p >> 16) & 255) << 16 | up((p >> 8) & 255) << 8 | up(p & 255);
        }
    }
    // Reported after the conversion, so the part drawn before the limit is left in straight alpha
    // even though the call fails.
    if (renderer.overBudget()) return fail("the picture takes more than " + std::to_string(kMaxPoints) + " points");
    return true;
}

}  // namespace engine::raster
