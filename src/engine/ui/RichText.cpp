/*
 * Turns marked-up text into styled runs, plain text and link spans. ParseRichText cuts the text at
 * angle brackets and feeds a Builder: Append adds visible text in the current style, and Apply
 * changes the style or link state that later text picks up. A tag that Apply refuses goes back in
 * as ordinary characters. Link spans and TruncateRuns both count code points, not bytes.
 */
#include "engine/ui/RichText.h"

#include <cctype>

#include "engine/Format.h"
#include "engine/ui/Utf8.h"

namespace engine {

namespace {

// Removes one matching pair of quotes. The size test keeps a lone quote from serving as both
// opening and closing one.
std::string_view Unquote(std::string_view v) {
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
        return v.substr(1, v.size() - 2);
    return v;
}

// Holds the open tags while parsing. The colour stack always keeps the base colour at its bottom,
// and bold is a depth, so nested bold tags need as many closing ones.
class Builder {
public:
    Builder(Color base, bool bold) : colors_{base}, baseBold_(bold) {}

    void Append(std::string_view s) {
        if (s.empty()) return;
        Color c = colors_.back();
        bool bold = baseBold_ || boldDepth_ > 0;
        // A new run starts only when the style really differs, so tags with no text between them
        // do not split a run.
        if (out_.runs.empty() || !(out_.runs.back().color == c) || out_.runs.back().bold != bold)
            out_.runs.push_back({std::string(), c, bold});
        out_.runs.back().text.append(s);
        out_.plain.append(s);
        // Counting piece by piece works because the text is cut only at ASCII characters, which
        // never occur inside a multi-byte UTF-8 sequence.
        length_ += utf8::Length(s);
    }

    // Applies a tag body (between '<' and '>'); false when it is not a tag we know, well formed.
    bool Apply(std::string_view body) {
        std::string_view name = body, value;
        bool hasValue = false;
        // Splits at the first equals sign, so a value may contain more of them. The name is not
        // trimmed: a space before the sign makes the tag unknown.
        if (size_t eq = body.find('='); eq != std::string_view::npos) {
            name = body.substr(0, eq);
            value = Unquote(body.substr(eq + 1));
            hasValue = true;
        }
        std::string n = AsciiLower(name);
        if (n == "color" && hasValue) {
            auto c = ParseColor(value);
            // The stack is untouched here, so a later closing tag applies to an outer colour, or
            // shows as text if none is open.
            if (!c) return false;
            colors_.push_back(*c);
            return true;
        }
        if (n == "link" && hasValue) {
            // The end is provisional until the closing tag or Finish sets it.
            openLinks_.push_back({std::string(value), length_, length_});
            return true;
        }
        // No other tag takes a value, so bold or a closing tag with one is refused.
        if (hasValue) return false;
        if (n == "/color") {
            // A single entry is the base colour, which must stay because Append reads the top of
            // the stack.
            if (colors_.size() < 2) return false;
            colors_.pop_back();
            return true;
        }
        if (n == "b") {
            ++boldDepth_;
            return true;
        }
        if (n == "/b") {
            if (boldDepth_ == 0) return false;
            --boldDepth_;
            return true;
        }
        if (n == "br" || n == "br/" || n == "br /") {
            // The break is a real character: it takes the current style and counts as one code
            // point in link spans.
            Append("\n");
            return true;
        }
        if (n == "/link") {
            if (openLinks_.empty()) return false;
            // The innermost link closes first, so nested links are stored inner before outer.
            TextLink link = std::move(openLinks_.back());
            openLinks_.pop_back();
            link.end = length_;
            out_.links.push_back(std::move(link));
            return true;
        }
        return false;
    }

    // Moves the result out, so the builder must not be used afterwards.
    RichText Finish() {
        // An unclosed link runs to the end of the text.
        for (auto& l : openLinks_) {
            l.end = length_;
            out_.links.push_back(std::move(l));
        }
        return std::move(out_);
    }

private:
    std::vector<Color> colors_;
    bool baseBold_;
    int boldDepth_ = 0;
    size_t length_ = 0;  // code points so far
    std::vector<TextLink> openLinks_;
    RichText out_;
};

}  // namespace

std::optional<Color> ParseColor(std::string_view value) {
    if (!value.empty() && value.front() == '#') {
        std::string_view hex = value.substr(1);
        // All digits are checked first, so the helpers below never compute with a negative digit.
        for (char c : hex)
            if (HexDigit(c) < 0) return std::nullopt;
        auto byte = [&](size_t i) { return (HexDigit(hex[i]) * 16 + HexDigit(hex[i + 1])) / 255.f; };
        // Multiplying by 17 doubles the digit: 8 becomes 136, the same as 88 in the long form, and
        // F becomes 255.
        auto nibble = [&](size_t i) { return HexDigit(hex[i]) * 17 / 255.f; };
        switch (hex.size()) {
            case 3: return Color(nibble(0), nibble(1), nibble(2));
            case 4: return Color(nibble(0), nibble(1), nibble(2), nibble(3));
            case 6: return Color(byte(0), byte(2), byte(4));
            case 8: return Color(byte(0), byte(2), byte(4), byte(6));
            default: return std::nullopt;
        }
    }
    struct Named {
        const char* name;
        uint32_t rgb;
    };
    static constexpr Named kNames[] = {
        {"red", 0xFF0000},    {"green", 0x00FF00},  {"blue", 0x0000FF},   {"yellow", 0xFFFF00},
        {"white", 0xFFFFFF},  {"black", 0x000000},  {"orange", 0xFF8000}, {"purple", 0xA020F0},
        {"cyan", 0x00FFFF},   {"magenta", 0xFF00FF}, {"grey", 0x808080},  {"gray", 0x808080},
        {"lightblue", 0xADD8E6}, {"pink", 0xFFC0CB},
    };
    std::string n = AsciiLower(value);
    for (auto& named : kNames)
        if (n == named.name) return Color::Hex(named.rgb);
    return std::nullopt;
}

RichText ParseRichText(std::string_view text, Color baseColor, bool baseBold) {
    Builder b(baseColor, baseBold);
    size_t i = 0;
    while (i < text.size()) {
        size_t open = text.find('<', i);
        if (open == std::string_view::npos) {
            b.Append(text.substr(i));
            break;
        }
        b.Append(text.substr(i, open - i));
        size_t close = text.find('>', open + 1);
        // A '<' before the '>' means this one never closed: it is a plain character.
        size_t nextOpen = text.find('<', open + 1);
        if (close == std::string_view::npos || (nextOpen != std::string_view::npos && nextOpen < close)) {
            b.Append("<");
            i = open + 1;
            continue;
        }
        // The body excludes both brackets. On success parsing resumes after the closing one.
        if (b.Apply(text.substr(open + 1, close - open - 1))) {
            i = close + 1;
        } else {
            // Only the bracket is consumed, so the rest of the refused tag is read again as text,
            // and every pass moves forward.
            b.Append("<");
            i = open + 1;
        }
    }
    return b.Finish();
}

RichText PlainRichText(std::string_view text, Color baseColor, bool baseBold) {
    RichText out;
    out.plain = std::string(text);
    // Empty text yields no run, just as in ParseRichText.
    if (!text.empty()) out.runs.push_back({out.plain, baseColor, baseBold});
    return out;
}

// Copies whole runs while they fit and cuts the one that does not: with runs of 3 and 3 code
// points, a limit of 4 keeps the first and one code point of the second. A limit beyond the text
// keeps everything.
std::vector<TextRun> TruncateRuns(const std::vector<TextRun>& runs, size_t codePoints) {
    std::vector<TextRun> out;
    for (const TextRun& r : runs) {
        if (codePoints == 0) break;
        size_t n = utf8::Length(r.text);
        if (n <= codePoints) {
            out.push_back(r);
            codePoints -= n;
        } else {
            out.push_back({std::string(utf8::Prefix(r.text, codePoints)), r.color, r.bold});
            codePoints = 0;
        }
    }
    return out;
}

}  // namespace engine
