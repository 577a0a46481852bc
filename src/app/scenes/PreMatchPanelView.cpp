/*
 * Puts two pill buttons in a row under the placement root; each tap looks the panel up again
 * through a Ref and does nothing once it is gone.
 */
#include "app/scenes/PreMatchPanelView.h"

#include "app/scenes/SceneKit.h"
#include "engine/GameObject.h"
#include "engine/World.h"
#include "placement/PreMatchPanel.h"

using engine::GameObject;
using engine::World;
using namespace Kelvast;
using namespace scenekit;

GameObject* BuildPreMatchPanelButtons(World& w, GameObject* placementRoot, PreMatchPanel* panel) {
    World::BuildScope scope(w);
    // Spans y -4.45 to -3.85, between the ready button's lower edge (-3.575) and the language
    // button's top (-4.52).
    GameObject* row = Node(w, "PanelButtons", placementRoot, {0, -4.15f}, {5.4f, 0.6f});
    engine::Ref<PreMatchPanel> self(panel);
    engine::Button* home = PillButton(
        w, "Home", row, "", {-1.75f, 0}, {1.7f, 0.55f}, 11,
        [self] {
            if (PreMatchPanel* p = self.Get()) p->PressHomeButton();
        },
        "Match/ButtonBlue");
    LocalizedCaption(home, "button_home");
    // Runs from x 0.3 to 2.6, so its outer edge mirrors home's at -2.6.
    engine::Button* last = PillButton(w, "LastPlay", row, "", {1.45f, 0}, {2.3f, 0.55f}, 11, [self] {
        if (PreMatchPanel* p = self.Get()) p->PressLastPlayButton();
    });
    LocalizedCaption(last, "placement_play_online");
    return row;
}
