#include "engine/Json.h"

#include <charconv>
#include <cmath>

#include "engine/Log.h"

namespace engine {

bool JsonNestingExceeds(std::string_view text, int maxDepth) {
    int depth = 0;
    bool inString = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            if (c == '\\') ++i;  // the escaped character cannot end the string
            else if (c == '"') inString = false;
            continue;
        }
        switch (c) {
            case '"': inString = true; break;
            case '[':
            case '{':
                if (++depth > maxDepth) return true;
                break;
            case ']':
            case '}':
                if (depth > 0) --depth;
                break;
            default: break;
        }
    }
    return false;
}

bool ParseJson(std::string_view text, Json& out, std::string_view what) {
    if (JsonNestingExceeds(text)) {
        Log::Warning("[Json] " + std::string(what) + " nests arrays or objects deeper than " +
                     std::to_string(MAX_JSON_DEPTH) + " levels; refused");
        return false;
    }
    // The parser takes a NUL byte for the end of the input; JSON has no place for one, so refuse the text
    // rather than read "{}\0junk" as "{}".
    if (text.find('\0') != std::string_view::npos) return false;
    try {
        Json parsed = Json::parse(text.begin(), text.end(), nullptr, /*allow_exceptions=*/false);
        if (parsed.is_discarded()) return false;
        out = std::move(parsed);
        return true;
    } catch (...) {
        // parse() reports through is_discarded(); anything else (such as running out of memory)
        // still must not escape to a caller reading remote data.
        return false;
    }
}

std::string DumpJson(const Json& j, int indent) {
    return j.dump(indent, ' ', false, Json::error_handler_t::replace);
}

namespace json_detail {

// JSON has no NaN or infinity and the writer would put null there, which no reader accepts for a
// number: one bad float would make the whole stored record unreadable. Zero keeps the rest of it.
Json WriteDouble(double value) { return Json(std::isfinite(value) ? value : 0.0); }

Json WriteFloat(float value) {
    if (!std::isfinite(value)) return Json(0.0);
    // The widened double of 0.1f is 0.10000000149011612; write the double of the float's shortest text.
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, value);
    double widened = value;
    std::from_chars(buf, r.ptr, widened);
    return Json(widened);
}

}  // namespace json_detail

}  // namespace engine
