/*
 * Checks two tweened effects: rich text revealed character by character, and a position shake. The
 * reveal is first tested without a clock, with exact prefixes from a table and then a sweep that
 * feeds each prefix back into a new RichTextReveal. After that it runs as a typewriter tween whose
 * setter calls are recorded. The shake tests record the object's position after every step and
 * judge the whole path, so they need repeatable draws. These come from a seeded Lcg passed by
 * reference, or from the engine's shared Random seeded just before the run.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

#include "engine/Random.h"
#include "engine/tween/RichTextReveal.h"
#include "tween_fixture.h"

using namespace engine;

namespace {

struct RevealCase {
    const char* source;
    // Counts characters outside tags, not bytes. It may be 0 or go past the end of the text.
    int visible;
    const char* expected;
};

class TweenTypewriterCases : public ::testing::TestWithParam<RevealCase> {};

// Whether every tag in the text is closed in the right order (the well-formedness a renderer needs).
bool Balanced(const std::string& s) {
    // Names of the tags opened so far, innermost last. A closing tag must match the last name, so
    // "<b><i></b>" fails at "</b>" because "i" is on top.
    std::vector<std::string> open;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] != '<') continue;
        size_t j = s.find('>', i);
        if (j == std::string::npos) return true;
        std::string tag = s.substr(i + 1, j - i - 1);
        if (!tag.empty() && tag[0] == '/') {
            if (open.empty() || open.back() != tag.substr(1)) return false;
            open.pop_back();
        } else if (!tag.empty() && std::isalpha(static_cast<unsigned char>(tag[0]))) {
            // The name ends at the first '=' or space: "color=#FFD700" is stored as "color", which
            // is what "</color>" is compared with. Without either sign the whole tag is the name.
            size_t k = tag.find_first_of("= ");
            open.push_back(tag.substr(0, k));
        }
        // Continue after the '>', so nothing inside the tag is read as another tag.
        i = j;
    }
    return open.empty();
}

// A deterministic stand-in for the game's generator: the same seed gives the same draws.
struct Lcg {
    // Advances on every draw. Callers pass the generator with std::ref so that the tween works on
    // this state, and it must therefore live as long as the tween can draw from it.
    uint32_t state;
    float operator()(float lo, float hi) {
        // Unsigned arithmetic wraps modulo 2^32, which is well defined, so the sequence is the
        // same on every platform.
        state = state * 1664525u + 1013904223u;
        // The top 24 bits divided by 2^24 give a fraction from 0 to just under 1. A float holds 24
        // bits exactly, so the division loses nothing.
        return lo + (hi - lo) * static_cast<float>(state >> 8) / static_cast<float>(1u << 24);
    }
};

class TweenShake : public TweenFixture {};
class TweenTypewriter : public TweenFixture {};

}  // namespace

TEST_P(TweenTypewriterCases, KeepsTagsWhole) {
    const RevealCase& k = GetParam();
    RichTextReveal r(k.source);
    EXPECT_EQ(r.Prefix(k.visible), k.expected);
}

// Tags add nothing to the count: "Tap <color=#FF0000>here</color>!" has nine visible characters,
// so 8 stops before the '!' and 9 gives the source back. A count past the end, such as 9 for
// "Hello", gives the whole text.
INSTANTIATE_TEST_SUITE_P(
    Cases, TweenTypewriterCases,
    ::testing::Values(RevealCase{"Hello", 0, ""}, RevealCase{"Hello", 2, "He"}, RevealCase{"Hello", 5, "Hello"},
                      RevealCase{"Hello", 9, "Hello"},
                      // A tag in front of the first character comes with it, and is closed.
                      RevealCase{"<b>Hi</b> you", 1, "<b>H</b>"}, RevealCase{"<b>Hi</b> you", 2, "<b>Hi</b>"},
                      RevealCase{"<b>Hi</b> you", 3, "<b>Hi</b> "},
                      // Values with '#' and '=' stay inside the tag.
                      RevealCase{"Tap <color=#FF0000>here</color>!", 5, "Tap <color=#FF0000>h</color>"},
                      RevealCase{"Tap <color=#FF0000>here</color>!", 8, "Tap <color=#FF0000>here</color>"},
                      RevealCase{"Tap <color=#FF0000>here</color>!", 9, "Tap <color=#FF0000>here</color>!"},
                      // Nested: closed innermost first.
                      RevealCase{"<color=#00FF00>a<b>bc</b>d</color>", 2, "<color=#00FF00>a<b>b</b></color>"},
                      RevealCase{"<color=#00FF00>a<b>bc</b>d</color>", 4, "<color=#00FF00>a<b>bc</b>d</color>"},
                      // A tag right after the cut waits for the next character.
                      RevealCase{"ab<b>c</b>", 2, "ab"},
                      // Standalone tags get no closer; an unclosed tag neither.
                      RevealCase{"one<br>two", 4, "one<br>t"}, RevealCase{"<i>open", 2, "<i>op"},
                      // Not tags: a lone '<', a comparison, a broken tag.
                      RevealCase{"a < b", 3, "a <"}, RevealCase{"1<2>3", 2, "1<"}, RevealCase{"<b oops", 3, "<b "},
                      // UTF-8: characters, not bytes.
                      RevealCase{"¡Año <b>ñu</b>!", 2, "¡A"}, RevealCase{"¡Año <b>ñu</b>!", 6, "¡Año <b>ñ</b>"}));

TEST(TweenTypewriterReveal, EveryStepIsAPrefixOfThePlainTextWithBalancedTags) {
    const char* texts[] = {"<b>Bomb</b> <color=#FFD700>3x3</color> squares!", "<size=40><b>Radar</b></size> shows <i>ships</i>",
                           "plain text", "<color=red>unterminated"};
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        RichTextReveal r(text);
        const std::string plain = r.PlainText();
        // Runs up to and including the full count, so both the empty and the complete text are
        // checked.
        for (int k = 0; k <= r.VisibleCount(); ++k) {
            std::string step = r.Prefix(k);
            RichTextReveal again(step);
            // This comparison cuts the plain text to the length of the step, so a step that is too
            // short would still pass. The count check that follows pins the length.
            EXPECT_EQ(again.PlainText(), plain.substr(0, again.PlainText().size()));
            EXPECT_EQ(again.VisibleCount(), k);
            // The last sample never closes its color tag, so its steps stay unbalanced by design
            // and are left out.
            if (std::string(text).find("unterminated") == std::string::npos) {
                EXPECT_TRUE(Balanced(step)) << step;
            }
        }
        EXPECT_EQ(r.Prefix(r.VisibleCount()), text);
    }
}

TEST_F(TweenTypewriter, TypesInFromEmptyOverItsDurationAndCallsTheSetterOnlyOnChange) {
    std::vector<std::string> shown;
    GameObject* label = Make("label");
    // "Fire!" has five visible characters, so over one second a new one appears every 0.2 s. The
    // setter captures the list by reference, so the list has to outlive the typing.
    Tween t = Tween::Typewriter(label, "<b>Fire</b>!", 1.f, [&](const std::string& s) { shown.push_back(s); });
    Step(0.1f);  // 0.5 characters: still empty
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0], "");
    Step(0.1f);
    EXPECT_EQ(shown.back(), "<b>F</b>");
    Step(0.05f);  // same character: no new call
    EXPECT_EQ(shown.size(), 2u);
    Step(0.75f);
    EXPECT_EQ(shown.back(), "<b>Fire</b>!");
    EXPECT_FALSE(t.IsActive());
    for (const auto& s : shown) EXPECT_TRUE(Balanced(s)) << s;

    // Bound to the label: destroying it stops the typing.
    shown.clear();
    GameObject* other = Make("other");
    Tween::Typewriter(other, "abcdef", 1.f, [&](const std::string& s) { shown.push_back(s); });
    Step(0.4f);
    world.Destroy(other);
    // Taken after the destruction, so any later setter call would make the list longer. At 0.4 s
    // only part of "abcdef" has been typed, so there was still text to come.
    size_t before = shown.size();
    Step(0.2f, 5);
    EXPECT_EQ(shown.size(), before);
}

TEST_F(TweenShake, ReturnsHomeStaysWithinStrengthAndFadesOut) {
    GameObject* panel = Make("panel");
    panel->transform().SetPosition({100, 50, 0});
    Lcg rng{7};
    // Of the two flags the first fades the shake out and the second snaps to whole numbers; the
    // snapping test below passes them the other way round.
    Tween t = Tween::ShakePosition(panel, 1.f, {10, 20, 0}, 10, 90, true, false, std::ref(rng));
    std::vector<Vec3> path;
    for (int i = 0; i < 60; ++i) {
        Step(1.f / 60);
        path.push_back(panel->transform().position());
    }
    EXPECT_FALSE(t.IsActive());
    EXPECT_EQ(path.back(), Vec3(100, 50, 0));
    float early = 0, late = 0;
    for (size_t i = 0; i < path.size(); ++i) {
        Vec3 d = path[i] - Vec3(100, 50, 0);
        EXPECT_LE(std::fabs(d.x), 10 + 1e-3f);
        EXPECT_LE(std::fabs(d.y), 20 + 1e-3f);
        EXPECT_EQ(d.z, 0);
        // Each axis is divided by its own strength, so x and y weigh the same and the sum can
        // reach about 2.
        float m = std::fabs(d.x) / 10 + std::fabs(d.y) / 20;
        // Compares the widest swing in the first quarter of the 60 frames with the widest in the
        // last. Taking the maximum keeps a single frame that happens to pass near home from
        // deciding the result.
        if (i < 15) early = std::max(early, m);
        if (i >= 45) late = std::max(late, m);
    }
    EXPECT_GT(early, 0.5f);
    EXPECT_LT(late, early * 0.5f);
}

TEST_F(TweenShake, TheSameDrawsGiveTheSamePath) {
    auto run = [this](uint32_t seed) {
        GameObject* g = Make("g");
        Lcg rng{seed};
        Tween::ShakePosition(g, 0.5f, {3, 3, 0}, 10, 90, true, false, std::ref(rng));
        std::vector<Vec3> path;
        for (int i = 0; i < 10; ++i) {
            Step(0.05f);
            path.push_back(g->transform().position());
        }
        return path;
    };
    // Each run has a new object and its own generator, so the seed is the only difference. Paths
    // are compared exactly, without a tolerance.
    EXPECT_EQ(run(42), run(42));
    EXPECT_NE(run(42), run(43));
}

TEST_F(TweenShake, SnappingRoundsAndNoFadeKeepsFullStrength) {
    GameObject* g = Make("g");
    Lcg rng{3};
    Tween::ShakePosition(g, 1.f, {10, 10, 0}, 4, 0, false, true, std::ref(rng));
    float lateMax = 0;
    for (int i = 0; i < 20; ++i) {
        Step(0.05f);
        Vec3 p = g->transform().position();
        EXPECT_EQ(p.x, std::round(p.x));
        EXPECT_EQ(p.y, std::round(p.y));
        // Frames 10 to 14 cover 0.55 to 0.75 s, late enough for a fade to show but before the
        // return home at the end.
        if (i >= 10 && i < 15) lateMax = std::max(lateMax, std::fabs(p.x) + std::fabs(p.y));
    }
    EXPECT_GT(lateMax, 5);  // no fade: late swings are as wide as early ones
    EXPECT_EQ(g->transform().position(), Vec3(0, 0, 0));
}

TEST_F(TweenShake, DrawsFromTheGamesGeneratorByDefault) {
    auto run = [this](uint32_t seed) {
        Random::Seed(seed);
        GameObject* g = Make("g");
        Tween::ShakePosition(g, 1.f, {10, 20, 0});
        std::vector<Vec3> path;
        for (int i = 0; i < 10; ++i) {
            Step(0.1f);
            path.push_back(g->transform().position());
        }
        // The next shared value depends on how many draws the shake took, so comparing it shows
        // that equal seeds also use up equally many.
        return std::make_pair(path, Random::Value());  // the shake drew from the shared sequence
    };
    // The declarators are initialised from left to right, so each run seeds the shared generator
    // and finishes before the next one starts.
    auto a = run(5), b = run(5), c = run(6);
    EXPECT_EQ(a.first, b.first);
    EXPECT_EQ(a.second, b.second);
    EXPECT_NE(a.first, c.first);
    EXPECT_EQ(a.first.back(), Vec3(0, 0, 0));
}
