/*
 * Counts, cuts and filters UTF-8 by telling lead bytes from continuation bytes. Length, OffsetOf,
 * Prefix and PopBack do no more than that and do not validate, so in malformed input a stray
 * continuation byte simply goes with the code point before it. SanitizeTyped checks each sequence
 * in full and leaves out the bytes that fail.
 */
#include "engine/ui/Utf8.h"

namespace engine::utf8 {

namespace {
bool IsContinuation(unsigned char c) { return (c & 0xC0) == 0x80; }

// Length of the well-formed sequence starting at s[i], or 0 when it is malformed (overlong forms,
// surrogates and code points above U+10FFFF included).
size_t SequenceLength(std::string_view s, size_t i) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    size_t n;
    unsigned cp;
    if (c < 0x80) return 1;
    if ((c & 0xE0) == 0xC0) {
        n = 2;
        cp = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
        n = 3;
        cp = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
        n = 4;
        cp = c & 0x07;
    } else {
        return 0;
    }
    if (i + n > s.size()) return 0;
    // Each continuation byte adds six bits: C3 A9 starts with 3 and becomes 3 * 64 + 41 = 233,
    // which is U+00E9.
    for (size_t k = 1; k < n; ++k) {
        unsigned char d = static_cast<unsigned char>(s[i + k]);
        if (!IsContinuation(d)) return 0;
        cp = (cp << 6) | (d & 0x3F);
    }
    // Indexed by sequence length, the smallest code point that needs it: C0 80 decodes to 0, below
    // 0x80, and is refused as overlong.
    static constexpr unsigned kMin[] = {0, 0, 0x80, 0x800, 0x10000};
    if (cp < kMin[n] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
    return n;
}
}  // namespace

size_t Length(std::string_view s) {
    size_t n = 0;
    for (char c : s) n += !IsContinuation(static_cast<unsigned char>(c));
    return n;
}

size_t OffsetOf(std::string_view s, size_t codePoints) {
    size_t seen = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        if (IsContinuation(static_cast<unsigned char>(s[i]))) continue;
        // Compared before counting, so for the bytes 68 C3 A9 6C and index 2 the result is 3, the
        // byte after the two-byte character.
        if (seen == codePoints) return i;
        ++seen;
    }
    return s.size();
}

std::string_view Prefix(std::string_view s, size_t codePoints) { return s.substr(0, OffsetOf(s, codePoints)); }

bool PopBack(std::string& s) {
    if (s.empty()) return false;
    size_t i = s.size() - 1;
    while (i > 0 && IsContinuation(static_cast<unsigned char>(s[i]))) --i;
    s.erase(i);
    return true;
}

std::string SanitizeTyped(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size();) {
        size_t n = SequenceLength(s, i);
        if (n == 0) {
            ++i;  // a stray byte: drop it and resynchronise on the next one
            continue;
        }
        unsigned char c = static_cast<unsigned char>(s[i]);
        bool control = n == 1 && (c < 0x20 || c == 0x7F);
        // C1 controls (U+0080..U+009F) are encoded as C2 80..C2 9F.
        bool c1 = n == 2 && c == 0xC2 && static_cast<unsigned char>(s[i + 1]) < 0xA0;
        if (!control && !c1) out.append(s.substr(i, n));
        i += n;
    }
    return out;
}

}  // namespace engine::utf8
