// Between the menu and the match: the pretend opponent search, the last-play button and the ready
// button's place.
#include <set>

#include "PlacementWorld.h"
#include "data/Screens.h"
#include "engine/GameObject.h"
#include "engine/Time.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "match/GridPlayer.h"
#include "match/LocalPlayer.h"
#include "match/MatchController.h"
#include "match/ShipInGame.h"
#include "match/Square.h"
#include "placement/FindingMatch.h"
#include "placement/ReadyButtonPositionResolver.h"
#include "shell/Fades.h"

using namespace Kelvast;
using Placement = pt::PlacementWorld;

namespace {

// Every cell of a fleet, with how many ships cover it.
std::multiset<std::pair<int, int>> Cells(const std::vector<ShipData>& fleet) {
    std::multiset<std::pair<int, int>> cells;
    for (const ShipData& s : fleet)
        for (int i = 0; i < s.size_; ++i) {
            // i = 0 is the origin itself, so size 3 at (2, 5) pointing RIGHT gives (2, 5), (3, 5)
            // and (4, 5).
            engine::Vec2Int c = s.originSquare_ + DirectionStep(s.direction_) * i;
            cells.insert({c.x, c.y});
        }
    return cells;
}

// The set drops repeated cells, so an overlap in a twenty-cell fleet leaves fewer than 20; the
// validity list then also rules out ships that merely touch. A failed ASSERT returns from this
// helper only, and the calling test goes on.
void ExpectPlayableFleet(const std::vector<ShipData>& fleet) {
    ASSERT_EQ(fleet.size(), 10u);
    const auto cells = Cells(fleet);
    const std::set<std::pair<int, int>> distinct(cells.begin(), cells.end());
    EXPECT_EQ(distinct.size(), 20u) << "twenty distinct cells";
    for (bool v : GridPrematch::GetShipsPositionIsValidList(fleet)) EXPECT_TRUE(v);
}

}  // namespace

TEST_F(Placement, LastPlayWithNoFleetStoredInTheRunDrawsBothFleetsAndTheMatchCanBeWon) {
    // Holds because the fixture resets the run state and nothing has pressed ready yet; with
    // fleets stored, the draw would not be what is tested.
    ASSERT_FALSE(DataAccess::HasStoredFleets());
    panel->PressLastPlayButton();
    Step();
    for (int i = 0; i < 60 && gm->_Fades->IsFading(); ++i) Step();  // the match comes behind the black fade
    ASSERT_EQ(gm->ActiveLayer(), Kelvast_Layer::Game);
    ExpectPlayableFleet(*DataAccess::LocalPlayerShips());
    ExpectPlayableFleet(*DataAccess::AIPlayerShips());

    // Shooting every square of the computer's fleet wins the match.
    MatchController* mc = MatchController::Instance();
    LocalPlayer* local = mc->localPlayer.Get();
    // Cells come out sorted by x, then y, from a copy made once before the first shot.
    for (auto [x, y] : Cells(*DataAccess::AIPlayerShips())) {
        // The win can arrive before the last cell is reached; without this the loop would go on
        // waiting for turns in a finished match.
        if (gm->ActiveLayer() == Kelvast_Layer::Win) break;
        Square* s = local->_Grid->SquareOf({x, y});
        // The computer shoots between the player's shots, so each click waits for the turn and for
        // the running attack animation to end.
        ASSERT_TRUE(eng->StepUntil([&] { return local->IsMyTurn() && !local->_isAnimatingAttack; }, 10.f));
        if (!s->isRevealed) s->OnSquareClicked();
        // The reveal is not immediate after the click, so frames are run until it shows.
        eng->StepUntil([&] { return s->isRevealed; }, 10.f);
    }
    EXPECT_TRUE(eng->StepUntil([&] { return gm->ActiveLayer() == Kelvast_Layer::Win; }, 10.f));
}

TEST_F(Placement, LastPlayKeepsTheFleetsStoredLastAndWorksOnlyFromThePlacementLayer) {
    panel->LoadPlayersBoatData();
    // Kept for the comparison at the end: a press that drew new fleets would almost surely not
    // match these.
    const ShipDataList local = DataAccess::LocalPlayerShips();
    const ShipDataList ai = DataAccess::AIPlayerShips();
    // Both fleets are already stored here, so a press that does nothing can only be refused
    // because of the layer.
    gm->SetActiveLayer(Kelvast_Layer::MainMenu);
    panel->PressLastPlayButton();
    Step();
    EXPECT_EQ(gm->ActiveLayer(), Kelvast_Layer::MainMenu) << "ignored outside the placement layer";
    gm->SetActiveLayer(Kelvast_Layer::PreMatch);
    panel->PressLastPlayButton();
    Step();
    for (int i = 0; i < 60 && gm->_Fades->IsFading(); ++i) Step();
    EXPECT_EQ(gm->ActiveLayer(), Kelvast_Layer::Game);
    EXPECT_EQ(DataAccess::LocalPlayerShips(), local);
    EXPECT_EQ(DataAccess::AIPlayerShips(), ai);
}

namespace {

// Runs the search layer alone, with the screen changes replaced by a table that writes each
// request into calls. No real layer change happens, so the search layer stays active until the
// test itself hides it.
class Search : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Log::SetEchoLevel(engine::LogLevel::Error);
        engine::EngineConfig config;
        config.inMemoryPrefs = true;
        config.seed = 21;
        eng = std::make_unique<engine::Engine>(config);
        eng->renderEnabled = false;
        DataAccess::ResetRunState();
        Screens::ResetToDefaults();
        Screens::Table t;
        t.openPreMatch = [this] { calls.push_back("open prematch"); };
        t.fadeToChangeLayer = [this](Kelvast_Layer l) { calls.push_back(std::string("fade to ") + Kelvast_LayerName(l)); };
        Screens::Install(t);
        engine::World::BuildScope scope(eng->world());
        layer = eng->world().CreateUI("FindingMatch");
        // Hidden before the component is added, so the first visit begins with Show, once the
        // texts and the avatar are in place.
        layer->SetActive(false);
        search = layer->AddComponent<FindingMatch>();
        search->_PlayerName = eng->world().CreateUI("Player", layer)->AddComponent<engine::Text>();
        search->_OpponentName = eng->world().CreateUI("Opponent", layer)->AddComponent<engine::Text>();
        search->_OpponentAvatar = eng->world().CreateUI("Avatar", layer)->AddComponent<engine::Image>();
    }
    void TearDown() override {
        // The recording lambdas hold this fixture, so they stay installed while the world is
        // destroyed and are removed before the fixture goes.
        eng.reset();
        Screens::ResetToDefaults();
        DataAccess::ResetRunState();
    }
    void Show() {
        layer->SetActive(true);
        shown = engine::Time::time();
    }
    // Steps until t seconds after Show, not for t more seconds: At(5.8) followed by At(9) runs
    // about 3.2 s. The small slack keeps rounding from adding a frame.
    void At(double t) {
        while (engine::Time::time() - shown < t - 1e-6) eng->Step(1.f / 30);
    }

    std::unique_ptr<engine::Engine> eng;
    engine::GameObject* layer = nullptr;
    FindingMatch* search = nullptr;
    std::vector<std::string> calls;
    double shown = 0;
};

}  // namespace

TEST_F(Search, EachVisitDrawsAndShowsANewOpponentAndOpensThePlacementScreenAfterSixSeconds) {
    std::set<std::string> names;
    for (int visit = 0; visit < 4; ++visit) {
        calls.clear();
        Show();
        // Read with no frame stepped since Show, so the draw and the labels must be done by the
        // activation itself.
        const auto& opponent = DataAccess::OpponentInfo();
        ASSERT_TRUE(opponent.has_value());
        EXPECT_EQ(search->_PlayerName->text(), DataAccess::PlayerInfo().Name);
        EXPECT_EQ(search->_OpponentName->text(), opponent->Name);
        EXPECT_EQ(search->_OpponentAvatar->sprite(), DataAccess::AvatarItemAt(opponent->AvatarID)->Sprite);
        names.insert(opponent->Name);
        // At 30 frames a second this is frame 177 and the next check is frame 182, on either side
        // of the six seconds at frame 180.
        At(5.9);
        EXPECT_TRUE(calls.empty());
        At(6.05);
        EXPECT_EQ(calls, (std::vector<std::string>{"open prematch"}));
        layer->SetActive(false);
    }
    // Four draws may repeat a name; two different ones are enough.
    EXPECT_GT(names.size(), 1u) << "a new draw on every visit";
}

TEST_F(Search, BackOrHidingTheLayerStopsTheSearchSoNoPlacementScreenFollows) {
    // Back at 5.8 s: the fade to the menu takes its time, and the wait ends while the layer still shows.
    Show();
    At(5.8);
    search->PressBackButton();
    EXPECT_FALSE(search->Searching());
    // Runs past the six-second mark with the layer still active, so only Back itself can have
    // ended the wait.
    At(9);
    EXPECT_EQ(calls, (std::vector<std::string>{"fade to MainMenu"}));

    // Hidden by anything else: stopped too; shown again, the wait starts over.
    layer->SetActive(false);
    calls.clear();
    Show();
    At(3);
    layer->SetActive(false);
    // Three seconds shown plus these five would pass the full wait if hiding had not stopped it.
    eng->StepSeconds(5.f, 1.f / 30);
    EXPECT_TRUE(calls.empty());
    // If the three seconds from the earlier visit still counted, the screen would open at once
    // instead of after 1.9 s.
    search->_WaitTime = 2.f;
    Show();
    At(1.9);
    EXPECT_TRUE(calls.empty());
    At(2.05);
    EXPECT_EQ(calls, (std::vector<std::string>{"open prematch"}));
}

TEST(ReadyButtonPosition, TheButtonGoesHalfWayBetweenTheLowerEdgesOfItsTwoReferences) {
    engine::Log::SetEchoLevel(engine::LogLevel::Error);
    engine::EngineConfig config;
    config.inMemoryPrefs = true;
    engine::Engine eng(config);
    eng.renderEnabled = false;
    struct Case {
        float topY, topHeight, topScale, botY, botHeight, botScale, expected;
    };
    // A lower edge is y - height * scale / 2. In the first case the edges are 2 - 0.5 = 1.5 and -3
    // - 0.5 = -3.5, half way being -1; the second gives 3 and -4.5, so -0.75. In the third both
    // edges are 0.5, and so is the result.
    for (Case c : {Case{2, 1, 1, -3, 2, 0.5f, -1}, Case{4, 2, 1, -4, 1, 1, -0.75f}, Case{1, 4, 0.25f, 1, 4, 0.25f, 0.5f}}) {
        engine::GameObject* button = nullptr;
        {
            // The block ends the build scope before the frame is stepped. Each case adds objects
            // under the same names to one world, so the resolver gets its references as pointers.
            engine::World::BuildScope scope(eng.world());
            auto rect = [&](const char* name, float y, float height, float scale) {
                engine::GameObject* g = eng.world().CreateUI(name);
                g->transform().SetSizeDelta({3, height});
                g->transform().SetLocalScale(scale);
                g->transform().SetLocalPosition({1.5f, y, 0});
                return g;
            };
            button = eng.world().CreateUI("Ready");
            button->transform().SetLocalPosition({2, 7, 0});
            auto* resolver = button->AddComponent<ReadyButtonPositionResolver>();
            resolver->topReferenceRT = rect("Top", c.topY, c.topHeight, c.topScale);
            resolver->botReferenceRT = rect("Bottom", c.botY, c.botHeight, c.botScale);
        }
        eng.Step(1.f / 60);
        // x ends at 0, neither the button's own 2 nor the references' 1.5.
        EXPECT_NEAR(button->transform().position().x, 0, 1e-5);
        EXPECT_NEAR(button->transform().position().y, c.expected, 1e-5) << c.topY << " / " << c.botY;
    }
}
