/*
 * Pins down the conversions between a language, its number and its name: both directions agree
 * over the whole range, chosen values stay fixed, and input outside the list is refused.
 */
#include <gtest/gtest.h>

#include "localization/SystemLanguage.h"

namespace Orvanta {
namespace {

// A gap in the numbering, or two languages sharing a name, fails here. The ASSERT on the optional
// stops the test before an empty one is dereferenced.
TEST(SystemLanguage, NamesAndNumbersRoundTrip) {
    for (int v = 0; v < SYSTEM_LANGUAGE_COUNT; ++v) {
        const auto language = LanguageFromValue(v);
        ASSERT_TRUE(language.has_value()) << v;
        const auto name = LanguageName(*language);
        ASSERT_FALSE(name.empty()) << v;
        EXPECT_EQ(LanguageFromName(name), language) << name;
        EXPECT_EQ(LanguageValue(*language), v);
    }
}

TEST(SystemLanguage, StoredNumbersAndHeaderNames) {
    // These numbers live in the players' preferences and these names in the text tables' headers.
    EXPECT_EQ(LanguageValue(SystemLanguage::English), 10);
    EXPECT_EQ(LanguageValue(SystemLanguage::Spanish), 34);
    EXPECT_EQ(LanguageValue(SystemLanguage::Unknown), 43);
    EXPECT_EQ(LanguageName(SystemLanguage::SerboCroatian), "SerboCroatian");
    EXPECT_EQ(LanguageName(SystemLanguage::ChineseTraditional), "ChineseTraditional");
    EXPECT_EQ(LanguageFromName("German"), SystemLanguage::German);
}

// Matching is exact, so case and a leading space count. Unknown is 43, which makes 44 the first
// number past the end.
TEST(SystemLanguage, RejectsWhatIsNotInTheList) {
    EXPECT_FALSE(LanguageFromName("english").has_value());
    EXPECT_FALSE(LanguageFromName(" English").has_value());
    EXPECT_FALSE(LanguageFromName("").has_value());
    EXPECT_FALSE(LanguageFromValue(-1).has_value());
    EXPECT_FALSE(LanguageFromValue(44).has_value());
    EXPECT_EQ(LanguageName(static_cast<SystemLanguage>(44)), "");
}

}  // namespace
}  // namespace Orvanta
