#include "app/scenes/MatchEffectsArt.h"

#include <string>

#include "app/scenes/SceneKit.h"
#include "engine/GameObject.h"
#include "engine/Resources.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Camera.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "match/AttackEffects.h"
#include "match/Confetti.h"
#include "match/GridPlayer.h"
#include "match/LocalPlayer.h"
#include "match/MatchAnimations.h"
#include "match/ShipCounts.h"
#include "match/ShipInGame.h"
#include "match/Square.h"

using engine::Color;
using engine::Ease;
using engine::GameObject;
using engine::Image;
using engine::Template;
using engine::Tween;
using engine::World;
using namespace Kelvast;
using namespace scenekit;

namespace MatchEffectsArt {

namespace {

// Sorting orders: square effects 5 and 6, flights 7 to 9 (see the match screen's drawing order).
constexpr int EFFECT = 5, EFFECT_TOP = 6, FLIGHT_SHADOW = 7, FLIGHT = 8, FLIGHT_TOP = 9;

// A picture that grows from `from` to `to` times its size over `grow` seconds and fades out over
// `fade` seconds at the end of it; nothing else.
Image* Pop(World& w, const char* name, GameObject* parent, const std::string& sprite, float size, int order, float from,
           float to, float grow, float fade, Ease ease = Ease::OutQuad) {
    Image* img = Picture(w, name, parent, sprite, {0, 0}, {size, size}, order);
    Tween::Scale(img->gameObject(), to, grow).From(from).SetEase(ease);
    if (fade > 0) Tween::Fade(img, 0.f, fade).SetDelay(grow - fade > 0 ? grow - fade : 0).SetEase(Ease::InQuad);
    return img;
}

// A hit: a white-hot flash that is gone in half a second over flames that stay until the ship sinks.
Template HitEffect() {
    return [](GameObject* parent) {
        World& w = World::Get();
        Image* flame = Picture(w, "Hit", parent, "Match/Hit", {0, 0}, {CELL * 0.9f, CELL * 0.9f}, EFFECT);
        Tween::Scale(flame->gameObject(), 1.f, 0.3f).From(0.3f).SetEase(Ease::OutBack, 1.6f);
        Image* flash = Pop(w, "Flash", flame->gameObject(), "Match/Flash", CELL * 1.3f, EFFECT_TOP, 0.3f, 1.5f, 0.4f, 0.3f);
        flash->gameObject()->AddComponent<DeleteObjectDelay>()->delay = 0.45f;
        return flame->gameObject();
    };
}

// A miss: a splash and dashed rings spreading over the water, gone in under a second (the square's
// cross then marks the miss).
Template MissEffect() {
    return [](GameObject* parent) {
        World& w = World::Get();
        GameObject* g = Node(w, "Miss", parent, {0, 0}, {CELL, CELL});
        Pop(w, "Splash", g, "Match/Splash", CELL * 0.9f, EFFECT, 0.4f, 1.1f, 0.5f, 0.3f);
        Pop(w, "Ripple", g, "Match/Ripple", CELL * 1.1f, EFFECT, 0.5f, 1.6f, 0.75f, 0.5f);
        g->AddComponent<DeleteObjectDelay>()->delay = 0.8f;
        return g;
    };
}

// A sunk ship's cell: a burst with smoke and splinters that clears in two seconds, leaving the wreck.
Template SinkEffect() {
    return [](GameObject* parent) {
        World& w = World::Get();
        Image* burst = Pop(w, "SinkBurst", parent, "Match/SinkBurst", CELL * 1.5f, EFFECT_TOP, 0.2f, 1.2f, 1.9f, 1.2f, Ease::OutExpo);
        Tween::Rotate(burst->gameObject(), 40.f, 1.9f).SetRelative();
        burst->gameObject()->AddComponent<ExplosionSinHumo>();
        return burst->gameObject();
    };
}

// The normal shot's aircraft, drawn with the attacker's ship skin when it is initialised.
Template AircraftTemplate() {
    return [](GameObject* parent) {
        World& w = World::Get();
        GameObject* g = Node(w, "Aircraft", parent, {0, 0}, {1.1f, 1.1f});
        auto* attack = g->AddComponent<BasicAttack>();
        Image* shadow = Picture(w, "PlaneShadow", g, "", {0.4f, -0.4f}, {0.85f, 0.85f}, FLIGHT_SHADOW);
        shadow->SetColor({0, 0, 0, 0.35f});
        attack->_planeShadowImage = shadow;
        attack->_planeImage = Picture(w, "Plane", g, "", {0, 0}, {1.1f, 1.1f}, FLIGHT);
        attack->_bomb = Picture(w, "Bomb", g, "Match/Bomb", {0, -0.2f}, {0.2f, 0.34f}, FLIGHT_TOP)->gameObject();
        return g;
    };
}

// The atomic blast: a star of fire, a shock ring running out past the 3 x 3 block and a short shake
// of the camera.
Template AtomicBlast() {
    return [](GameObject* parent) {
        World& w = World::Get();
        GameObject* g = Node(w, "AtomicBlast", parent, {0, 0}, {1, 1});
        Pop(w, "Fire", g, "Match/Blast", CELL * 3.4f, FLIGHT_TOP, 0.2f, 1.f, 0.9f, 0.4f, Ease::OutBack);
        Pop(w, "Shock", g, "Match/Shockwave", CELL * 3.f, FLIGHT_TOP, 0.3f, 1.9f, 0.7f, 0.45f);
        if (engine::Camera* cam = engine::Camera::main()) {
            auto* shake = g->AddComponent<CameraShake>();
            shake->camTransform = cam->gameObject();
            shake->shakeDuration = 0.35f;
            shake->shakeAmount = 0.07f;
        }
        g->AddComponent<DeleteObjectDelay>()->delay = 1.f;
        return g;
    };
}

Template AtomicTemplate() {
    return [](GameObject* parent) {
        World& w = World::Get();
        GameObject* g = Node(w, "AtomicBomb", parent, {0, 0}, {1, 1});
        auto* bomb = g->AddComponent<AtomicBombAttack>();
        bomb->BombImage = Picture(w, "Bomb", g, "Match/AtomicBomb", {0, 0}, {0.5f, 0.8f}, FLIGHT_TOP)->gameObject();
        Image* shadow = Picture(w, "Shadow", g, "Match/Shadow", {0, 0}, {1.2f, 0.8f}, FLIGHT_SHADOW);
        shadow->SetColor({0, 0, 0, 0.35f});
        bomb->ShadowImage = shadow->gameObject();
        bomb->AtomicExplotionPrefab = AtomicBlast();
        return g;
    };
}

// Wraps a template: `dress` runs on every copy after it is made.
Template Then(Template base, std::function<void(GameObject*)> dress) {
    return [base = std::move(base), dress = std::move(dress)](GameObject* parent) {
        GameObject* g = base(parent);
        if (g) dress(g);
        return g;
    };
}

// Gives `child` a new parent without moving it on the screen.
void Regroup(GameObject* child, GameObject* group) {
    if (child) child->SetParent(group, true);
}

}  // namespace

void Dress(World& world, const MatchObjects& m) {
    World::BuildScope scope(world);
    MatchAnimations* anim = m.animations.Get();
    LocalPlayer* local = m.localPlayer.Get();
    if (!anim || !local) return;

    // Header: the avatar in a porthole, and the timer bar and the name as groups that slide out and back
    // in when the turn changes, each with a look per side.
    GameObject* avatar = anim->_PlayerAvatar.Get();
    GameObject* header = avatar ? avatar->parent() : nullptr;
    if (header) {
        const engine::Vec3 at = avatar->transform().localPosition();
        GameObject* frame = Node(world, "AvatarFrame", header, {at.x, at.y}, avatar->transform().sizeDelta());
        Regroup(avatar, frame);
        // The porthole draws over the timer bar and name plate, which slide out beneath it.
        if (auto* picture = avatar->GetComponent<Image>()) picture->SetSortingOrder(13);
        Picture(world, "Rim", frame, "Match/AvatarFrame", {0, 0}, avatar->transform().sizeDelta() * 1.08f, 14);

        Image* fill = local->_TimerBar.Get();
        GameObject* backObject = nullptr;
        for (GameObject* c : header->children())
            if (c->name() == "TimerBack") backObject = c;
        if (fill) {
            const engine::Vec3 p = fill->transform().localPosition();
            GameObject* bar = Node(world, "TimerBar", header, {p.x, p.y}, fill->transform().sizeDelta());
            Regroup(backObject, bar);
            Regroup(fill->gameObject(), bar);
            anim->_PlayerTimerBar = bar;
            anim->_PlayerTimerBarImage = fill;
            anim->_LocalPlayerTimerBarSprite = engine::Resources::LoadSprite("Match/TimerFill");
            anim->_AIPlayerTimerBarSprite = engine::Resources::LoadSprite("Match/TimerFillEnemy");
        }
        if (backObject) {
            anim->_PlayerTimerBackgroundImage = backObject->GetComponent<Image>();
            anim->_LocalPlayerTimerBackgroundSprite = engine::Resources::LoadSprite("Match/TimerBack");
            anim->_AIPlayerTimerBackgroundSprite = engine::Resources::LoadSprite("Match/TimerBackEnemy");
        }
        if (engine::Text* name = local->_nameText.Get()) {
            const engine::Vec3 p = name->transform().localPosition();
            const engine::Vec2 size = name->transform().sizeDelta();
            GameObject* plate = Node(world, "NamePlate", header, {p.x, p.y}, size);
            Image* plateImage = Picture(world, "Plate", plate, "Match/NamePlateLocal", {0, 0}, {size.x, size.y * 1.1f}, 11);
            plateImage->SetPreserveAspect(false);
            Regroup(name->gameObject(), plate);
            // The text sits over the plate, a little in from its rounded or pointed ends, on one line
            // (a long name runs over the plate's end rather than onto a second line).
            name->transform().SetLocalPosition({0.1f, 0, 0});
            name->transform().SetSizeDelta({size.x - 0.2f, size.y});
            name->SetWrap(false);
            name->SetSortingOrder(12);
            anim->_PlayerName = plate;
            anim->_PlayerNameImage = plateImage;
            anim->_PlayerNameText = name;
            anim->_LocalPlayerNameSprite = plateImage->sprite();
            anim->_AIPlayerNameSprite = engine::Resources::LoadSprite("Match/NamePlateEnemy");
            anim->_LocalPlayerNameTextColor = INK;
            anim->_AIPlayerNameTextColor = Color::Hex(0xFFD6CC);
        }
    }
    // The row of remaining-ships icons is the panel that trembles with the header.
    if (ShipCounts* counts = m.shipCounts.Get()) anim->_ControlPanelTransform = counts->_CounterParent;

    // Attacks.
    anim->_basicAttackPrefab = AircraftTemplate();
    anim->_atomicAttackPrefab = AtomicTemplate();

    // Squares of both boards: how a hit, a miss and a sinking look.
    for (GridPlayer* board : {m.localBoard.Get(), m.aiBoard.Get()}) {
        if (!board) continue;
        board->_SquarePrefab = Then(board->_SquarePrefab, [](GameObject* g) {
            if (auto* square = g->GetComponent<Square>()) {
                square->_Explotion_prefab = HitEffect();
                square->_SinkExplotion_prefab = SinkEffect();
                square->_FailParticles = MissEffect();
            }
        });
    }
    // The radar's echo over the computer's hidden ships: a dashed capsule of scan lines.
    if (GridPlayer* board = m.localBoard.Get()) {
        auto echo = [](GameObject* g) {
            auto* ship = g->GetComponent<ShipInGame>();
            Image* trace = ship && ship->_RadarTrace ? ship->_RadarTrace->GetComponent<Image>() : nullptr;
            if (!trace) return;
            trace->SetSprite(engine::Resources::LoadSprite("Match/RadarTrace"));
            trace->SetPreserveAspect(false);
            trace->SetColor(Color::White());
        };
        for (Template* t : {&board->ShipInGameSize1_prefab, &board->ShipInGameSize2_prefab, &board->ShipInGameSize3_prefab,
                            &board->ShipInGameSize4_prefab})
            if (*t) *t = Then(*t, echo);
    }
}

Template Confetti(int count) {
    return [count](GameObject* parent) {
        World& w = World::Get();
        GameObject* g = Node(w, "Confetti", parent, {0, 0}, {0, 0});
        auto* burst = g->AddComponent<ConfettiBurst>();
        burst->count = count;
        for (const char* piece : {"Match/Confetti0", "Match/Confetti1", "Match/Confetti2", "Match/Confetti3"})
            burst->pieces.push_back(engine::Resources::LoadSprite(piece));
        burst->colours = {GOLD, CORAL, Color::Hex(0x4CE0D2), INK, Color::Hex(0x8DA9C4), Color::Hex(0xF49D37)};
        return g;
    };
}

}  // namespace MatchEffectsArt
