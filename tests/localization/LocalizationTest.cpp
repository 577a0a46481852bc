/*
 * Checks how the localisation manager picks, stores and changes its language and how it finds
 * texts, with the platform replaced by maps and strings in memory. Create installs the fake's
 * hooks and builds a manager in the fixture's world; the test then reads the manager, the stored
 * preferences, the recorded events or the captured log. Preferences live in the fake and not in
 * the world, so clearing the world and calling Create again plays a second launch. The hooks and
 * the registered instance are static, so each test has to leave them as it found them.
 */
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/Log.h"
#include "engine/Time.h"
#include "engine/World.h"
#include "localization/Localization.h"

namespace Orvanta {
namespace {

using L = SystemLanguage;

constexpr const char* TABLE =
    "Code,English,Spanish,French\n"
    "default_username,Captain,Capit\xC3\xA1n,Capitaine\n"
    "title,Title,T\xC3\xADtulo,Titre\n";

// Preferences, resources, device and analytics as the localisation sees them.
struct FakePlatform {
    std::map<std::string, int, std::less<>> prefs;
    std::map<std::string, std::string> resources{{"Texts", TABLE}};
    std::string device = "English";
    std::vector<std::string> events;

    LocalizationPlatform Hooks() {
        LocalizationPlatform p;
        p.getInt = [this](std::string_view key) -> std::optional<int> {
            auto it = prefs.find(key);
            // No value is distinct from a stored 0, so the manager can tell a first launch from a
            // choice.
            if (it == prefs.end()) return std::nullopt;
            return it->second;
        };
        p.setInt = [this](std::string_view key, int value) { prefs[std::string(key)] = value; };
        p.loadText = [this](const std::string& name) -> std::optional<std::string> {
            auto it = resources.find(name);
            if (it == resources.end()) return std::nullopt;
            return it->second;
        };
        p.deviceLanguage = [this] { return device; };
        p.languageChosen = [this](std::string_view name) { events.push_back("settings_flag_" + std::string(name)); };
        return p;
    }
};

class LocalizationTest : public testing::Test {
protected:
    void SetUp() override {
        engine::Log::SetEchoLevel(engine::LogLevel::Error);
        engine::Time::Reset();
    }
    void TearDown() override {
        // The world goes first, so its managers are gone before the hooks are swapped; the fake
        // must not be reachable once the fixture is destroyed.
        world.Clear();
        Localization::SetPlatform(Localization::DefaultPlatform());
        engine::Log::SetEchoLevel(engine::LogLevel::Info);
    }

    // Creates the manager as a scene would: fields first, then the life cycle.
    Localization* Create(std::vector<L> sceneLanguages = {L::English, L::Spanish},
                         std::vector<std::string> tables = {"Texts"}) {
        Localization::SetPlatform(platform.Hooks());
        // The life cycle runs when the scope closes on return. The hooks and the fields are set by
        // then, and callers can read the language at once without stepping a frame.
        engine::World::BuildScope scope(world);
        auto* loc = world.Create("Localization")->AddComponent<Localization>();
        loc->_languages = std::move(sceneLanguages);
        loc->textsResources = std::move(tables);
        return loc;
    }

    FakePlatform platform;
    engine::World world;
    engine::LogCapture log;
};

struct StartCase {
    const char* name;
    std::optional<int> stored;
    const char* device;
    std::vector<L> sceneLanguages;
    L expected;
};

TEST_F(LocalizationTest, StartingLanguage) {
    // A stored language needs only texts: 14 gives French although the scene doesn't list it. The
    // device language needs both texts and a place in the scene's list, so French there falls back
    // to English, and so does German, which is listed but has no column in the table. With 99 the
    // stored number is ignored and the device decides.
    const std::vector<StartCase> cases = {
        {"device language the scene lists", std::nullopt, "Spanish", {L::English, L::Spanish}, L::Spanish},
        {"device language the scene omits", std::nullopt, "French", {L::English, L::Spanish}, L::English},
        {"unknown device language", std::nullopt, "Klingon", {L::English, L::Spanish}, L::English},
        {"stored choice wins", 14, "Spanish", {L::English, L::Spanish}, L::French},
        // The mended cases: a language the tables lack is not kept as the current one.
        {"stored language without texts", 15, "English", {L::English}, L::English},
        {"device language without texts", std::nullopt, "German", {L::German}, L::English},
        {"stored number out of range", 99, "Spanish", {L::Spanish}, L::Spanish},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        platform.prefs.clear();
        if (c.stored) platform.prefs["Language"] = *c.stored;
        platform.device = c.device;
        auto* loc = Create(c.sceneLanguages);
        EXPECT_EQ(loc->language(), c.expected);
        // The list comes from the table's columns, in their order, whatever the scene lists.
        EXPECT_EQ(loc->languages(), (std::vector<L>{L::English, L::Spanish, L::French}));
        EXPECT_EQ(loc->GetText("default_username"), loc->GetText(c.expected, "default_username"));
        world.Clear();
    }
    // The stored choice is left alone even when it had to be overridden.
    EXPECT_EQ(platform.prefs["Language"], 99);
}

TEST_F(LocalizationTest, ChoiceIsStoredReportedAndAnnounced) {
    auto* loc = Create();
    int announced = 0;
    loc->OnChangeLanguage.Subscribe([&] { ++announced; });
    loc->SetLanguage(L::Spanish);
    loc->SetLanguage(L::Spanish);  // the steps run even without a change
    EXPECT_EQ(announced, 2);
    EXPECT_EQ(platform.prefs["Language"], 34);
    EXPECT_EQ(platform.events, (std::vector<std::string>{"settings_flag_Spanish", "settings_flag_Spanish"}));
    EXPECT_EQ(loc->GetText("default_username"), "Capit\xC3\xA1n");

    // A later launch starts in the chosen language.
    world.Clear();
    // The device says English, so only the stored choice can bring back Spanish.
    platform.device = "English";
    EXPECT_EQ(Create()->language(), L::Spanish);
}

TEST_F(LocalizationTest, NextAndPreviousWrapAround) {
    auto* loc = Create();
    // The list is English, Spanish, French. From French at index 2, next wraps to 0 and previous
    // goes to 1. German has index -1: next gives 0, and previous gives -2, which wraps around a
    // list of three to 1, Spanish.
    loc->SetLanguage(L::French);
    loc->NextLanguage();
    EXPECT_EQ(loc->language(), L::English);
    loc->SetLanguage(L::French);
    loc->PrevLanguage();
    EXPECT_EQ(loc->language(), L::Spanish);
    // A current language outside the list: next goes to the first, previous to the second-to-last.
    loc->SetLanguage(L::German);
    loc->NextLanguage();
    EXPECT_EQ(loc->language(), L::English);
    loc->SetLanguage(L::German);
    loc->PrevLanguage();
    EXPECT_EQ(loc->language(), L::Spanish);
    EXPECT_EQ(loc->GetLanguageIdx(L::German), -1);
}

TEST_F(LocalizationTest, MissingTablesLeaveAWorkingManager) {
    auto* loc = Create({L::English}, {"Texts", "Missing"});
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "text table 'Missing' not found"));
    EXPECT_EQ(loc->GetText("title"), "Title");

    world.Clear();
    platform.resources.clear();
    loc = Create();
    EXPECT_TRUE(loc->languages().empty());
    EXPECT_EQ(loc->GetText("title"), "title Key Not Found");
    const L before = loc->language();
    loc->NextLanguage();  // nothing to cycle through, and no division by an empty list
    loc->PrevLanguage();
    EXPECT_EQ(loc->language(), before);
}

TEST_F(LocalizationTest, FirstInstanceStaysRegistered) {
    auto* first = Create();
    auto* second = Create();
    EXPECT_EQ(Localization::Instance(), first);
    // The later manager isn't destroyed, only left unregistered; it doesn't move up when the first
    // one goes, so Instance is empty until a third is created.
    EXPECT_FALSE(second->IsDestroying());
    world.Destroy(first->gameObject());
    world.Frame(1.f / 60);
    EXPECT_EQ(Localization::Instance(), nullptr);  // a destroyed instance reads as empty
    auto* third = Create();
    EXPECT_EQ(Localization::Instance(), third);
}

TEST_F(LocalizationTest, LaterTablesAddCodesAndKeepEarlierTexts) {
    // This table repeats "title" and has no Spanish or French column. The first text for a code
    // wins and the repeat is logged, while the new code is added.
    platform.resources["Extra"] = "Code,English\ntitle,Other title\nextra,Extra\n";
    auto* loc = Create({L::English}, {"Texts", "Extra"});
    EXPECT_TRUE(log.Contains("[TextContainer] WARNING: Duplicated text_code 'title'"));
    EXPECT_EQ(loc->GetText("title"), "Title");
    EXPECT_EQ(loc->GetText("extra"), "Extra");
}

}  // namespace
}  // namespace Orvanta
