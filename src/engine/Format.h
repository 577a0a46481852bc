#pragma once
// Text formatting that behaves the same on every machine (invariant culture: '.' decimal point).
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// One argument of a composite format.
struct FormatArg {
    enum class Kind { Int, Float, Text } kind;
    long long i = 0;
    double f = 0;
    std::string s;
    FormatArg(int v) : kind(Kind::Int), i(v) {}
    FormatArg(long v) : kind(Kind::Int), i(v) {}
    FormatArg(long long v) : kind(Kind::Int), i(v) {}
    FormatArg(float v) : kind(Kind::Float), f(v) {}
    FormatArg(double v) : kind(Kind::Float), f(v) {}
    FormatArg(const char* v) : kind(Kind::Text), s(v) {}
    FormatArg(std::string v) : kind(Kind::Text), s(std::move(v)) {}
    FormatArg(std::string_view v) : kind(Kind::Text), s(v) {}
};

// Composite formats: "{0}", "{1}", "{0:0}" (rounded integer), "{0:F1}" / "{0:F2}" (fixed decimals),
// "{0:N0}" (thousands separators), "{0:D2}" (zero padded), "{{" and "}}" for braces.
// A placeholder with no argument is left as written.
std::string FormatComposite(std::string_view format, const std::vector<FormatArg>& args);

template <class... A>
std::string Format(std::string_view format, A&&... args) {
    return FormatComposite(format, {FormatArg(std::forward<A>(args))...});
}

// Invariant-culture float text: shortest form that reads back the same ("0.5", "12", "1E-05" not used:
// plain decimal).
std::string FloatToString(double value);
// Parses an invariant-culture float; false when the text is not a number.
bool ParseFloat(std::string_view text, double& out);
bool ParseInt(std::string_view text, long long& out);

double RoundHalfAwayFromZero(double value, int decimals = 0);
double RoundHalfToEven(double value, int decimals = 0);
int RoundToInt(double value);  // half to even, like the engine's rounding of floats to ints

// "hh:mm:ss" of a number of seconds (hours may exceed 24; negatives read as 0).
std::string FormatHMS(double seconds);

}  // namespace engine
