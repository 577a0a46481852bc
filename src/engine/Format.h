#pragma once
// Text formatting that behaves the same on every machine (invariant culture: '.' decimal point,
// ',' thousands separator), whatever the process locale.
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// One argument of a composite format. A float remembers that it was single precision, so that 0.1f
// prints as "0.1" and not as the digits of the double it is widened to.
struct FormatArg {
    enum class Kind { Int, Float, Text } kind;
    long long i = 0;
    double f = 0;
    std::string s;
    bool single = false;  // Float only: the value came from a float
    FormatArg(int v) : kind(Kind::Int), i(v) {}
    FormatArg(long v) : kind(Kind::Int), i(v) {}
    FormatArg(long long v) : kind(Kind::Int), i(v) {}
    FormatArg(unsigned v) : kind(Kind::Int), i(v) {}
    FormatArg(unsigned long v) : kind(Kind::Int), i(static_cast<long long>(v)) {}
    FormatArg(unsigned long long v) : kind(Kind::Int), i(static_cast<long long>(v)) {}
    FormatArg(float v) : kind(Kind::Float), f(v), single(true) {}
    FormatArg(double v) : kind(Kind::Float), f(v) {}
    FormatArg(const char* v) : kind(Kind::Text), s(v) {}
    FormatArg(std::string v) : kind(Kind::Text), s(std::move(v)) {}
    FormatArg(std::string_view v) : kind(Kind::Text), s(v) {}
};

// Composite formats: "{index[,alignment][:format]}" and "{{" / "}}" for braces.
//   no format   ints as decimal, floats as FloatToString, texts as they are
//   "F<n>"      n fixed decimals (default 2), rounded half away from zero: F2 of 0.125 is "0.13"
//   "N<n>"      like F with thousands separators: N0 of 1234567.5 is "1,234,568"
//   "D<n>"      integer zero padded to n digits: D2 of 5 is "05" (a float is rounded first)
//   custom      '0', '#', '.' and ',' patterns such as "0", "00", "0.0#", "#,##0": "0" is the value
//               rounded half away from zero to an integer (2.5 -> "3")
//   alignment   pads with spaces to that width, on the left when positive and on the right when negative
// Format letters are case-insensitive and ignored for text arguments. A negative value that rounds to
// zero prints without its sign ("0", not "-0"). An unsupported format prints the value as with no format
// and logs a warning. A placeholder with no argument, or one that does not parse, is left as written.
std::string FormatComposite(std::string_view format, const std::vector<FormatArg>& args);

template <class... A>
std::string Format(std::string_view format, A&&... args) {
    return FormatComposite(format, {FormatArg(std::forward<A>(args))...});
}

// Invariant-culture float text: the shortest plain decimal that reads back as the same value
// ("0.5", "12", "0.00001"; never an exponent). NaN and infinities read "NaN", "Infinity", "-Infinity";
// negative zero reads "0". The float overload gives the shortest form of the float itself.
std::string FloatToString(double value);
std::string FloatToString(float value);
// Fixed decimals, rounded half away from zero (the F format): FixedToString(2.5, 0) is "3".
std::string FixedToString(double value, int decimals);

// Invariant-culture parsing: optional white space around, an optional sign, digits with an optional
// decimal point and exponent. No hex, no "inf"/"nan", no thousands separators. False when the text is
// not such a number or does not fit the type (a value too small for the type reads as 0).
bool ParseFloat(std::string_view text, double& out);
bool ParseFloat(std::string_view text, float& out);
bool ParseInt(std::string_view text, long long& out);
bool ParseInt(std::string_view text, int& out);

// Rounding to a number of decimals, decided on the exact binary value: 2.675 is stored as
// 2.67499999... and rounds to 2.67 either way, while 0.125 is exact and is a true tie.
// Negative decimals count as 0.
double RoundHalfAwayFromZero(double value, int decimals = 0);
double RoundHalfToEven(double value, int decimals = 0);
// Half to even, like the engine's rounding of floats to ints; NaN reads 0, out-of-range values clamp.
int RoundToInt(double value);

// "hh:mm:ss" of a number of seconds, truncated to whole seconds (hours may exceed 24 and take more
// digits; negatives and NaN read as 0).
std::string FormatHMS(double seconds);

// The value of one hexadecimal digit, or -1.
int HexDigit(char c);
// ASCII letters in lower case, everything else as it is (locale-free, for names in data files).
std::string AsciiLower(std::string_view s);

}  // namespace engine
