#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

#include "engine/Json.h"
#include "engine/Log.h"

namespace jsontest {

enum class Mode { A = 0, B = 1 };

struct Inner {
    int a = 1;
    std::string s = "in";
    bool operator==(const Inner&) const = default;
};
template <class V>
void VisitFields(Inner& r, V&& v) {
    v("a", r.a);
    v("s", r.s);
}

struct Record {
    bool flag = false;
    int count = 3;
    int64_t big = 0;
    float ratio = 0.5f;
    double precise = 0.25;
    std::string name = "x";
    Inner inner;
    std::vector<int> list{1, 2};
    std::vector<Inner> items;
    Mode mode = Mode::A;
    bool operator==(const Record&) const = default;
};
template <class V>
void VisitFields(Record& r, V&& v) {
    v("flag", r.flag);
    v("count", r.count);
    v("big", r.big);
    v("ratio", r.ratio);
    v("precise", r.precise);
    v("name", r.name);
    v("inner", r.inner);
    v("list", r.list);
    v("items", r.items);
    v("mode", r.mode);
}

}  // namespace jsontest

namespace {

using engine::FillFromJson;
using engine::Json;
using jsontest::Record;

struct FillCase {
    const char* text;
    bool ok;
    std::function<void(Record&)> expect;  // applied to a default record: what the fill must give
};

TEST(Json, FillFromJsonTable) {
    auto same = [](Record&) {};
    const FillCase cases[] = {
        // Not JSON, or not an object.
        {"not json", false, same},
        {"", false, same},
        {"{\"count\": 1", false, same},
        {"[1, 2]", false, same},
        {"null", false, same},
        // Wrong types anywhere make the whole text unreadable, even after good members.
        {R"({"count": "3"})", false, same},
        {R"({"count": 3.0})", false, same},
        {R"({"flag": 1})", false, same},
        {R"({"name": null})", false, same},
        {R"({"name": 5})", false, same},
        {R"({"count": 7, "inner": {"a": "x"}})", false, same},
        {R"({"count": 7, "list": [1, "a"]})", false, same},
        {R"({"list": 5})", false, same},
        {R"({"inner": []})", false, same},
        // 32-bit range of int members.
        {R"({"count": 2147483648})", false, same},
        {R"({"count": -2147483649})", false, same},
        {R"({"count": 2147483647})", true, [](Record& r) { r.count = 2147483647; }},
        {R"({"count": -2147483648})", true, [](Record& r) { r.count = -2147483647 - 1; }},
        {R"({"big": 9223372036854775807})", true, [](Record& r) { r.big = std::numeric_limits<int64_t>::max(); }},
        {R"({"big": 9223372036854775808})", false, same},
        // Floats take integers, but not values they cannot hold.
        {R"({"ratio": 2})", true, [](Record& r) { r.ratio = 2; }},
        {R"({"ratio": 1e39})", false, same},
        {R"({"precise": -7})", true, [](Record& r) { r.precise = -7; }},
        // Present members overwrite, absent keep their default, unknown ones are ignored.
        {"{}", true, same},
        {R"({"unknown": {"deep": [1]}, "count": 9})", true, [](Record& r) { r.count = 9; }},
        {R"({"flag": true, "name": "héllo \"q\""})", true, [](Record& r) { r.flag = true, r.name = "héllo \"q\""; }},
        {R"({"inner": {"a": 5}})", true, [](Record& r) { r.inner.a = 5; }},
        {R"({"mode": 1})", true, [](Record& r) { r.mode = jsontest::Mode::B; }},
        // Arrays replace the member as a whole; elements start from their own defaults.
        {R"({"list": [4, 5, 6]})", true, [](Record& r) { r.list = {4, 5, 6}; }},
        {R"({"list": []})", true, [](Record& r) { r.list.clear(); }},
        {R"({"items": [{"a": 2}, {}]})", true, [](Record& r) { r.items = {{2, "in"}, {1, "in"}}; }},
        {R"({"items": [{"a": 2}, 3]})", false, same},
    };
    for (const auto& c : cases) {
        Record record;
        record.name = "before";  // a filled record keeps what it had, not the type's defaults
        Record expected = record;
        c.expect(expected);
        EXPECT_EQ(FillFromJson(c.text, record), c.ok) << c.text;
        EXPECT_TRUE(record == expected) << c.text;
    }
}

TEST(Json, FillAcceptsEveryKindOfText) {
    Record r;
    std::string text = R"({"count": 4})";
    std::string_view view = text;
    Json parsed = Json::parse(text);
    EXPECT_TRUE(FillFromJson(text, r));
    EXPECT_TRUE(FillFromJson(view, r));
    EXPECT_TRUE(FillFromJson(text.c_str(), r));
    EXPECT_TRUE(FillFromJson(parsed, r));
    EXPECT_EQ(r.count, 4);
    // A JSON string value is a string, not a text to parse.
    EXPECT_FALSE(FillFromJson(Json("{\"count\": 5}"), r));
    EXPECT_EQ(r.count, 4);
}

TEST(Json, ToJsonWritesEveryMemberAndReadsBack) {
    Record r;
    r.flag = true;
    r.count = -12;
    r.big = 1LL << 40;
    r.ratio = 0.1f;
    r.precise = 1.0 / 3;
    r.name = "line\nbreak";
    r.inner = {8, "deep"};
    r.list = {};
    r.items = {{1, "a"}, {2, "b"}};
    r.mode = jsontest::Mode::B;

    Json j = engine::ToJson(r);
    EXPECT_EQ(j.size(), 10u);
    std::string text = engine::DumpJson(j);
    // The float's digits, not those of the double it widens to.
    EXPECT_NE(text.find("\"ratio\":0.1"), std::string::npos) << text;
    EXPECT_EQ(text.find("0.1000000"), std::string::npos) << text;

    Record back;
    ASSERT_TRUE(FillFromJson(text, back));
    EXPECT_TRUE(back == r);
}

TEST(Json, NonFiniteFloatsAreWrittenAsZeroSoTheRecordStaysReadable) {
    Record r;
    r.ratio = std::numeric_limits<float>::quiet_NaN();
    r.precise = std::numeric_limits<double>::infinity();
    r.count = 5;
    Record back;
    ASSERT_TRUE(FillFromJson(engine::DumpJson(engine::ToJson(r)), back));
    EXPECT_EQ(back.ratio, 0.f);
    EXPECT_EQ(back.precise, 0.0);
    EXPECT_EQ(back.count, 5);
}

// Deep nesting is refused before the parser (and anything that recurses over its result) sees it; the
// brackets of strings do not count.
TEST(Json, NestingDeeperThanTheLimitIsRefusedWithAWarning) {
    auto nested = [](int depth, const char* open, const char* close) {
        std::string t;
        for (int i = 0; i < depth; ++i) t += open;
        for (int i = 0; i < depth; ++i) t += close;
        return t;
    };
    struct Case {
        std::string text;
        bool accepted;
    };
    const int limit = engine::MAX_JSON_DEPTH;
    const Case cases[] = {
        {nested(limit, "[", "]"), true},
        {nested(limit + 1, "[", "]"), false},
        {nested(limit / 2, "{\"a\":[", "]}"), true},
        {nested(limit / 2 + 1, "{\"a\":[", "]}"), false},
        {nested(100000, "[", "]"), false},
        {"[\"" + std::string(1000, '[') + "\", \"\\\"[[[[\"]", true},  // brackets in strings, escaped quotes
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.substr(0, 40));
        engine::LogCapture log;
        Json out = 7;
        EXPECT_EQ(engine::ParseJson(c.text, out, "remote_config.json"), c.accepted);
        EXPECT_EQ(log.Contains(engine::LogLevel::Warning, "remote_config.json nests"), !c.accepted);
        if (!c.accepted) {
            EXPECT_EQ(out, 7);
        }
    }
    Record r;
    EXPECT_FALSE(FillFromJson("{\"nested\":" + nested(200, "[", "]") + "}", r)) << "records read through the same bound";
}

TEST(Json, ParseAndDumpNeverThrow) {
    Json out = 7;
    EXPECT_FALSE(engine::ParseJson("{\"a\": tru}", out));
    EXPECT_EQ(out, 7) << "output touched on failure";
    EXPECT_FALSE(engine::ParseJson("\"\xff\"", out));  // invalid UTF-8
    EXPECT_FALSE(engine::ParseJson(std::string_view("{}\0", 3), out));
    EXPECT_FALSE(engine::ParseJson(std::string(100000, '['), out));
    EXPECT_TRUE(engine::ParseJson(" {\"a\": [1, 2.5, \"x\", null]} ", out));
    EXPECT_EQ(out["a"][1], 2.5);

    Json bad = std::string("caf\xe9");  // Latin-1 bytes in a string
    std::string dumped;
    EXPECT_NO_THROW(dumped = engine::DumpJson(bad));
    EXPECT_EQ(dumped, "\"caf\xEF\xBF\xBD\"");
}

}  // namespace
