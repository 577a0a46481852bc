#pragma once
// A label. Rich-text tags (see RichText.h) are parsed unless rich text is switched off; the colour of
// the graphic is the colour of untagged text. The drawn runs carry their final colours (tint and the
// alpha of the visual groups above included).
// Sizes (font size, wrap width) are in the label's local units; on an overlay canvas those are pixels.
#include <string>
#include <vector>

#include "engine/ui/Graphic.h"
#include "engine/ui/RichText.h"

namespace engine {

class Text : public Graphic {
public:
    const std::string& text() const { return text_; }
    void SetText(std::string text) { text_ = std::move(text); }

    float fontSize() const { return fontSize_; }
    void SetFontSize(float size) { fontSize_ = size > 0 ? size : 0; }
    TextAlign alignment() const { return alignment_; }
    void SetAlignment(TextAlign a) { alignment_ = a; }
    bool wrap() const { return wrap_; }
    void SetWrap(bool on) { wrap_ = on; }
    float lineSpacing() const { return lineSpacing_; }
    void SetLineSpacing(float s) { lineSpacing_ = s; }
    const std::string& font() const { return font_; }  // empty: the default font
    void SetFont(std::string font) { font_ = std::move(font); }
    bool bold() const { return bold_; }
    void SetBold(bool on) { bold_ = on; }
    bool richText() const { return richText_; }
    void SetRichText(bool on) { richText_ = on; }
    // Shows only the first n characters (code points of the visible text): a typewriter reveal that
    // keeps the markup intact. Negative: everything.
    int maxVisibleCharacters() const { return maxVisible_; }
    void SetMaxVisibleCharacters(int n) { maxVisible_ = n; }

    // The parsed text, with this label's colour as the base colour.
    const RichText& parsed() const;
    const std::string& plainText() const { return parsed().plain; }
    const std::vector<TextLink>& links() const { return parsed().links; }
    size_t characterCount() const;

    // Unwrapped width, and height when wrapped at the current width, in local units.
    float preferredWidth() const;
    float preferredHeight() const;

    // The id of the <link> span under a screen point, or empty. Lines are laid out with the current
    // text measurer, so the answer matches what is drawn as closely as the measurer does.
    std::string LinkAt(Vec2 screen) const;

    void Populate(std::vector<DrawItem>& out, const DrawContext& ctx) const override;

private:
    Vec2 Measure(float maxWidth, bool wrap) const;

    std::string text_;
    float fontSize_ = 32;
    TextAlign alignment_ = TextAlign::Center;
    bool wrap_ = true;
    float lineSpacing_ = 1;
    std::string font_;
    bool bold_ = false;
    bool richText_ = true;
    int maxVisible_ = -1;

    struct ParseCache {
        bool valid = false;
        std::string text;
        Color color;
        bool bold = false, rich = true;
        RichText result;
    };
    mutable ParseCache parse_;
    struct MeasureCache {
        const void* measurer = nullptr;
        std::string text;
        bool rich = true, bold = false, wrap = false;
        float fontSize = 0, maxWidth = 0, lineSpacing = 0;
        std::string font;
        Vec2 size;
    };
    mutable MeasureCache measured_[2];  // [0] unwrapped, [1] wrapped at the width
};

}  // namespace engine
