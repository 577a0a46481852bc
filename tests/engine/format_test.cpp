/*
 * Checks the conversion of values to text and back: composite format strings, shortest decimals,
 * rounding, number parsing and durations. Most tests walk a table of inputs and expected results,
 * and a failing row prints its input. Two rounding rules are kept apart: formatting sends halves
 * away from zero, while RoundToInt() sends them to the even neighbour. FloatToString() and
 * ParseFloat() are also checked against each other, since a printed value must read back
 * unchanged.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>

#include "engine/Format.h"
#include "engine/Log.h"
#include "engine/Random.h"

using namespace engine;

namespace {

struct FormatCase {
    const char* format;
    std::vector<FormatArg> args;
    const char* expected;
};

TEST(Format, CompositeFormats) {
    // Rounding comes before padding: 4.5 under D3 becomes 5, then 005. The minus sign does not
    // count towards the D width, so -5 under D2 is -05, and it is dropped when the result rounds
    // to zero. A placeholder with a missing argument or a bad index stays in the text as written.
    // Alignment pads the finished text, on the left for a positive width and on the right for a
    // negative one.
    const FormatCase cases[] = {
        // Plain placeholders.
        {"{0}", {5}, "5"},
        {"{0} and {1}", {"a", 3}, "a and 3"},
        {"{1}{0}{1}", {1, 2}, "212"},
        {"{0}", {0.1f}, "0.1"},
        {"{0}", {0.1}, "0.1"},
        {"{0}", {12.f}, "12"},
        {"{0}", {1e-5}, "0.00001"},
        {"{0}", {-0.0}, "0"},
        {"{0}", {std::string("text")}, "text"},
        {"{ 0 }", {7}, "7"},
        // "0": rounded half away from zero.
        {"{0:0}", {2.5}, "3"},
        {"{0:0}", {3.5}, "4"},
        {"{0:0}", {-2.5}, "-3"},
        {"{0:0}", {0.4}, "0"},
        {"{0:0}", {-0.4}, "0"},
        {"{0:0}", {59.94f}, "60"},
        {"{0:0}", {7}, "7"},
        {"{0:0}%", {45.f}, "45%"},
        // Fixed decimals, decided on the exact binary value.
        {"{0:F1}", {0.25}, "0.3"},
        {"{0:F1}", {0.35}, "0.3"},  // 0.34999999999999997...
        {"{0:F2}", {0.125}, "0.13"},
        {"{0:F2}", {-0.125}, "-0.13"},
        {"{0:F2}", {2.675}, "2.67"},  // 2.67499999999999982...
        {"{0:F2}", {1.005}, "1.00"},
        {"{0:F2}", {-0.001}, "0.00"},
        {"{0:F2}", {5}, "5.00"},
        {"{0:F0}", {45.f}, "45"},
        {"{0:F}", {1.5}, "1.50"},
        {"{0:f1}", {9.96}, "10.0"},
        {"{0:F1}", {std::numeric_limits<double>::quiet_NaN()}, "NaN"},
        // Thousands separators.
        {"{0:N0}", {1234567}, "1,234,567"},
        {"{0:N0}", {1234567.5}, "1,234,568"},
        {"{0:N0}", {-1234}, "-1,234"},
        {"{0:N0}", {999}, "999"},
        {"{0:N0}", {1000}, "1,000"},
        {"{0:N0}", {0.5}, "1"},
        {"{0:N2}", {1234.5}, "1,234.50"},
        // Zero padding.
        {"{0:D2}", {5}, "05"},
        {"{0:D2}", {-5}, "-05"},
        {"{0:D2}", {123}, "123"},
        {"{0:D}", {7}, "7"},
        {"{0:D3}", {4.5}, "005"},
        {"{0:D2}:{1:D2}", {3, 7}, "03:07"},
        // Custom patterns.
        {"{0:00}", {7}, "07"},
        {"{0:0.0#}", {1.5}, "1.5"},
        {"{0:0.0#}", {1.234}, "1.23"},
        {"{0:0.0#}", {2}, "2.0"},
        {"{0:#,##0}", {1234.5}, "1,235"},
        {"{0:#.##}", {0.5}, ".5"},
        {"{0:0.00}", {0.125}, "0.13"},
        // Braces and what does not parse.
        {"{{0}}", {1}, "{0}"},
        {"{{{0}}}", {1}, "{1}"},
        {"{2}", {1}, "{2}"},
        {"{x} {}", {1}, "{x} {}"},
        {"a}b", {}, "a}b"},
        {"tail {0", {1}, "tail {0"},
        {"{-1}", {1}, "{-1}"},
        // Alignment.
        {"[{0,5}]", {42}, "[   42]"},
        {"[{0,-5}]", {42}, "[42   ]"},
        {"[{0,4:F1}]", {1.25}, "[ 1.3]"},
        // Formats do not apply to texts.
        {"{0:F1}", {"abc"}, "abc"},
    };
    for (const auto& c : cases) EXPECT_EQ(FormatComposite(c.format, c.args), c.expected) << c.format;
    EXPECT_EQ(Format("{0}/{1}", 3, 10u), "3/10");
}

TEST(Format, UnsupportedFormatPrintsThePlainValueAndWarns) {
    // Must exist before the call to Format(), so that the warning is caught.
    LogCapture log;
    EXPECT_EQ(Format("{0:X4}", 255), "255");
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "[Format]"));
}

TEST(Format, FloatToStringIsShortestPlainDecimal) {
    EXPECT_EQ(FloatToString(0.1f), "0.1");
    EXPECT_EQ(FloatToString(0.1), "0.1");
    // Widening 0.1f to double keeps the float's error, and the double overload needs 17 digits to
    // tell that value from its neighbours. The float overload above stops at 0.1 because that is
    // enough to identify the float.
    EXPECT_EQ(FloatToString(double(0.1f)), "0.10000000149011612");
    EXPECT_EQ(FloatToString(1e-5), "0.00001");
    EXPECT_EQ(FloatToString(123456789.0), "123456789");
    EXPECT_EQ(FloatToString(1e21), "1000000000000000000000");
    EXPECT_EQ(FloatToString(-2.5f), "-2.5");
    EXPECT_EQ(FloatToString(std::numeric_limits<double>::quiet_NaN()), "NaN");
    EXPECT_EQ(FloatToString(std::numeric_limits<double>::infinity()), "Infinity");
    EXPECT_EQ(FloatToString(-std::numeric_limits<float>::infinity()), "-Infinity");

    // Whatever the value, the text reads back as the same value.
    Random::Seed(11);
    for (int i = 0; i < 2000; ++i) {
        // A 32-bit integer shifted to be centred on zero, then scaled by a power of two. Both
        // steps are exact in a double, so this gives values of either sign from about 1e-24 up to
        // beyond 1e27, and zero is possible.
        double v = std::ldexp(double(Random::NextUInt()) - 2147483648.0, Random::Range(-80, 60));
        double back = 0;
        ASSERT_TRUE(ParseFloat(FloatToString(v), back)) << FloatToString(v);
        // Compared exactly, without a tolerance, because a single lost digit would be a failure.
        ASSERT_EQ(back, v) << FloatToString(v);
    }
}

TEST(Format, Rounding) {
    struct Case {
        double value;
        int decimals;
        // The results of the two rules for the same input; they differ just where the value is an
        // exact tie.
        double awayFromZero, toEven;
    };
    // 0.125 is exact in binary, so two decimals give 0.13 or 0.12 by rule. 2.675 is stored
    // slightly below the tie and gives 2.67 under both, while 0.15f is stored slightly above and
    // gives 0.2 under both. A negative number of decimals acts as 0.
    const Case cases[] = {
        {2.5, 0, 3, 2},         {3.5, 0, 4, 4},         {-2.5, 0, -3, -2},     {0.5, 0, 1, 0},
        {1.5, 0, 2, 2},         {-0.5, 0, -1, -0.0},    {2.4, 0, 2, 2},        {0.125, 2, 0.13, 0.12},
        {0.375, 2, 0.38, 0.38}, {-0.125, 2, -0.13, -0.12}, {2.675, 2, 2.67, 2.67}, {1.005, 2, 1.0, 1.0},
        {0.25, 1, 0.3, 0.2},    {0.35, 1, 0.3, 0.3},    {double(0.15f), 1, 0.2, 0.2}, {1234.5678, 3, 1234.568, 1234.568},
        {7.0, 2, 7.0, 7.0},     {2.5, -1, 3, 2},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(RoundHalfAwayFromZero(c.value, c.decimals), c.awayFromZero) << c.value << " to " << c.decimals;
        // EXPECT_EQ treats -0.0 and 0.0 as equal, so the sign of a zero result is not tested here.
        EXPECT_EQ(RoundHalfToEven(c.value, c.decimals), c.toEven) << c.value << " to " << c.decimals;
    }
    EXPECT_EQ(RoundToInt(2.5), 2);
    EXPECT_EQ(RoundToInt(3.5), 4);
    EXPECT_EQ(RoundToInt(-1.5), -2);
    // The largest double below 0.5. Adding 0.5 and taking the floor would give 1, because the sum
    // itself rounds up to 1.
    EXPECT_EQ(RoundToInt(0.49999999999999994), 0);
    EXPECT_EQ(RoundToInt(std::numeric_limits<double>::quiet_NaN()), 0);
    // Values outside the int range clamp to its ends, and NaN above gives 0; a plain cast would be
    // undefined for these.
    EXPECT_EQ(RoundToInt(1e20), INT_MAX);
    EXPECT_EQ(RoundToInt(-1e20), INT_MIN);
    EXPECT_EQ(FixedToString(0.125, 2), "0.13");
}

TEST(Format, ParseFloat) {
    struct Case {
        const char* text;
        bool ok;
        double value;
    };
    // Space around the number is accepted, space inside it is not. A value too small for a double
    // reads as 0 and succeeds, while one too large fails. Names such as inf and nan, hexadecimal
    // and a decimal comma are refused.
    const Case cases[] = {
        {"1.5", true, 1.5},    {" -2.5e3 ", true, -2500}, {"+.5", true, 0.5},  {"5.", true, 5},
        {"1E-2", true, 0.01},  {"\t42\n", true, 42},      {"1e-400", true, 0}, {"-0", true, 0},
        {"1e400", false, 0},   {"", false, 0},            {"  ", false, 0},    {"abc", false, 0},
        {"1,5", false, 0},     {"inf", false, 0},         {"nan", false, 0},   {"0x10", false, 0},
        {"1e", false, 0},      {"1.2.3", false, 0},       {"-", false, 0},     {".", false, 0},
        {"1 2", false, 0},     {"--1", false, 0},
    };
    for (const auto& c : cases) {
        // No row expects -99, so a parser that writes to its output before failing is noticed.
        double v = -99;
        EXPECT_EQ(ParseFloat(c.text, v), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(v, c.value) << c.text;
        } else {
            EXPECT_EQ(v, -99) << c.text << ": output touched on failure";
        }
    }
    float f = 0;
    EXPECT_TRUE(ParseFloat("3.4e38", f));
    // 1e39 fits a double but not a float, whose limit is about 3.403e38, so the float overload
    // must check its own range.
    EXPECT_FALSE(ParseFloat("1e39", f));
    EXPECT_TRUE(ParseFloat("0.1", f));
    EXPECT_EQ(f, 0.1f);
}

TEST(Format, ParseInt) {
    struct Case {
        const char* text;
        bool ok;
        long long value;
    };
    // The two ends of the 64-bit range must parse, and one past the upper end must fail instead of
    // wrapping round.
    const Case cases[] = {
        {"42", true, 42},
        {" -7 ", true, -7},
        {"+3", true, 3},
        {"9223372036854775807", true, LLONG_MAX},
        {"-9223372036854775808", true, LLONG_MIN},
        {"9223372036854775808", false, 0},
        {"1.0", false, 0},
        {"", false, 0},
        {"12a", false, 0},
        {"- 1", false, 0},
    };
    for (const auto& c : cases) {
        long long v = -99;
        EXPECT_EQ(ParseInt(c.text, v), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(v, c.value) << c.text;
        }
    }
    int i = 0;
    // One more than INT_MAX: valid as a long long, but refused by the int overload. The same
    // digits with a minus sign are exactly INT_MIN and pass.
    EXPECT_FALSE(ParseInt("2147483648", i));
    EXPECT_TRUE(ParseInt("-2147483648", i));
    EXPECT_EQ(i, INT_MIN);
}

TEST(Format, HoursMinutesSeconds) {
    // Fractions of a second are cut off, so 59.9 shows 59. Hours do not wrap into days: 90000 /
    // 3600 gives 25, and 360000 s takes three digits. Negative and NaN durations show as zero.
    const std::pair<double, const char*> cases[] = {
        {0, "00:00:00"},      {59.9, "00:00:59"}, {3661, "01:01:01"}, {90000, "25:00:00"},
        {360000, "100:00:00"}, {-5, "00:00:00"},  {std::numeric_limits<double>::quiet_NaN(), "00:00:00"},
    };
    for (auto& [seconds, text] : cases) EXPECT_EQ(FormatHMS(seconds), text) << seconds;
}

}  // namespace
