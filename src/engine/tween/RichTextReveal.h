#pragma once
// Reveals a rich text character by character (what a typewriter tween shows) while keeping its tags
// whole. A tag is `<name>`, `<name=value>`, `<name attr=value ...>` or `</name>`; anything else that
// starts with '<' is an ordinary character. Visible characters are UTF-8 code points.
//
// Prefix(k) is the source up to and including the k-th visible character (with every tag in front of
// it), followed by the closing tags of the tags still open at that point, innermost first, so that each
// step is well formed:  "<b>Hi</b> <color=#FF0000>you</color>"  at k = 4  ->  "<b>Hi</b> <color=#FF0000>y</color>".
// A tag whose closing tag never appears (a standalone tag such as <br>) gets no closer. Prefix(0) is
// empty and Prefix(VisibleCount()) is the whole source.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class RichTextReveal {
public:
    RichTextReveal() = default;
    explicit RichTextReveal(std::string_view source) { Parse(source); }

    void Parse(std::string_view source);
    int VisibleCount() const { return static_cast<int>(visibleEnd_.size()); }
    const std::string& source() const { return source_; }
    // The visible characters only (tags removed).
    std::string PlainText() const;

    std::string Prefix(int visible) const;
    // Same, written into `out` (keeps its capacity: no allocation once it is large enough).
    void Prefix(int visible, std::string& out) const;

private:
    struct Tag {
        size_t begin, end;   // byte range of the tag in the source
        size_t nameBegin, nameLength;
        bool closing;
        int match = -1;      // index of the matching opening/closing tag, -1 when standalone
    };
    std::string source_;
    std::vector<Tag> tags_;          // in source order
    std::vector<size_t> visibleEnd_;  // byte offset just past each visible character
    std::vector<int> tagsBefore_;    // number of tags starting before each visible character's end
};

}  // namespace engine
