#pragma once
// What a frame draws: a flat list of items in screen space, produced from the scene by CollectDrawList
// and consumed by a backend. Screen space is the logical canvas: 1080 x 1920 pixels, origin at the
// bottom-left, y up. Backends scale and letterbox it into their window.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/Math.h"
#include "engine/Resources.h"

namespace engine {

class GameObject;
class World;

constexpr float kCanvasWidth = 1080.f;
constexpr float kCanvasHeight = 1920.f;

enum class FillMethod { None, Horizontal, Vertical, Radial360 };
enum class TextAlign { TopLeft, Top, TopRight, Left, Center, Right, BottomLeft, Bottom, BottomRight };

// A run of text in one colour (rich-text colour tags split a text into runs).
struct TextRun {
    std::string text;
    Color color;
    bool bold = false;
};

struct DrawItem {
    enum class Kind { Quad, Text };
    Kind kind = Kind::Quad;
    Vec2 corners[4];  // screen space: bottom-left, top-left, top-right, bottom-right
    Color color;      // final colour, alpha includes the visual groups above
    SpritePtr sprite;  // null: a solid rectangle
    FillMethod fill = FillMethod::None;
    float fillAmount = 1;
    int fillOrigin = 0;  // Horizontal: 0 left, 1 right; Vertical: 0 bottom, 1 top; Radial: 0 bottom, 1 right, 2 top, 3 left
    bool fillClockwise = true;
    bool grey = false;
    float cornerRadius = 0;  // for solid rectangles, in screen pixels
    // Text.
    std::vector<TextRun> runs;
    float fontSize = 32;  // screen pixels
    TextAlign align = TextAlign::Center;
    bool wrap = true;
    float lineSpacing = 1;
    std::string font;  // empty: the default font
    // Clipping by masks above (scroll views), in screen space.
    std::optional<Rect> clip;
    // Who drew it, for hit-testing.
    GameObject* source = nullptr;
    bool raycastTarget = false;
};

struct DrawList {
    Color background = Color::Hex(0x0B2545);
    std::vector<DrawItem> items;
};

// Collects everything visible in the world, in drawing order (world layers first, then overlay canvases
// by sorting order; within a layer, the tree in depth-first order).
DrawList CollectDrawList(World& world);

// Measures text for layout; the SDL backend installs one that knows the fonts. The default one guesses
// from character counts (what headless runs use).
class TextMeasurer {
public:
    virtual ~TextMeasurer() = default;
    // Size in pixels of the text at a font size, wrapped at maxWidth when wrap is on.
    virtual Vec2 Measure(const std::vector<TextRun>& runs, float fontSize, float maxWidth, bool wrap,
                         float lineSpacing, const std::string& font) = 0;
    static TextMeasurer& Current();
    static void Install(std::shared_ptr<TextMeasurer> measurer);  // null restores the default
};

}  // namespace engine
