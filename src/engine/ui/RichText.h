#pragma once
// Rich-text markup of labels, parsed into runs of one colour and weight:
//   <color=#RRGGBB> <color=#RRGGBBAA> <color=#RGB> <color=#RGBA> <color=red> ... </color>   (nested)
//   <b> ... </b>      <br> (a line break)      <link="id"> ... </link> (a clickable span)
// Tag names and colour names are case-insensitive; values may be quoted. Anything that is not one of
// these tags, well formed (an unknown tag, a bad colour, a '<' that never closes, a closing tag with
// nothing open), is kept as plain text, so a broken translation shows its markup instead of losing text.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Math.h"
#include "engine/Render.h"

namespace engine {

// A <link> span, in code points of the plain text [begin, end).
struct TextLink {
    std::string id;
    size_t begin = 0, end = 0;
};

struct RichText {
    std::vector<TextRun> runs;  // adjacent runs differ in colour or weight
    std::string plain;          // the visible text, tags removed
    std::vector<TextLink> links;
};

RichText ParseRichText(std::string_view text, Color baseColor, bool baseBold);
// The same shape for text shown as it is (rich text off).
RichText PlainRichText(std::string_view text, Color baseColor, bool baseBold);
// "#RRGGBB", "#RRGGBBAA", "#RGB", "#RGBA" or a colour name (red, green, blue, yellow, white, black,
// orange, purple, cyan, magenta, grey/gray, lightblue).
std::optional<Color> ParseColor(std::string_view value);
// Keeps the first n code points of the runs (a typewriter reveal): tags never show half-typed.
std::vector<TextRun> TruncateRuns(const std::vector<TextRun>& runs, size_t codePoints);

}  // namespace engine
