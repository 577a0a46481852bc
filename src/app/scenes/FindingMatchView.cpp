// The search screen. Drawing order: backdrop 0, radar 1 and 2, cards 3 to 5, buttons 10 to 12.
#include "app/scenes/FindingMatchView.h"

#include "app/scenes/SceneKit.h"
#include "data/DataAccess.h"
#include "engine/GameObject.h"
#include "engine/World.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Camera.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "placement/FindingMatch.h"
#include "shell/GameServices.h"

using engine::Color;
using engine::GameObject;
using engine::Image;
using engine::Text;
using engine::World;
using namespace Kelvast;
using namespace scenekit;

namespace {

// One side of the duel: the avatar in a gold frame and the name under it.
struct Card {
    Image* avatar;
    Text* name;
};

// The picture and name start empty and the caller fills them through the returned pointers.
// Children are placed relative to the card's centre, so the avatar at 0.35 lands at y -1.4 in the
// layer (-1.75 + 0.35), level with the "versus" text between the cards.
Card MakeCard(World& w, const char* name, GameObject* parent, float x) {
    GameObject* g = Node(w, name, parent, {x, -1.75f}, {2.2f, 2.6f});
    Picture(w, "Frame", g, "Search/Frame", {0, 0.35f}, {1.7f, 1.7f}, 3);
    // At 1.45 inside a 1.7 frame, 0.125 of gold shows on each side.
    Image* avatar = Picture(w, "Avatar", g, "", {0, 0.35f}, {1.45f, 1.45f}, 4);
    Text* label = Label(w, "Name", g, "", {0, -0.85f}, {2.4f, 0.45f}, 0.3f, 5);
    label->SetBold(true);
    label->SetWrap(false);
    return {avatar, label};
}

}  // namespace

GameObject* BuildFindingMatch(World& w, GameObject* parent) {
    World::BuildScope scope(w);
    GameObject* root = Node(w, "FindingMatch", parent, {0, 0});
    auto* search = root->AddComponent<FindingMatch>();

    // Six units by ten covers the camera's view, which is 10 tall and 5.625 wide; with the aspect
    // kept it might not fill that area.
    Image* backdrop = Picture(w, "Backdrop", root, "", {0, 0}, {6, 10}, 0, true);
    backdrop->SetColor(SEA);
    backdrop->SetPreserveAspect(false);
    Text* title = Localized(Label(w, "Title", root, "", {0, 3.9f}, {5.4f, 0.7f}, 0.42f, 10), "search_title");
    title->SetColor(GOLD);
    title->SetBold(true);

    // The search animation: the sweep turns for as long as the screen shows.
    GameObject* radar = Node(w, "Radar", root, {0, 1.5f}, {3.4f, 3.4f});
    Picture(w, "Dish", radar, "Search/Radar", {0, 0}, {3.4f, 3.4f}, 1);
    GameObject* sweep = Picture(w, "Sweep", radar, "Search/Sweep", {0, 0}, {3.4f, 3.4f}, 2)->gameObject();
    // Each loop adds another -360 degrees in 2.4 seconds. Linear easing keeps the speed constant,
    // so the joint between two loops doesn't show; -1 repeats without end.
    engine::Tween::Rotate(sweep, -360.f, 2.4f).SetEase(engine::Ease::Linear).SetLoops(-1, engine::LoopType::Incremental);

    Card player = MakeCard(w, "Player", root, -1.45f);
    // The component is given no reference to this picture, so the player's avatar is set here,
    // once, while building. An id without an entry leaves it empty.
    if (const AvatarInfo* mine = DataAccess::AvatarItemAt(DataAccess::GetCurrentAvatarID())) player.avatar->SetSprite(mine->Sprite);
    Card opponent = MakeCard(w, "Opponent", root, 1.45f);
    Text* versus = Localized(Label(w, "Versus", root, "", {0, -1.4f}, {1, 0.6f}, 0.5f, 5), "search_versus");
    versus->SetColor(CORAL);
    versus->SetBold(true);
    search->_PlayerName = player.name;
    search->_OpponentName = opponent.name;
    search->_OpponentAvatar = opponent.avatar;

    // The handler holds a Ref rather than the raw pointer, and does nothing if the component is
    // gone by the time of the press.
    engine::Ref<FindingMatch> self(search);
    engine::Button* back = PillButton(
        w, "Back", root, "", {0, -4.0f}, {2.4f, 0.75f}, 11,
        [self] {
            if (FindingMatch* f = self.Get()) f->PressBackButton();
        },
        "Match/ButtonBlue");
    LocalizedCaption(back, "button_back");

    root->SetActive(false);
    return root;
}

void BuildFindingMatchScene(World& world) {
    GameObject* screen = nullptr;
    {
        World::BuildScope scope(world);
        GameServices::Install(world);
        auto* cam = world.Create("Main Camera")->AddComponent<engine::Camera>();
        // Half the visible height, which gives the 10 units the layout is drawn for.
        cam->orthographicSize = 5;
        cam->backgroundColor = SEA;
        screen = BuildFindingMatch(world);
    }
    // Switched on only after the scope has closed, when the camera, services and layer are all
    // built.
    screen->SetActive(true);
}
