#pragma once
// SVG pictures drawn by our own scan converter: the subset of SVG the game's art uses.
//
// Elements: svg, g, path, rect (rx/ry), circle, ellipse, line, polyline, polygon, defs, linearGradient
// and its stops. Presentation attributes (also inside style="..."): fill, fill-opacity, fill-rule,
// stroke, stroke-opacity, stroke-width, stroke-linecap, stroke-linejoin, stroke-miterlimit,
// stroke-dasharray, stroke-dashoffset, opacity, transform. Anything else that would change the
// picture (text, filters, masks, clip paths, radial gradients, ...) is skipped and listed in
// `unsupported()`, so that the caller can say so.
//
// The picture is parsed once into a small tree; `Render` composes the shapes in document order over
// premultiplied colour straight into the caller's pixels, one row of a shape at a time. A group or a
// shape with an opacity below 1 whose parts may overlap is drawn alone into a layer the size of its
// bounds, then faded onto the picture.
//
// The text is outside input: nesting depth, element count and the points a picture may produce are
// bounded, and sizes are checked before anything is allocated for them.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine::raster {

struct SvgDocument;

class SvgPicture {
public:
    static constexpr int kMaxDepth = 64;            // nested elements
    static constexpr size_t kMaxElements = 100000;  // elements of one document
    static constexpr int kMaxSide = 16384;          // a rendered picture's side, in pixels
    static constexpr size_t kMaxPoints = 1000000;   // flattened and outline points of one rendering

    // Null when the text is not an SVG document this renderer can size; `error` says why.
    static std::optional<SvgPicture> Parse(std::string_view text, std::string* error = nullptr);

    SvgPicture(SvgPicture&&) noexcept;
    SvgPicture& operator=(SvgPicture&&) noexcept;
    ~SvgPicture();

    // The picture's own size (its width and height, or its viewBox's where those are missing).
    float width() const;
    float height() const;
    // The pixel height of a rendering `width` pixels wide that keeps the aspect; 0 when none fits.
    int HeightFor(int width) const;

    // Draws the picture scaled to width x height pixels into `pixels` (rows `pitchBytes` apart), as
    // straight-alpha ARGB8888 (0xAARRGGBB words). The pixels must start transparent (all zero).
    // False, with a reason, for a size outside 1..kMaxSide or a picture that produces more than
    // kMaxPoints points.
    bool Render(uint32_t* pixels, int width, int height, int pitchBytes, std::string* error = nullptr) const;

    // What the document holds that is not drawn, one entry per kind: "element <text> (2)".
    const std::vector<std::string>& unsupported() const;
    // Shapes that are drawn (for messages and tests).
    size_t shapes() const;

private:
    explicit SvgPicture(std::unique_ptr<SvgDocument> doc);
    std::unique_ptr<SvgDocument> doc_;
};

}  // namespace engine::raster
