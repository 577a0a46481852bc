// The game's moments as the remote-configured popups hear them: a finished match is a game played, and
// only a real return to the menu (not a popup layer closing over it) is back_to_menu.
#include <gtest/gtest.h>

#include "data/Screens.h"
#include "match/MatchController.h"
#include "popups/PopupsRig.h"
#include "shell/RemoteConfigMoments.h"

using namespace Kelvast;
using L = Kelvast_Layer;

namespace {

TEST(RemoteConfigMoments, MatchEndsAndReturnsToTheMenuReachTheRules) {
    popups_test::Rig rig(R"({"popups":[{"name":"P","anyConditions":[{"game_moment":"back_to_menu"}]},)"
                         R"({"name":"Q","anyConditions":[{"game_moment":"game_finish","games_played":1}]}]})");
    rig.Add("P", 1);
    rig.Add("Q", 2);
    {
        engine::World::BuildScope scope(rig.eng->world());
        rig.eng->world().Create("Moments")->AddComponent<RemoteConfigMoments>();
    }
    Screens::ResetToDefaults();
    rig.Start();

    MatchController::OnMatchOver.Invoke();
    EXPECT_EQ(rig.manager->gamesPlayedCount(), 1);
    EXPECT_EQ(rig.Top(), "Q");
    rig.CloseAll();

    struct Step {
        L to;
        const char* opens;
    };
    // From the menu: settings and back (no return), a match and its result, then home (a return).
    const Step steps[] = {{L::Settings, ""}, {L::MainMenu, ""}, {L::PreMatch, ""}, {L::Game, ""},
                          {L::Win, ""},      {L::MainMenu, "P"}, {L::Shop, ""},    {L::MainMenu, ""},
                          {L::FindingMatch, ""}, {L::MainMenu, "P"}};
    Screens::SetActiveLayer(L::MainMenu);
    for (const Step& s : steps) {
        SCOPED_TRACE(Kelvast_LayerName(s.to));
        Screens::SetActiveLayer(s.to);
        EXPECT_EQ(rig.Top(), s.opens);
        rig.CloseAll();
    }
    Screens::ResetToDefaults();
}

}  // namespace
