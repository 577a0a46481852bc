/*
 * Checks the analytics calls from two sides: as listeners receive them and as they reach the
 * journal on disk. The fixture subscribes to EventManager::OnSent() and copies each event into a
 * vector, so names, parameter order and types can be compared without reading a file. The journal
 * test goes through the analytics backend instead and parses the file it leaves in a temporary
 * folder. Journals are written on another thread, so they must be flushed before the file is read
 * and before the folder is removed.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "analytics/EventManager.h"
#include "engine/DataFiles.h"
#include "engine/Json.h"
#include "data/KelvastEvents.h"
#include "services/AnalyticsBackend.h"
#include "services/AttributionBackend.h"

using namespace Kelvast;
using Orvanta::EventManager;

namespace {

// One event as a listener saw it. params and types run in parallel, so index i in both describes
// the same parameter.
struct Sent {
    std::string name;
    std::vector<std::pair<std::string, std::string>> params;  // name, value as text
    std::vector<EventManager::Parameter::Type> types;
};

class KelvastEventsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test programs running side by side out of each other's folder.
        // Tests within one process share the path, so it is emptied before each of them.
        dir = std::filesystem::temp_directory_path() / ("kelvast-events-" + std::to_string(::getpid()));
        std::filesystem::remove_all(dir);
        engine::DataFiles::SetDirectory(dir.string());
        EventManager::SetLogFileName("analytics.jsonl");  // other fixtures switch the journals off
        id = EventManager::OnSent().Subscribe([this](const std::string& n, const std::vector<EventManager::Parameter>& ps) {
            Sent s{n, {}, {}};
            for (auto& p : ps) {
                s.params.emplace_back(p.eventName, p.TextValue());
                s.types.push_back(p.type);
            }
            sent.push_back(s);
        });
    }
    void TearDown() override {
        // The listener holds this fixture's pointer, so it must be gone before the fixture is; a
        // later event would write into a destroyed vector.
        EventManager::OnSent().Unsubscribe(id);
        Orvanta::Services::AnalyticsBackend::journal().Flush();  // written off this thread: done before the folder goes
        Orvanta::Services::AttributionBackend::journal().Flush();
        std::filesystem::remove_all(dir);
    }
    std::filesystem::path dir;
    engine::SubscriptionId id = 0;
    std::vector<Sent> sent;
};

using P = std::vector<std::pair<std::string, std::string>>;

}  // namespace

TEST_F(KelvastEventsTest, EveryEventGoesOutWithItsExactNamesAndOrder) {
    KelvastEvents::EndGame(false, 0, 93, 0, 0, 0, false);
    KelvastEvents::Powerup_click(AttackType::RADAR, 400, true);
    KelvastEvents::LaguageChangedButton("Spanish");
    KelvastEvents::StartGame(StartGameSource::replay);
    KelvastEvents::AvatarPurchased("3");
    KelvastEvents::ShipPurchased("2");
    KelvastEvents::SpentMoney1000();
    KelvastEvents::AdRewardedCustom(AdrewardedType::double_coins);
    // Must stop the test on failure, as the checks below index up to sent[7].
    ASSERT_EQ(sent.size(), 8u);
    EXPECT_EQ(sent[0].name, "end_game");
    // Compared as an ordered list, so two swapped parameters fail just like a renamed one.
    EXPECT_EQ(sent[0].params, (P{{"game_result", "lose"}, {"coins", "0"}, {"time_played", "93"},
                                 {"atomic_bomb_uses", "0"}, {"shield_uses", "0"}, {"radar_uses", "0"},
                                 {"powerup_yes_no", "no"}}));
    // Both values read "0" as text, so only the type tells the numeric coins from the textual
    // atomic_bomb_uses.
    EXPECT_EQ(sent[0].types[1], EventManager::Parameter::Type::Integer);
    EXPECT_EQ(sent[0].types[3], EventManager::Parameter::Type::Text);
    EXPECT_EQ(sent[1].params, (P{{"powerup_name", "RADAR"}, {"cost", "400"}, {"enough_money", "yes"}}));
    EXPECT_EQ(sent[2].params, (P{{"button_name", "settings_flag_Spanish"}}));
    EXPECT_EQ(sent[3].params, (P{{"source", "replay"}}));
    EXPECT_EQ(sent[4].params, (P{{"avatar", "avatar_3"}}));
    EXPECT_EQ(sent[5].params, (P{{"ship", "ship_2"}}));
    EXPECT_EQ(sent[6].name, "Spent_Money_1000");
    EXPECT_TRUE(sent[6].params.empty());
    EXPECT_EQ(sent[7].params, (P{{"type", "double_coins"}}));
}

TEST_F(KelvastEventsTest, EventsAreJournalledAsJsonLinesWithTypes) {
    KelvastEvents::EndGame(true, 250, 120, 1, 0, 2, true);
    KelvastEvents::SpentMoney5000();
    Orvanta::Services::AnalyticsBackend::journal().Flush();  // the journal is written off the caller's thread
    std::ifstream in(dir / "analytics.jsonl");
    std::string line;
    std::vector<engine::Json> lines;
    while (std::getline(in, line)) {
        engine::Json j;
        // Each line has to parse by itself, so a record spread over two lines would fail here.
        ASSERT_TRUE(engine::ParseJson(line, j)) << line;
        lines.push_back(j);
    }
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0]["name"], "end_game");
    EXPECT_EQ(lines[0]["parameters"][1]["name"], "coins");
    // An Integer parameter is written as "long" with a JSON number, 250, not the text "250".
    EXPECT_EQ(lines[0]["parameters"][1]["type"], "long");
    EXPECT_EQ(lines[0]["parameters"][1]["value"], 250);
    EXPECT_EQ(lines[0]["parameters"][0]["value"], "win");
    EXPECT_TRUE(lines[0]["utc"].get<std::string>().ends_with("Z"));
    EXPECT_EQ(lines[1]["name"], "Spent_Money_5000");
    EXPECT_TRUE(lines[1]["parameters"].empty());
}
