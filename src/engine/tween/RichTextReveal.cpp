#include "engine/tween/RichTextReveal.h"

#include <algorithm>

namespace engine {

namespace {

bool IsNameStart(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsNameChar(char c) { return IsNameStart(c) || (c >= '0' && c <= '9') || c == '-' || c == '_'; }

// Length in bytes of the UTF-8 sequence starting with lead byte c (1 for stray continuation bytes).
size_t Utf8Length(unsigned char c) {
    if (c >= 0xF0 && c < 0xF8) return 4;
    if (c >= 0xE0) return c < 0xF0 ? 3 : 1;
    if (c >= 0xC0) return 2;
    return 1;
}

}  // namespace

void RichTextReveal::Parse(std::string_view source) {
    source_.assign(source.data(), source.size());
    tags_.clear();
    visibleEnd_.clear();
    tagsBefore_.clear();

    const std::string& s = source_;
    const size_t n = s.size();
    size_t i = 0;
    while (i < n) {
        if (s[i] == '<') {
            // Try to read a tag: '<' '/'? name ( '=' ... | ' ' ... )? '>' with no '<' or newline inside.
            size_t j = i + 1;
            bool closing = j < n && s[j] == '/';
            if (closing) ++j;
            size_t nameBegin = j;
            if (j < n && IsNameStart(s[j])) {
                while (j < n && IsNameChar(s[j])) ++j;
                size_t nameLength = j - nameBegin;
                bool ok = false;
                if (j < n && s[j] == '>') {
                    ok = true;
                } else if (!closing && j < n && (s[j] == '=' || s[j] == ' ')) {
                    while (j < n && s[j] != '>' && s[j] != '<' && s[j] != '\n') ++j;
                    ok = j < n && s[j] == '>';
                }
                if (ok) {
                    tags_.push_back({i, j + 1, nameBegin, nameLength, closing});
                    i = j + 1;
                    continue;
                }
            }
        }
        size_t len = std::min(Utf8Length(static_cast<unsigned char>(s[i])), n - i);
        i += len;
        visibleEnd_.push_back(i);
        tagsBefore_.push_back(static_cast<int>(tags_.size()));
    }

    // Pair closing tags with the nearest open tag of the same name (tags may be left unclosed).
    std::vector<int> open;
    for (int t = 0; t < static_cast<int>(tags_.size()); ++t) {
        Tag& tag = tags_[t];
        std::string_view name(s.data() + tag.nameBegin, tag.nameLength);
        if (!tag.closing) {
            open.push_back(t);
            continue;
        }
        for (int k = static_cast<int>(open.size()) - 1; k >= 0; --k) {
            Tag& o = tags_[open[k]];
            if (std::string_view(s.data() + o.nameBegin, o.nameLength) == name) {
                o.match = t;
                tag.match = open[k];
                open.erase(open.begin() + k);
                break;
            }
        }
    }
}

std::string RichTextReveal::PlainText() const {
    std::string out;
    size_t prevEnd = 0;
    size_t tag = 0;
    for (size_t v = 0; v < visibleEnd_.size(); ++v) {
        // The visible character is what remains of [prevEnd, visibleEnd) after skipping tags.
        size_t pos = prevEnd;
        while (tag < tags_.size() && tags_[tag].end <= visibleEnd_[v]) pos = tags_[tag++].end;
        out.append(source_, pos, visibleEnd_[v] - pos);
        prevEnd = visibleEnd_[v];
    }
    return out;
}

std::string RichTextReveal::Prefix(int visible) const {
    std::string out;
    Prefix(visible, out);
    return out;
}

void RichTextReveal::Prefix(int visible, std::string& out) const {
    out.clear();
    if (visible <= 0) return;
    if (visible >= VisibleCount()) {
        out = source_;
        return;
    }
    const size_t cut = visibleEnd_[visible - 1];
    out.append(source_, 0, cut);
    // Close, innermost first, every tag opened before the cut whose closer lies after it.
    const int tagCount = tagsBefore_[visible - 1];
    for (int t = tagCount - 1; t >= 0; --t) {
        const Tag& tag = tags_[t];
        if (tag.closing || tag.match < 0 || tags_[tag.match].begin < cut) continue;
        out += "</";
        out.append(source_, tag.nameBegin, tag.nameLength);
        out += '>';
    }
}

}  // namespace engine
