// The game scene: the match screen (world space) with the placement layer over it, the menu and the
// search on screen-space canvases, and the shared popups and fades above everything.
#include "app/scenes/GameScene.h"

#include "app/scenes/MatchScene.h"
#include "app/scenes/MenuScreen.h"
#include "app/scenes/PlacementScene.h"
#include "app/scenes/TutorialView.h"
#include "data/DataAccess.h"
#include "engine/GameObject.h"
#include "engine/Time.h"
#include "engine/World.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "popups/PopupKit.h"
#include "shell/GameManager.h"

using engine::GameObject;
using engine::Ref;
using engine::World;
using namespace Kelvast;
namespace kit = Orvanta::PopupKit;

namespace {

// The pretend opponent search, in a plain form: it draws an opponent each time it is shown, holds for a
// while and opens the placement screen; the back button returns to the menu (and nothing follows).
class SearchLayer : public engine::Component {
public:
    float _WaitTime = 3;
    Ref<engine::Text> _PlayerName;
    Ref<engine::Text> _OpponentName;
    Ref<engine::Image> _OpponentAvatar;

protected:
    void OnEnable() override {
        waited_ = 0;
        if (engine::Text* t = _PlayerName.Get()) t->SetText(DataAccess::PlayerInfo().Name);
        DataAccess::GenerateNewRandomOpponent();
        const auto& opponent = DataAccess::OpponentInfo();
        if (engine::Text* t = _OpponentName.Get()) t->SetText(opponent ? opponent->Name : "");
        const AvatarInfo* avatar = opponent ? DataAccess::AvatarItemAt(opponent->AvatarID) : nullptr;
        if (engine::Image* img = _OpponentAvatar.Get(); img && avatar) img->SetSprite(avatar->Sprite);
    }
    void Update() override {
        if (waited_ < 0) return;
        waited_ += engine::Time::deltaTime();
        if (waited_ < _WaitTime) return;
        waited_ = -1;  // once per visit
        if (GameManager* gm = GameManager::Instance()) gm->OpenPreMatch();
    }

private:
    float waited_ = 0;
};

GameObject* BuildSearchLayer(World& world) {
    World::BuildScope scope(world);
    GameObject* root = engine::Canvas::CreateOverlay(world, "FindingMatch", 0)->gameObject();
    auto* search = root->AddComponent<SearchLayer>();
    kit::Label(world, "Title", root, "search_title", {0, 700}, {1000, 120}, 64, kit::PANEL_GOLD)->SetBold(true);
    auto plate = [&](const char* name, float y) {
        GameObject* g = kit::Node(world, name, root, {0, y}, {760, 300});
        auto* back = g->AddComponent<engine::Image>();
        back->SetColor(engine::Color::Hex(0x13315C));
        back->SetCornerRadius(40);
        return g;
    };
    GameObject* player = plate("Player", 330);
    auto* playerAvatar = kit::Node(world, "Avatar", player, {-230, 0}, {230, 230})->AddComponent<engine::Image>();
    playerAvatar->SetPreserveAspect(true);
    if (const AvatarInfo* a = DataAccess::AvatarItemAt(DataAccess::GetCurrentAvatarID())) playerAvatar->SetSprite(a->Sprite);
    search->_PlayerName = kit::Label(world, "Name", player, "", {120, 0}, {440, 100}, 56);
    search->_PlayerName->SetBold(true);
    search->_PlayerName->SetRichText(false);
    kit::Label(world, "Versus", root, "search_versus", {0, 90}, {300, 140}, 110, kit::PANEL_GOLD)->SetBold(true);
    GameObject* opponent = plate("Opponent", -150);
    search->_OpponentAvatar = kit::Node(world, "Avatar", opponent, {-230, 0}, {230, 230})->AddComponent<engine::Image>();
    search->_OpponentAvatar->SetPreserveAspect(true);
    search->_OpponentName = kit::Label(world, "Name", opponent, "", {120, 0}, {440, 100}, 56);
    search->_OpponentName->SetBold(true);
    search->_OpponentName->SetRichText(false);
    kit::Button(world, "Back", root, "button_back", {0, -700}, {460, 130},
                [] {
                    if (GameManager* gm = GameManager::Instance()) gm->FadeToChangeLayer(Kelvast_Layer::MainMenu);
                },
                "Match/ButtonBlue");
    root->SetActive(false);
    return root;
}

}  // namespace

void BuildGameScene(World& world) {
    auto home = [] {
        if (GameManager* gm = GameManager::Instance()) gm->PressHome();
    };
    MatchObjects m = BuildMatchScreen(world, {}, home);
    BuildTutorial(world, m);  // the first launches open on the tutorial match
    GameManager* gm = m.gameManager.Get();
    BuildPlacementLayer(world, m, [] {
        if (GameManager* g = GameManager::Instance()) g->PressClosePreMatch();
    });
    gm->FindingMatch = BuildSearchLayer(world);
    gm->MainMenu = BuildMenuScreen(world);
    gm->openFirstLayerOnStart = true;
}
