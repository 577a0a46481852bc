#pragma once
// UTF-8 helpers for text editing and typewriter effects: every cut happens on a code point boundary, so
// a multi-byte character (an accented letter, an emoji) is never split.
#include <cstddef>
#include <string>
#include <string_view>

namespace engine::utf8 {

// Number of code points (continuation bytes are not counted).
size_t Length(std::string_view s);
// Byte offset of the code point with the given index (s.size() when past the end).
size_t OffsetOf(std::string_view s, size_t codePoints);
// The first n code points.
std::string_view Prefix(std::string_view s, size_t codePoints);
// Removes the last code point; false when the string was empty.
bool PopBack(std::string& s);
// Keeps only well-formed UTF-8 and drops control characters (line breaks included) and invalid bytes:
// what a single-line text field accepts from typed text.
std::string SanitizeTyped(std::string_view s);

}  // namespace engine::utf8
