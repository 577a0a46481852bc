// Layout in canvas pixels from the screen's centre, on screen-space canvases over the sea-blue camera.
#include "app/scenes/StartScenes.h"

#include "ads/AdsManager.h"
#include "ads/AdsSetup.h"
#include "audio/AudioClips.h"
#include "engine/GameObject.h"
#include "engine/Resources.h"
#include "engine/World.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Camera.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "framework/SceneLoader.h"
#include "popups/PopupKit.h"
#include "shell/GameServices.h"
#include "shell/StartScreens.h"

using engine::GameObject;
using engine::World;
using namespace Kelvast;
namespace kit = Orvanta::PopupKit;

namespace {

constexpr int LOADING_SCREEN_ORDER = 29000;  // over the popups, under the fades
const engine::Color SEA = engine::Color::Hex(0x0B2545);

void AddCamera(World& world) {
    auto* cam = world.Create("Main Camera")->AddComponent<engine::Camera>();
    cam->orthographicSize = 5;
    cam->backgroundColor = SEA;
}

// A bar: a dark track and a gold fill that grows from the left.
engine::Image* ProgressBar(World& world, GameObject* parent, engine::Vec2 at, engine::Vec2 size) {
    GameObject* track = kit::Node(world, "ProgressBar", parent, at, size);
    auto* back = track->AddComponent<engine::Image>();
    back->SetColor(engine::Color::Hex(0x13315C));
    back->SetCornerRadius(size.y / 2);
    auto* fill = kit::Node(world, "Fill", track, {0, 0}, {size.x - 12, size.y - 12})->AddComponent<engine::Image>();
    fill->SetColor(kit::PANEL_GOLD);
    fill->SetCornerRadius((size.y - 12) / 2);
    fill->SetFillMethod(engine::FillMethod::Horizontal);
    fill->SetFillOrigin(0);
    fill->SetFillAmount(0);
    return fill;
}

// The title and the ship of the menu, as every start screen shows them.
GameObject* Emblem(World& world, GameObject* parent, engine::Vec2 at) {
    GameObject* g = kit::Node(world, "Emblem", parent, at, {900, 700});
    kit::Label(world, "Title", g, "game_title", {0, 200}, {1000, 200}, 170, kit::PANEL_GOLD)->SetBold(true);
    auto* ship = kit::Node(world, "Ship", g, {0, -120}, {640, 360})->AddComponent<engine::Image>();
    ship->SetSprite(engine::Resources::LoadSprite("Ships/Steel/Menu"));
    ship->SetPreserveAspect(true);
    return g;
}

// On the way through the start the consent form waits for the intro to ask for it (and does not come up
// over the splash). Opened directly, any other scene lets the form come up as soon as it has loaded.
void HoldConsentFormForTheIntro(World& world) {
    if (Orvanta::AdsManager* ads = Orvanta::AdsSetup::InstallIfConfigured(world)) ads->m_manualConsentShow = true;
}

}  // namespace

void BuildSplashScene(World& world) {
    World::BuildScope scope(world);
    GameServices::Install(world);
    HoldConsentFormForTheIntro(world);
    AddCamera(world);
    GameObject* root = engine::Canvas::CreateOverlay(world, "Splash", 0)->gameObject();
    GameObject* logo = Emblem(world, root, {0, 80});
    auto* functions = root->AddComponent<SplashAnimFunctions>();
    functions->sound = Orvanta::AudioClips::Load("Sounds/splashIntroClip");
    functions->sceneToGo = "Intro";
    auto* animation = root->AddComponent<SplashAnimation>();
    animation->functions = functions;
    animation->logo = logo;
}

void BuildIntroScene(World& world) {
    World::BuildScope scope(world);
    GameServices::Install(world);
    HoldConsentFormForTheIntro(world);
    AddCamera(world);
    GameObject* root = engine::Canvas::CreateOverlay(world, "Intro", 0)->gameObject();
    Emblem(world, root, {0, 180});
    kit::Label(world, "Preparing", root, "intro_loading", {0, -420}, {900, 90}, 54, kit::PANEL_MUTED);
    auto* intro = root->AddComponent<Intro>();
    intro->sceneToGo = "Game";
    intro->progressImage = ProgressBar(world, root, {0, -540}, {760, 56});
    intro->loadingScreenIdx = 0;
}

void BuildLoadingScreens(Orvanta::SceneLoader& loader) {
    World& world = *World::Current();
    engine::Canvas* canvas = engine::Canvas::CreateOverlay(world, "LoadingScreenCanvas", LOADING_SCREEN_ORDER);
    GameObject* root = canvas->gameObject();
    root->SetParent(loader.gameObject());
    auto* screen = root->AddComponent<Orvanta::LoadingScreen>();
    // What shows and hides: the view below the screen (the screen itself stays active to run the load).
    GameObject* view = kit::Node(world, "View", root, {0, 0}, {engine::kCanvasWidth, engine::kCanvasHeight});
    auto* group = view->AddComponent<engine::VisualGroup>();
    auto* back = view->AddComponent<engine::Image>();
    back->SetColor(SEA);
    back->SetRaycastTarget(true);  // nothing under it takes a touch while it loads
    Emblem(world, view, {0, 180});
    screen->progressText = kit::Label(world, "Progress", view, "", {0, -420}, {900, 90}, 54, kit::PANEL_INK);
    screen->progressImage = ProgressBar(world, view, {0, -540}, {760, 56});
    screen->progressTextFormatKey = "loading_progress";
    screen->startLoadingDelay = 0.3f;
    view->SetActive(false);

    engine::Ref<GameObject> viewRef(view);
    engine::Ref<engine::VisualGroup> groupRef(group);
    engine::Ref<engine::Image> fillRef(screen->progressImage);
    screen->OnOpen.Subscribe([viewRef, groupRef, fillRef] {
        GameObject* v = viewRef.Get();
        engine::VisualGroup* g = groupRef.Get();
        if (!v || !g) return;
        if (engine::Image* fill = fillRef.Get()) fill->SetFillAmount(0);
        engine::Tween::Kill(g);
        v->SetActive(true);
        g->alpha = 0;
        engine::Tween::Fade(g, 1.f, 0.25f).SetUpdate(true);
    });
    screen->OnClose.Subscribe([viewRef, groupRef] {
        engine::VisualGroup* g = groupRef.Get();
        if (!g) return;
        engine::Tween::Kill(g);
        engine::Tween::Fade(g, 0.f, 0.35f).SetUpdate(true).OnComplete([viewRef] {
            if (GameObject* v = viewRef.Get()) v->SetActive(false);
        });
    });
    loader.loadingScreens = {screen};
}
