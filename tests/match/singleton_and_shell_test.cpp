// The single-instance rule, and the small screen-layer controller the match talks to.
#include <gtest/gtest.h>

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Random.h"
#include "engine/Resources.h"
#include "framework/Singleton.h"
#include "shell/GameManager.h"

using Kelvast::GameManager;
using Kelvast::Kelvast_Layer;

namespace {

// Checks which object a singleton reports through creation and destruction, how opponent names are
// split and drawn, and how the layer controller tracks and shows screens. This empty type gives
// the singleton template something to register. The singleton and layer tests build their own
// world, while the name tests call static functions that read global resources and the global
// random generator.
class Manager : public Orvanta::Singleton<Manager> {};

}  // namespace

TEST(Singleton, TheFirstAwakeOneIsTheInstanceUntilItIsGone) {
    engine::World world;
    auto* first = world.Create("a")->AddComponent<Manager>();
    auto* second = world.Create("b")->AddComponent<Manager>();
    EXPECT_EQ(Manager::Instance(), first);
    EXPECT_FALSE(second->IsDestroying()) << "a later one is left alone";
    world.Destroy(first->gameObject());
    EXPECT_EQ(Manager::Instance(), nullptr) << "a destroyed instance reads as empty at once";
    // Destruction has two stages: the instance reads as empty from Destroy onward, and the object
    // is removed here. The second manager does not take over at either stage; only a newly created
    // one registers.
    world.FlushDestroyed();
    EXPECT_EQ(Manager::Instance(), nullptr) << "not re-registered by itself";
    auto* third = world.Create("c")->AddComponent<Manager>();
    EXPECT_EQ(Manager::Instance(), third);
}

TEST(GameManagerNames, NamesAreSplitAtEveryLineEndWithoutEmptyOnes) {
    // A CRLF pair counts as one break, and the blank line between Bo and Cy yields no name; a lone
    // line feed or carriage return splits as well.
    EXPECT_EQ(GameManager::SplitNames("Ann\r\nBo\r\n\r\nCy\nDee\r"),
              (std::vector<std::string>{"Ann", "Bo", "Cy", "Dee"}));
    EXPECT_TRUE(GameManager::SplitNames("\r\n\n").empty());
}

TEST(GameManagerNames, PackagedNamesAreDrawnAndAnEmptyListFallsBackWithoutADraw) {
    std::vector<std::string> names;
    std::string picked = GameManager::PickFakeName(names);
    EXPECT_GE(names.size(), 60u) << "the packaged \"NamesIA\" text";
    EXPECT_NE(std::find(names.begin(), names.end(), picked), names.end());

    engine::LogCapture log;
    // A root that does not exist makes the packaged list unavailable, which forces the fallback.
    engine::Resources::SetRoot("/nonexistent-kelvast-assets");
    std::vector<std::string> none;
    engine::Random::Seed(9);
    EXPECT_EQ(GameManager::PickFakeName(none), GameManager::FALLBACK_OPPONENT_NAME);
    // If the fallback had used a random number, this value would be the second after seed 9 and
    // would differ from the first one drawn below.
    const float next = engine::Random::Value();
    engine::Random::Seed(9);
    EXPECT_EQ(engine::Random::Value(), next);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "no fake opponent names"));
    engine::Resources::ResetRoots();
}

TEST(GameManagerLayers, SettingTheActiveLayerKeepsThePreviousOneAndTheResultKeepsTheMatchShown) {
    engine::World world;
    auto* gm = world.Create("gm")->AddComponent<GameManager>();
    auto* game = world.Create("game");
    auto* win = world.Create("win");
    auto* lose = world.Create("lose");
    gm->Game = game;
    gm->WinWindow = win;
    gm->LoseWindow = lose;
    std::vector<Kelvast_Layer> seen;
    engine::Subscription s(GameManager::OnLayerChanged, [&](Kelvast_Layer l) { seen.push_back(l); });
    gm->SetActiveLayer(Kelvast_Layer::Game);
    // Setting the same layer again is not skipped: the previous layer becomes Game too, and
    // listeners hear it twice.
    gm->SetActiveLayer(Kelvast_Layer::Game);
    EXPECT_EQ(gm->PreviousLayer(), Kelvast_Layer::Game);
    gm->ChangeLayer(Kelvast_Layer::Win);
    EXPECT_EQ(gm->ActiveLayer(), Kelvast_Layer::Win);
    EXPECT_TRUE(game->activeSelf());
    EXPECT_TRUE(win->activeSelf());
    EXPECT_FALSE(lose->activeSelf());
    EXPECT_EQ(seen, (std::vector<Kelvast_Layer>{Kelvast_Layer::Game, Kelvast_Layer::Game, Kelvast_Layer::Win}));
}
