// The flights of the attacks: the aircraft of a normal shot and the atomic bomb.
#include <algorithm>

#include "engine/GameObject.h"
#include "engine/ui/Graphic.h"
#include "match/AttackEffects.h"
#include "match/MatchAnimations.h"
#include "data/MatchServices.h"
#include "match/Square.h"

namespace Kelvast {

using engine::Ease;
using engine::GameObject;
using engine::Ref;
using engine::Sequence;
using engine::Tween;
using engine::Vec3;

namespace {
// The aircraft drops its bomb within this distance of the target, and enters and leaves this far
// beyond the screen's edges.
constexpr float DROP_DISTANCE = 2.f;
constexpr float OFF_SCREEN = 1.f;
}  // namespace

float MatchAnimations::BasicAttackLandingTime(float targetY) const {
    const float D = basicAttackDuration > 0 ? basicAttackDuration : 0.01f;
    const float from = ScreenTop() + OFF_SCREEN, to = ScreenBottom() - OFF_SCREEN;
    const float dropAt = std::clamp((from - (targetY + DROP_DISTANCE)) / (from - to), 0.f, 1.f);
    return dropAt * D + D / 2;
}

void MatchAnimations::BasicAttackAnimation(Square* squareDestination, std::shared_ptr<const SO_PlaneData> planeData,
                                           Callback endCallBack) {
    if (!squareDestination || !isActiveAndEnabled()) {
        if (endCallBack) endCallBack();
        return;
    }
    const float top = ScreenTop(), bottom = ScreenBottom();
    const float D = basicAttackDuration > 0 ? basicAttackDuration : 0.01f;
    const engine::Vec2 aim0 = squareDestination->GetWorldPosition();
    GameObject* parent = _CanvasGameplay ? _CanvasGameplay.Get() : gameObject();

    struct Flight {
        Ref<Square> target;
        Ref<GameObject> aircraft;
        Ref<GameObject> bomb;
        GameObject* parent = nullptr;
        engine::Vec2 aim;
        bool dropped = false;
        Callback done;
    };
    auto f = std::make_shared<Flight>();
    f->target = squareDestination;
    f->aim = aim0;
    f->parent = parent;
    f->done = std::move(endCallBack);
    if (_basicAttackPrefab) {
        f->aircraft = world().Instantiate(_basicAttackPrefab, parent, {aim0.x, top + OFF_SCREEN, 0});
        if (GameObject* a = f->aircraft.Get())
            if (auto* attack = a->GetComponent<BasicAttack>()) {
                attack->Initialize(planeData);
                f->bomb = attack->_bomb;
            }
    }

    Ref<MatchAnimations> self(this);
    // The aircraft crosses the screen along the target's column; within 2 units of the target it drops
    // the bomb, which reaches the target in half the flight time: that is when the shot lands. A frame
    // long enough to carry the aircraft past that window drops it on the step that passed.
    auto step = [f, self, top, bottom, D](float k) {
        MatchAnimations* me = self.Get();
        if (!me) return;
        if (Square* s = f->target.Get()) f->aim = s->GetWorldPosition();
        const Vec3 craft{f->aim.x, engine::Lerp(top + OFF_SCREEN, bottom - OFF_SCREEN, k), 0};
        if (GameObject* a = f->aircraft.Get()) a->transform().SetPosition(craft);
        if (f->dropped || (engine::Vec2::Distance(craft.xy(), f->aim) > DROP_DISTANCE && craft.y >= f->aim.y)) return;
        f->dropped = true;
        MatchServices::PlaySound(AttackClips::Current().fireClip, 1.f);
        Vec3 from = craft;
        Vec3 scale0{1, 1, 1};
        if (GameObject* bomb = f->bomb.Get()) {
            from = bomb->transform().position();
            scale0 = bomb->transform().localScale();
            bomb->SetParent(f->parent);  // it outlives the aircraft
        }
        Ref<GameObject> bombRef = f->bomb;
        const Vec3 to{f->aim.x, f->aim.y, 0};
        Tween::Value(0.f, 1.f, D / 2, [bombRef, from, to, scale0](float b) {
            if (GameObject* o = bombRef.Get()) {
                o->transform().SetPosition(Vec3::Lerp(from, to, b));
                o->transform().SetLocalScale(Vec3::Lerp(scale0, Vec3{0.2f, 0.2f, 0.2f}, b));
            }
        })
            .SetTarget(me)
            .OnComplete([f, bombRef] {
                if (GameObject* o = bombRef.Get()) o->world().Destroy(o);
                if (f->done) f->done();
            });
    };
    Tween::Value(0.f, 1.f, D, step).SetTarget(this).OnComplete([f] {
        if (GameObject* a = f->aircraft.Get()) a->world().Destroy(a);
    });
}

void MatchAnimations::AtomicBombAttackAnimation(Square* squareDestination, Callback endCallBack) {
    if (!squareDestination || !isActiveAndEnabled()) {
        if (endCallBack) endCallBack();
        return;
    }
    const float top = ScreenTop();
    const engine::Vec2 aim = squareDestination->GetWorldPosition();
    GameObject* parent = _CanvasGameplay ? _CanvasGameplay.Get() : gameObject();
    Ref<AtomicBombAttack> attack;
    Ref<GameObject> bombObject;
    if (_atomicAttackPrefab) {
        bombObject = world().Instantiate(_atomicAttackPrefab, parent, {aim.x, top, 0});
        if (GameObject* b = bombObject.Get()) attack = b->GetComponent<AtomicBombAttack>();
    }
    StartRoutine(AtomicFlight(squareDestination, attack, bombObject, aim, top, std::move(endCallBack)));
}

engine::Routine MatchAnimations::AtomicFlight(Ref<Square> target, Ref<AtomicBombAttack> attack, Ref<GameObject> bombObject,
                                              engine::Vec2 aim, float top, Callback endCallBack) {
    const float A = atomicBombAttackDuration;
    // The bomb shows at the top of the target's column, slips a little out of the bay, then dives onto
    // the target, shrinking with the distance while its shadow grows under it.
    Sequence flight = Timeline(AtomicLandingTime(), nullptr);
    if (AtomicBombAttack* a = attack.Get()) {
        if (GameObject* bomb = a->BombImage.Get()) {
            bomb->transform().SetPosition({aim.x, top, 0});
            flight.Insert(0.f, Tween::MoveY(bomb, top - 2, A / 5).SetEase(Ease::Linear));
            flight.Insert(A / 5, Tween::MoveY(bomb, aim.y, A).SetEase(Ease::InCirc));
            flight.Insert(A / 5, Tween::Scale(bomb, 0.2f, A).From(2.f).SetEase(Ease::InExpo));
        }
        if (GameObject* shadow = a->ShadowImage.Get()) {
            shadow->transform().SetPosition({aim.x, aim.y, 0});
            flight.Insert(A / 5, Tween::Scale(shadow, 0.2f, A).From(0.f).SetEase(Ease::InExpo));
        }
    }
    co_await engine::WaitForTween(flight);

    // The blast.
    GameObject* under = target ? target->gameObject() : (_CanvasGameplay ? _CanvasGameplay.Get() : gameObject());
    if (AtomicBombAttack* a = attack.Get()) {
        a->AttomicExplotion({aim.x, aim.y, 0}, under);
    } else if (GameObject* b = bombObject.Get()) {
        b->world().Destroy(b);
    }
    if (engine::Graphic* veil = _AttomicVeil ? _AttomicVeil->GetComponent<engine::Graphic>() : nullptr) Tween::Fade(veil, 0.f, A);
    AtomicReactionAvatar();
    if (endCallBack) endCallBack();
}

}  // namespace Kelvast
