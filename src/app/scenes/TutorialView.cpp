// The tutorial's overlays: one screen-space canvas under the match layer (so it goes with the match), in
// canvas pixels with (0, 0) at the screen's centre. The windows of the veil are taken from where the
// match screen put the board and the power-up buttons, seen through the main camera.
#include "app/scenes/TutorialView.h"

#include <algorithm>
#include <cmath>

#include "app/scenes/SceneKit.h"
#include "engine/GameObject.h"
#include "engine/Resources.h"
#include "engine/World.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Camera.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "match/GridPlayer.h"
#include "match/MatchAnimations.h"
#include "match/PowerUp.h"
#include "match/Tutorial.h"
#include "match/TutorialStepAnimation.h"

using engine::Color;
using engine::GameObject;
using engine::Image;
using engine::Vec2;
using engine::World;
using namespace Kelvast;
using namespace scenekit;

namespace {

// Above the match, under the result windows (40), the popups and the fades.
constexpr int TUTORIAL_CANVAS_ORDER = 20;
const Color VEIL = Color::Hex(0x06142B, 0.72f);

struct Box {
    Vec2 centre;
    Vec2 size;
};

// A world-space rectangle of the match screen in the overlay's pixels.
Box OnCanvas(GameObject* g, Vec2 worldSize) {
    const float orthographic = engine::Camera::main() ? engine::Camera::main()->orthographicSize : 5.f;
    const float pixelsPerUnit = engine::kCanvasHeight / (2 * orthographic);
    const engine::Vec3 p = g->transform().position();
    return {{p.x * pixelsPerUnit, p.y * pixelsPerUnit}, {worldSize.x * pixelsPerUnit, worldSize.y * pixelsPerUnit}};
}

Image* Plain(World& w, const char* name, GameObject* parent, Vec2 from, Vec2 to, int order) {
    Image* img = Picture(w, name, parent, "", {(from.x + to.x) / 2, (from.y + to.y) / 2},
                         {std::max(0.f, to.x - from.x), std::max(0.f, to.y - from.y)}, order);
    img->SetPreserveAspect(false);
    img->SetColor(VEIL);
    return img;
}

// The veil: dark everywhere but a rounded window over `target`, made of the window's frame and four
// plain pieces out to the screen's edges.
void DressVeil(World& w, GameObject* veil, Box target) {
    constexpr float HALF_W = engine::kCanvasWidth / 2, HALF_H = engine::kCanvasHeight / 2;
    // The window is the frame's middle 90 %; whole pixels, so that the pieces meet without a seam.
    const float left = std::round(target.centre.x - target.size.x / 1.8f), right = std::round(target.centre.x + target.size.x / 1.8f);
    const float bottom = std::round(target.centre.y - target.size.y / 1.8f), top = std::round(target.centre.y + target.size.y / 1.8f);
    veil->transform().SetSizeDelta({engine::kCanvasWidth, engine::kCanvasHeight});
    Image* window = Picture(w, "Window", veil, "Tutorial/VeilHole", {(left + right) / 2, (bottom + top) / 2},
                            {right - left, top - bottom}, 1);
    window->SetPreserveAspect(false);
    constexpr float O = 0;
    Plain(w, "Above", veil, {-HALF_W, top - O}, {HALF_W, HALF_H}, 1);
    Plain(w, "Below", veil, {-HALF_W, -HALF_H}, {HALF_W, bottom + O}, 1);
    Plain(w, "Left", veil, {-HALF_W, bottom + O}, {left + O, top - O}, 1);
    Plain(w, "Right", veil, {right - O, bottom + O}, {HALF_W, top - O}, 1);
}

// An arrow over the button a step teaches, bobbing.
void PointAt(World& w, GameObject* veil, Box target) {
    Image* arrow = Picture(w, "Arrow", veil, "Tutorial/Arrow", {target.centre.x, target.centre.y + target.size.y / 2 + 60},
                           {96, 112}, 2);
    engine::Tween::LocalMoveY(arrow->gameObject(), 26.f, 0.45f)
        .SetRelative()
        .SetLoops(-1, engine::LoopType::Yoyo)
        .SetEase(engine::Ease::InOutSine);
}

// Captain and bubble, the captain standing at `captainAt` with the bubble to his right.
void DressCaptain(TutorialStepAnimation& step, Vec2 captainAt) {
    GameObject* captain = step._Captain.Get();
    captain->transform().SetLocalPosition({captainAt.x, captainAt.y, 0});
    captain->transform().SetSizeDelta({330, 380});
    auto* picture = captain->AddComponent<Image>();
    picture->SetSprite(engine::Resources::LoadSprite("Tutorial/Captain"));
    picture->SetPreserveAspect(true);
    picture->SetRaycastTarget(false);

    GameObject* bubble = step._TextContainer.Get();
    // The bubble grows out of its tail, beside the captain's head.
    const Vec2 size{690, 325};
    bubble->transform().SetPivot({0.06f, 0.03f});
    bubble->transform().SetSizeDelta(size);
    bubble->transform().SetLocalPosition({captainAt.x + 150, captainAt.y - 20, 0});
    // The bubble's own picture, so that the text (its child) draws over it.
    auto* back = bubble->AddComponent<Image>();
    back->SetSprite(engine::Resources::LoadSprite("Tutorial/Bubble"));
    back->SetPreserveAspect(false);
    back->SetRaycastTarget(false);
    engine::Text* text = step._Text.Get();
    GameObject* label = text->gameObject();
    label->transform().SetPivot({0.06f, 0.03f});
    label->transform().SetLocalPosition({48, 70, 0});
    label->transform().SetSizeDelta({580, 210});
    text->SetFontSize(40);
    text->SetBold(true);
    text->SetWrap(true);
    text->SetColor(INK);
    text->SetSortingOrder(5);
    text->SetAlignment(engine::TextAlign::Left);
}

}  // namespace

TutorialObjects BuildTutorial(World& world, const MatchObjects& m) {
    World::BuildScope scope(world);
    TutorialObjects t = MatchSetup::AddTutorial(world, m);
    GameObject* root = t.overlay.Get();
    root->AddComponent<engine::Canvas>()->sortingOrder = TUTORIAL_CANVAS_ORDER;

    // What each step points at: the board the player shoots at, then the three power-up buttons.
    Box targets[Tutorial::STEPS] = {};
    const float boardSize = Grid::GRID_SIZE * CELL;
    targets[0] = OnCanvas(m.localBoard->gameObject(), {boardSize, boardSize});
    targets[0].size = {targets[0].size.x + 40, targets[0].size.y + 40};
    const AttackType taught[] = {AttackType::ATOMIC, AttackType::SHIELD, AttackType::RADAR};
    if (GameObject* panel = m.animations->_PowerUps.Get())
        for (GameObject* button : panel->children())
            if (auto* p = button->GetComponent<PowerUp>())
                for (int k = 1; k < Tutorial::STEPS; ++k)
                    if (p->_Kelvast_AttackType == taught[k - 1]) {
                        const engine::Vec3 scale = button->transform().lossyScale();
                        const Vec2 size = button->transform().sizeDelta();
                        targets[k] = OnCanvas(button, {size.x * scale.x, size.y * scale.y});
                        targets[k].size = {targets[k].size.x + 50, targets[k].size.y + 50};
                    }

    for (int k = 0; k < Tutorial::STEPS; ++k) {
        TutorialStepAnimation& step = *t.steps[size_t(k)];
        step.gameObject()->transform().SetSizeDelta({engine::kCanvasWidth, engine::kCanvasHeight});
        GameObject* veil = step._Velo->gameObject();
        DressVeil(world, veil, targets[k]);
        if (k == 0) {
            // Under the board, where nothing is shown in this step (no power-up is offered yet).
            DressCaptain(step, {-365, -775});
        } else {
            // Over the lower board, clear of the button row.
            PointAt(world, veil, targets[k]);
            DressCaptain(step, {-365, -300});
        }
    }
    return t;
}
