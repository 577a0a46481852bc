/*
 * Checks Next and Previous, which step an enumeration value through the list that EnumValues holds
 * for its type and wrap round at both ends. The enumerations declared here each get such a list,
 * while ShipDirection brings its own. Each specialisation has to stand before the first step on
 * its type, as the compile-time checks already use them.
 */
#include <gtest/gtest.h>

#include <vector>

#include "data/Extensions.h"

namespace Kelvast {
namespace {

// Laid out like ShipDirection, to show the wrap on a type of the test's own.
enum class Heading { UPWARDS = 0, LEFT = 1, DOWNWARDS = 2, RIGHT = 3 };
// Declaration order differs from numeric order: stepping follows the declaration.
enum class Scrambled { C = 7, A = -2, B = 40 };
enum class Single { ONLY = 5 };
enum Plain { RED, GREEN };  // unscoped enumerations step too

}  // namespace

// A specialisation must be declared in a namespace enclosing the template, so the unnamed
// namespace is closed before these and opened again after them.
template <>
struct EnumValues<Heading> {
    static constexpr std::array values{Heading::UPWARDS, Heading::LEFT, Heading::DOWNWARDS, Heading::RIGHT};
};
template <>
struct EnumValues<Scrambled> {
    // The listed order is what counts. The numbers run 7, -2, 40, so stepping by value would give
    // different neighbours.
    static constexpr std::array values{Scrambled::C, Scrambled::A, Scrambled::B};
};
template <>
struct EnumValues<Single> {
    static constexpr std::array values{Single::ONLY};
};
template <>
struct EnumValues<Plain> {
    static constexpr std::array values{RED, GREEN};
};

namespace {

using Extensions::Next;
using Extensions::Previous;

// Usable at compile time as well.
static_assert(Next(Heading::RIGHT) == Heading::UPWARDS);
static_assert(Previous(Heading::UPWARDS) == Heading::RIGHT);

TEST(ExtensionsTest, ShipDirectionsTurnThroughAllFourAndWrap) {
    EXPECT_EQ(Next(ShipDirection::RIGHT), ShipDirection::UPWARDS);
    EXPECT_EQ(Previous(ShipDirection::UPWARDS), ShipDirection::RIGHT);
    // Four turns either way come back to the start, through every direction once.
    ShipDirection d = ShipDirection::LEFT;
    std::vector<ShipDirection> seen;
    // The new value is assigned and then stored, so the starting LEFT is not recorded first but
    // appears last, after UPWARDS, RIGHT and DOWNWARDS.
    for (int i = 0; i < 4; ++i) seen.push_back(d = Previous(d));
    EXPECT_EQ(seen, (std::vector<ShipDirection>{ShipDirection::UPWARDS, ShipDirection::RIGHT,
                                                ShipDirection::DOWNWARDS, ShipDirection::LEFT}));
    for (ShipDirection v : seen) EXPECT_EQ(Previous(Next(v)), v);
}

TEST(ExtensionsTest, StepsInDeclarationOrderAndWrapsAtBothEnds) {
    struct Case {
        Heading value, next, previous;
    };
    const Case cases[] = {
        {Heading::UPWARDS, Heading::LEFT, Heading::RIGHT},
        {Heading::LEFT, Heading::DOWNWARDS, Heading::UPWARDS},
        {Heading::DOWNWARDS, Heading::RIGHT, Heading::LEFT},
        {Heading::RIGHT, Heading::UPWARDS, Heading::DOWNWARDS},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Next(c.value), c.next) << static_cast<int>(c.value);
        EXPECT_EQ(Previous(c.value), c.previous) << static_cast<int>(c.value);
    }

    // By number, the value after 7 would be 40, which is B; by the list it is A.
    EXPECT_EQ(Next(Scrambled::C), Scrambled::A);
    EXPECT_EQ(Next(Scrambled::B), Scrambled::C);
    EXPECT_EQ(Previous(Scrambled::C), Scrambled::B);
    EXPECT_EQ(Previous(Scrambled::A), Scrambled::C);

    // With a single entry, both ends are the same value and each step returns it.
    EXPECT_EQ(Next(Single::ONLY), Single::ONLY);
    EXPECT_EQ(Previous(Single::ONLY), Single::ONLY);
    EXPECT_EQ(Next(GREEN), RED);
}

TEST(ExtensionsTest, AValueOutsideTheDeclaredOnesStepsToAnEnd) {
    // None of the listed values is 0, so the search finds nothing: Next then gives the first entry
    // and Previous the last.
    auto stray = static_cast<Scrambled>(0);
    EXPECT_EQ(Next(stray), Scrambled::C);
    EXPECT_EQ(Previous(stray), Scrambled::B);
}

}  // namespace
}  // namespace Kelvast
