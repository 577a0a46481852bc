/*
 * Turns numbers into text and text into numbers, the same under any locale. FormatComposite walks
 * a format string and passes each placeholder to FormatOne, which tries the letter formats, then
 * the digit patterns, and otherwise warns and prints the plain value. Floats get their fixed
 * digits from Fixed, while integers never pass through double. Rounding to a number of decimals
 * also goes through Fixed and reads the text back, so printed and rounded values agree. The
 * parsers must consume the whole trimmed text and leave out untouched when they return false.
 */
#include "engine/Format.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdint>
#include <limits>

#include "engine/Log.h"

// std::to_chars / std::from_chars are used throughout: they ignore the process locale, and the
// fixed-precision form rounds the exact binary value (ties to even), which the tie test below builds on.

namespace engine {

namespace {

// Keeps the 512-byte buffer in Fixed large enough: the largest double has 309 integer digits, and
// with a sign, a point and 100 decimals that makes 411 characters.
constexpr int MAX_DECIMALS = 100;

bool IsWhite(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

// Returns a view into the same characters, so the caller's text must outlive it.
std::string_view Trim(std::string_view s) {
    while (!s.empty() && IsWhite(s.front())) s.remove_prefix(1);
    while (!s.empty() && IsWhite(s.back())) s.remove_suffix(1);
    return s;
}

const char* NonFiniteName(double v) {
    if (std::isnan(v)) return "NaN";
    return v > 0 ? "Infinity" : "-Infinity";
}

// True when |value| lies exactly halfway between two multiples of 10^-decimals. Writing the value as
// M * 2^E with M odd, value * 2 * 10^d = M * 5^d * 2^(E + d + 1) is an odd integer exactly when
// E == -(d + 1); no decimal scaling (and no rounding error) is involved.
bool IsTie(double value, int decimals) {
    if (value == 0 || !std::isfinite(value)) return false;
    int exponent = 0;
    double fraction = std::frexp(std::fabs(value), &exponent);
    auto mantissa = static_cast<uint64_t>(std::ldexp(fraction, 53));
    // Removing the trailing zero bits makes the mantissa odd. For 0.125 with 2 decimals, frexp
    // gives 0.5 and -2, the mantissa is 2^52 with 52 zero bits, and e = -2 - 53 + 52 = -3, which
    // equals -(2 + 1): a tie.
    int e = exponent - 53 + std::countr_zero(mantissa);
    return e == -(decimals + 1);
}

// "-0.00" and the like lose their sign: a player never wants to read a negative zero.
void DropNegativeZero(std::string& s) {
    if (s.empty() || s[0] != '-') return;
    if (std::all_of(s.begin() + 1, s.end(), [](char c) { return c == '0' || c == '.'; })) s.erase(0, 1);
}

std::string Fixed(double value, int decimals, bool halfEven) {
    if (!std::isfinite(value)) return NonFiniteName(value);
    decimals = std::clamp(decimals, 0, MAX_DECIMALS);
    // to_chars rounds ties to even; one step away from zero turns a tie into a plain "round up".
    if (!halfEven && IsTie(value, decimals))
        value = std::nextafter(value, value > 0 ? std::numeric_limits<double>::infinity()
                                                : -std::numeric_limits<double>::infinity());
    char buf[512];
    auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, decimals);
    std::string s(buf, r.ptr);
    DropNegativeZero(s);
    return s;
}

// An integer argument written with a number of decimals: exact, with no trip through double.
std::string FixedInt(long long value, int decimals) {
    std::string s = std::to_string(value);
    decimals = std::clamp(decimals, 0, MAX_DECIMALS);
    if (decimals > 0) s += '.' + std::string(size_t(decimals), '0');
    return s;
}

void InsertGroups(std::string& s) {
    size_t begin = s[0] == '-' ? 1 : 0;
    size_t end = s.find('.');
    if (end == std::string::npos) end = s.size();
    // Works from the point leftwards, so a new comma never shifts a position still to be visited.
    // "-1234567.89" becomes "-1234,567.89", then "-1,234,567.89". The strict comparison keeps
    // "123" from gaining a leading comma.
    for (size_t pos = end; pos > begin + 3; pos -= 3) s.insert(pos - 3, 1, ',');
}

// The sign is not counted as a digit: "-7" padded to 3 is "-007". A precision of -1 (none given)
// changes nothing.
std::string ZeroPad(std::string s, int digits) {
    bool negative = !s.empty() && s[0] == '-';
    size_t have = s.size() - (negative ? 1 : 0);
    if (digits > 0 && have < size_t(digits)) s.insert(negative ? 1 : 0, size_t(digits) - have, '0');
    return s;
}

std::string Plain(const FormatArg& arg) {
    switch (arg.kind) {
        case FormatArg::Kind::Int: return std::to_string(arg.i);
        // A value that came in as float is shortened as float, so 0.1f prints "0.1" and not the
        // longer digits of its double form.
        case FormatArg::Kind::Float: return arg.single ? FloatToString(float(arg.f)) : FloatToString(arg.f);
        case FormatArg::Kind::Text: return arg.s;
    }
    return {};
}

// "F2", "n0", "D" ... : a letter and an optional precision of up to two digits.
bool ParseStandard(std::string_view spec, char& letter, int& precision) {
    if (spec.empty() || spec.size() > 3) return false;
    letter = char(spec[0] & ~0x20);  // upper case
    if (letter != 'F' && letter != 'N' && letter != 'D') return false;
    // -1 stands for "no precision given"; Standard reads it as 2 decimals for F and N and as no
    // padding for D.
    precision = -1;
    if (spec.size() > 1) {
        precision = 0;
        for (char c : spec.substr(1)) {
            if (c < '0' || c > '9') return false;
            precision = precision * 10 + (c - '0');
        }
    }
    return true;
}

std::string Standard(const FormatArg& arg, char letter, int precision) {
    bool isInt = arg.kind == FormatArg::Kind::Int;
    // For D the precision is a minimum number of digits, not of decimals. A float is rounded to a
    // whole number first, so 2.5 with D3 gives "003".
    if (letter == 'D') {
        std::string digits = isInt ? std::to_string(arg.i) : Fixed(arg.f, 0, false);
        return std::isfinite(arg.f) || isInt ? ZeroPad(digits, precision) : digits;
    }
    int decimals = precision < 0 ? 2 : precision;
    std::string s = isInt ? FixedInt(arg.i, decimals) : Fixed(arg.f, decimals, false);
    // Non-finite names must skip grouping, or "Infinity" would come out as "In,fin,ity".
    if (letter == 'N' && (isInt || std::isfinite(arg.f))) InsertGroups(s);
    return s;
}

// Custom numeric patterns made of '0' (digit always shown), '#' (digit shown when significant),
// '.' and ','. Returns false for anything else.
bool Custom(const FormatArg& arg, std::string_view spec, std::string& out) {
    if (spec.empty() || spec.find_first_not_of("0#.,") != std::string_view::npos) return false;
    size_t dot = spec.find('.');
    std::string_view intPart = spec.substr(0, dot);
    std::string_view fracPart = dot == std::string_view::npos ? std::string_view() : spec.substr(dot + 1);
    if (fracPart.find_first_of(".,") != std::string_view::npos) return false;
    int minInt = int(std::count(intPart.begin(), intPart.end(), '0'));
    bool groups = intPart.find(',') != std::string_view::npos;
    // Every place before the first '#' is required: "0.0#" always shows one decimal and shows a
    // second only when it is not zero.
    int minFrac = int(fracPart.find('#') == std::string_view::npos ? fracPart.size() : fracPart.find('#'));
    int maxFrac = int(fracPart.size());

    if (arg.kind == FormatArg::Kind::Float && !std::isfinite(arg.f)) {
        out = NonFiniteName(arg.f);
        return true;
    }
    std::string s = arg.kind == FormatArg::Kind::Int ? FixedInt(arg.i, maxFrac) : Fixed(arg.f, maxFrac, false);
    // Optional decimals: drop trailing zeros down to the required count.
    if (maxFrac > minFrac) {
        size_t point = s.find('.');
        // For "0.0#" and 2.5 the text is "2.50", keep is 3 and last + 1 is 3, which leaves "2.5".
        // For "0.##" and 3 the text "3.00" is cut to "3.", and the bare point goes next. The point
        // is there because this branch needs at least one decimal.
        size_t keep = point + 1 + size_t(minFrac);
        size_t last = s.find_last_not_of('0');
        s.erase(std::max(keep, last + 1));
        if (s.back() == '.') s.pop_back();
    }
    // The sign is set aside so that only digits are counted and padded, and is put back before
    // grouping.
    bool negative = s[0] == '-';
    if (negative) s.erase(0, 1);
    size_t point = s.find('.');
    size_t intLen = point == std::string::npos ? s.size() : point;
    if (minInt == 0 && intLen == 1 && s[0] == '0') {
        s.erase(0, 1);  // "#.##" of 0.5 is ".5"
    } else if (intLen < size_t(minInt)) {
        s.insert(0, size_t(minInt) - intLen, '0');
    }
    if (negative) s.insert(0, 1, '-');
    // The text can be empty here, since "#" of 0 has lost its only digit. Grouping comes after
    // padding, so "0,000" of 12 gives "0,012".
    if (groups && !s.empty()) InsertGroups(s);
    DropNegativeZero(s);
    out = std::move(s);
    return true;
}

std::string FormatOne(const FormatArg& arg, std::string_view spec) {
    // Text arguments ignore the format part altogether.
    if (arg.kind == FormatArg::Kind::Text || spec.empty()) return Plain(arg);
    char letter = 0;
    int precision = 0;
    if (ParseStandard(spec, letter, precision)) return Standard(arg, letter, precision);
    std::string out;
    if (Custom(arg, spec, out)) return out;
    Log::Warning("[Format] unsupported number format \"" + std::string(spec) + "\"");
    return Plain(arg);
}

// Parses "index[,alignment][:format]" (the text between the braces).
bool ParsePlaceholder(std::string_view body, size_t& index, int& alignment, std::string_view& spec) {
    size_t colon = body.find(':');
    spec = colon == std::string_view::npos ? std::string_view() : body.substr(colon + 1);
    // The comma is searched for only before the colon, so in "{0:#,0}" it belongs to the number
    // format and is not an alignment.
    std::string_view head = body.substr(0, colon);
    size_t comma = head.find(',');
    std::string_view indexText = Trim(head.substr(0, comma));
    if (indexText.empty() || indexText.size() > 6) return false;
    auto r = std::from_chars(indexText.data(), indexText.data() + indexText.size(), index);
    // Leftover characters make the placeholder invalid, so "1x" is refused rather than read as 1.
    if (r.ec != std::errc() || r.ptr != indexText.data() + indexText.size()) return false;
    alignment = 0;
    if (comma != std::string_view::npos) {
        std::string_view a = Trim(head.substr(comma + 1));
        long long value = 0;
        // The bound limits how much padding a single placeholder can ask for.
        if (!ParseInt(a, value) || value < -1000 || value > 1000) return false;
        alignment = int(value);
    }
    return true;
}

// Writes the fewest digits that read back as the same value, never with an exponent: 1e20 prints
// as a 1 and twenty zeros. Zero is handled first so that negative zero also prints "0".
std::string Shortest(double value, bool single) {
    if (!std::isfinite(value)) return NonFiniteName(value);
    if (value == 0) return "0";
    char buf[512];
    auto r = single ? std::to_chars(buf, buf + sizeof buf, float(value), std::chars_format::fixed)
                    : std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed);
    return std::string(buf, r.ptr);
}

}  // namespace

// Never fails: whatever cannot be understood is copied to the output as it stands, which makes a
// bad placeholder visible in the text.
std::string FormatComposite(std::string_view format, const std::vector<FormatArg>& args) {
    std::string out;
    out.reserve(format.size() + 16);
    size_t i = 0;
    while (i < format.size()) {
        char c = format[i];
        if (c == '}') {
            out += '}';
            // "}}" gives one brace, and so does a single "}" outside a placeholder.
            i += i + 1 < format.size() && format[i + 1] == '}' ? 2 : 1;
            continue;
        }
        if (c != '{') {
            out += c;
            ++i;
            continue;
        }
        if (i + 1 < format.size() && format[i + 1] == '{') {
            out += '{';
            i += 2;
            continue;
        }
        size_t close = format.find('}', i + 1);
        // With no closing brace the rest of the format is plain text.
        if (close == std::string_view::npos) {
            out.append(format.substr(i));
            break;
        }
        size_t index = 0;
        int alignment = 0;
        std::string_view spec;
        // An index past the arguments is treated like a malformed placeholder: "{5}" with two
        // arguments prints "{5}".
        if (!ParsePlaceholder(format.substr(i + 1, close - i - 1), index, alignment, spec) || index >= args.size()) {
            out.append(format.substr(i, close + 1 - i));
        } else {
            std::string text = FormatOne(args[index], spec);
            // A positive alignment pads on the left and a negative one on the right: 42 in "{0,5}"
            // gets three spaces before it, in "{0,-5}" three after. The width is measured in
            // bytes.
            size_t width = size_t(std::abs(alignment));
            if (text.size() < width && alignment > 0) out.append(width - text.size(), ' ');
            out += text;
            if (text.size() < width && alignment < 0) out.append(width - text.size(), ' ');
        }
        i = close + 1;
    }
    return out;
}

std::string FloatToString(double value) { return Shortest(value, false); }
std::string FloatToString(float value) { return Shortest(value, true); }
std::string FixedToString(double value, int decimals) { return Fixed(value, decimals, false); }

bool ParseFloat(std::string_view text, double& out) {
    std::string_view s = Trim(text);
    bool negative = false;
    if (!s.empty() && (s[0] == '+' || s[0] == '-')) {
        negative = s[0] == '-';
        // from_chars does not accept a leading '+', so the sign is removed here and applied at the
        // end. A second sign then fails the digit check.
        s.remove_prefix(1);
    }
    // Check the shape ourselves: from_chars alone would also take "inf", "nan" and hex digits.
    size_t p = 0, intDigits = 0, fracDigits = 0;
    while (p < s.size() && s[p] >= '0' && s[p] <= '9') ++p, ++intDigits;
    if (p < s.size() && s[p] == '.') {
        ++p;
        while (p < s.size() && s[p] >= '0' && s[p] <= '9') ++p, ++fracDigits;
    }
    // One digit on either side of the point is enough: ".5" and "5." pass, "." does not.
    if (intDigits + fracDigits == 0) return false;
    if (p < s.size() && (s[p] == 'e' || s[p] == 'E')) {
        ++p;
        if (p < s.size() && (s[p] == '+' || s[p] == '-')) ++p;
        size_t expDigits = 0;
        while (p < s.size() && s[p] >= '0' && s[p] <= '9') ++p, ++expDigits;
        if (expDigits == 0) return false;
    }
    if (p != s.size()) return false;
    double value = 0;
    auto r = std::from_chars(s.data(), s.data() + s.size(), value, std::chars_format::general);
    if (r.ec == std::errc::result_out_of_range) {
        // Out of range either way; a huge value is not a usable number, a tiny one is zero.
        // Decide by the decimal order of magnitude: digits before the point plus the exponent.
        long long order = 0;
        size_t q = 0;
        while (q < s.size() && (s[q] == '0' || s[q] == '.')) ++q;  // skip leading zeros
        size_t point = s.find('.');
        size_t mantEnd = s.find_first_of("eE");
        if (mantEnd == std::string_view::npos) mantEnd = s.size();
        if (point == std::string_view::npos || point > mantEnd) point = mantEnd;
        // Counts places from the first non-zero digit to the point. "1e400" gives 1 + 400 = 401
        // and is refused as too large; "0.001e-400" gives -3 - 400 = -403 and becomes zero.
        order = q < point ? (long long)(point - q) : -(long long)(q - point);
        if (mantEnd < s.size()) {
            long long e = 0;
            std::string_view et = s.substr(mantEnd + 1);
            if (!et.empty() && et[0] == '+') et.remove_prefix(1);
            auto er = std::from_chars(et.data(), et.data() + et.size(), e);
            // The exponent itself may not fit a long long. Half the limit keeps its sign and
            // leaves room to add order without overflow.
            if (er.ec == std::errc::result_out_of_range) e = et[0] == '-' ? LLONG_MIN / 2 : LLONG_MAX / 2;
            order += e;
        }
        if (order > 0) return false;
        value = 0;
    } else if (r.ec != std::errc() || r.ptr != s.data() + s.size()) {
        return false;
    }
    out = negative ? -value : value;
    return true;
}

bool ParseFloat(std::string_view text, float& out) {
    double value = 0;
    if (!ParseFloat(text, value)) return false;
    if (std::fabs(value) > double(std::numeric_limits<float>::max())) {
        // Values that round to FLT_MAX still fit; anything beyond would be infinite.
        if (std::fabs(value) >= double(std::numeric_limits<float>::max()) * (1 + 0x1p-25)) return false;
        // Set directly to the largest float, keeping the sign.
        out = value < 0 ? -std::numeric_limits<float>::max() : std::numeric_limits<float>::max();
        return true;
    }
    out = float(value);
    return true;
}

bool ParseInt(std::string_view text, long long& out) {
    std::string_view s = Trim(text);
    bool negative = false;
    if (!s.empty() && (s[0] == '+' || s[0] == '-')) {
        negative = s[0] == '-';
        s.remove_prefix(1);
    }
    if (s.empty() || s[0] < '0' || s[0] > '9') return false;
    // Read as unsigned because the magnitude of LLONG_MIN is one more than LLONG_MAX.
    unsigned long long magnitude = 0;
    auto r = std::from_chars(s.data(), s.data() + s.size(), magnitude);
    if (r.ec != std::errc() || r.ptr != s.data() + s.size()) return false;
    constexpr auto LIMIT = static_cast<unsigned long long>(LLONG_MAX);
    if (negative) {
        if (magnitude > LIMIT + 1) return false;
        // Negating that one magnitude as a signed value would overflow, so LLONG_MIN is written
        // out.
        out = magnitude == LIMIT + 1 ? LLONG_MIN : -static_cast<long long>(magnitude);
    } else {
        if (magnitude > LIMIT) return false;
        out = static_cast<long long>(magnitude);
    }
    return true;
}

bool ParseInt(std::string_view text, int& out) {
    long long value = 0;
    // The range check comes before the narrowing, so a value outside int is refused and not
    // wrapped.
    if (!ParseInt(text, value) || value < INT_MIN || value > INT_MAX) return false;
    out = int(value);
    return true;
}

double RoundHalfAwayFromZero(double value, int decimals) {
    if (!std::isfinite(value)) return value;
    if (decimals <= 0) return std::round(value);
    // From 2^52 upwards a double has no bits left for a fraction.
    if (std::fabs(value) >= 0x1p52) return value;  // already a whole number
    double result = 0;
    // Going through decimal text avoids the error that multiplying and dividing by a power of ten
    // would add.
    std::string s = Fixed(value, decimals, false);
    std::from_chars(s.data(), s.data() + s.size(), result);
    // Fixed drops the sign of a zero result; copysign restores it, so -0.001 at 2 decimals returns
    // negative zero.
    return std::copysign(result, value);
}

double RoundHalfToEven(double value, int decimals) {
    if (!std::isfinite(value)) return value;
    if (decimals <= 0) {
        // 2.5 rounds to 3, which is odd, and steps back to 2; 3.5 rounds to 4 and stays; -2.5 goes
        // to -3 and back to -2.
        double r = std::round(value);
        // std::round goes away from zero on a tie; step back to the even neighbour.
        if (std::fabs(value - std::trunc(value)) == 0.5 && std::fmod(r, 2.0) != 0) r -= std::copysign(1.0, value);
        return r;
    }
    if (std::fabs(value) >= 0x1p52) return value;
    double result = 0;
    std::string s = Fixed(value, decimals, true);
    std::from_chars(s.data(), s.data() + s.size(), result);
    return std::copysign(result, value);
}

// Ties go to even, and NaN gives 0. Values outside int, infinities included, are clamped before
// the cast, which would be undefined for them.
int RoundToInt(double value) {
    if (std::isnan(value)) return 0;
    double r = RoundHalfToEven(value, 0);
    if (r <= double(INT_MIN)) return INT_MIN;
    if (r >= double(INT_MAX)) return INT_MAX;
    return int(r);
}

std::string FormatHMS(double seconds) {
    long long total = 0;
    // Fractions are dropped, and negative values and NaN fail the comparison and count as 0. The
    // cap keeps the cast in range for huge or infinite input.
    if (seconds > 0) total = seconds >= 9.0e15 ? 9000000000000000LL : static_cast<long long>(seconds);
    // Valid for 0 to 99 only; the calls below pass remainders of 60.
    auto two = [](long long v) { return std::string{char('0' + v / 10), char('0' + v % 10)}; };
    long long hours = total / 3600;
    // Appended piece by piece: g++ 12 at -O3 misreads a prepended literal as an overlapping copy.
    std::string out = hours < 10 ? "0" : "";
    out += std::to_string(hours);
    out += ':';
    out += two(total / 60 % 60);
    out += ':';
    out += two(total % 60);
    return out;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::string AsciiLower(std::string_view s) {
    std::string out(s);
    // Only A to Z change, so the bytes of UTF-8 characters beyond ASCII pass through as they are.
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

}  // namespace engine
