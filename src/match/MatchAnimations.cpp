#include "match/MatchAnimations.h"

#include <cmath>

#include "engine/GameObject.h"
#include "engine/ui/Camera.h"
#include "engine/ui/Graphic.h"
#include "match/AttackEffects.h"
#include "match/LocalPlayer.h"
#include "match/MatchController.h"
#include "match/ShipCounts.h"
#include "match/Square.h"

namespace Kelvast {

using engine::Ease;
using engine::GameObject;
using engine::Ref;
using engine::Sequence;
using engine::Tween;
using engine::Vec3;

namespace {

void SetX(GameObject* o, float x) {
    if (!o) return;
    Vec3 p = o->transform().position();
    o->transform().SetPosition({x, p.y, p.z});
}
void SetY(GameObject* o, float y) {
    if (!o) return;
    Vec3 p = o->transform().position();
    o->transform().SetPosition({p.x, y, p.z});
}
engine::Graphic* GraphicOf(GameObject* o) { return o ? o->GetComponent<engine::Graphic>() : nullptr; }

// x to `to` over d (from `from` first when given), inserted at `at`.
void MoveX(Sequence& seq, GameObject* o, float to, float at, float d, Ease ease, std::optional<float> from = {}) {
    if (!o) return;
    Tween t = Tween::MoveX(o, to, d).SetEase(ease);
    if (from) t.From(*from);
    seq.Insert(at, t);
}
void MoveY(Sequence& seq, GameObject* o, float to, float at, float d, Ease ease, std::optional<float> from = {}) {
    if (!o) return;
    Tween t = Tween::MoveY(o, to, d).SetEase(ease);
    if (from) t.From(*from);
    seq.Insert(at, t);
}
// By `by` in x over `half`, then back over another `half`.
void ThereAndBackX(Sequence& seq, GameObject* o, float by, float at, float half) {
    if (!o) return;
    seq.Insert(at, Tween::MoveX(o, by, half).SetRelative().SetEase(Ease::InQuint));
    seq.Insert(at + half, Tween::MoveX(o, -by, half).SetRelative().SetEase(Ease::OutQuint));
}

}  // namespace

float MatchAnimations::ScreenTop() {
    engine::Camera* cam = engine::Camera::main();
    return cam ? cam->TopWorldY() : 5.f;
}

float MatchAnimations::ScreenBottom() {
    engine::Camera* cam = engine::Camera::main();
    return cam ? cam->BottomWorldY() : -5.f;
}

void MatchAnimations::OnEnable() {
    StartingPosition();
    subscriptions_.Add(LocalPlayer::OnBombSelected, [this] { BombSelected(); });
}

void MatchAnimations::OnDisable() {
    subscriptions_.Clear();
    Tween::Kill(this);
    atomicReaction = false;
}

void MatchAnimations::Start() { _PowerUpStartPosition = _PowerUps ? _PowerUps->transform().position().y : 0.f; }

void MatchAnimations::StartingPosition() {
    const float F = static_cast<float>(fadeOutPosition);
    SetX(_AIPlayerGrid.Get(), F);
    SetX(_AIPlayerShipAvatar.Get(), F);
    SetX(_localPlayerGrid.Get(), 0.f);
    SetX(_localPlayerShipAvatar.Get(), 0.f);
    OnHeaderSwitch.Invoke(true);
    if (_PowerUpStartPosition != 0.f) SetY(_PowerUps.Get(), _PowerUpStartPosition);
    if (engine::Graphic* veil = GraphicOf(_AttomicVeil.Get())) veil->SetAlpha(0.f);
}

Sequence MatchAnimations::Timeline(float length, Callback done) {
    Sequence seq = Sequence::Create(this);
    seq.AppendInterval(length);
    if (done) seq.OnComplete(std::move(done));
    return seq;
}

void MatchAnimations::SwitchPlayerAnimation(Player* playerFrom, Callback callBackAction) {
    if (dynamic_cast<LocalPlayer*>(playerFrom)) {
        SwitchToAIPlayerAnimation(std::move(callBackAction));
    } else {
        SwitchToLocalPlayerAnimation(std::move(callBackAction));
    }
}

void MatchAnimations::SwitchToAIPlayerAnimation(Callback endCallBack) {
    const float D = switchTurnDuration, F = static_cast<float>(fadeOutPosition);
    // The longest parts: the ship pictures (D/10 + D) and the name plate (0.1 + D).
    Sequence seq = Timeline(std::max(1.1f * D, D + 0.1f), std::move(endCallBack));
    MoveX(seq, _localPlayerGrid.Get(), -F, 0.f, D, Ease::InOutBack);
    AvatarInfoSwitch(false, D, &seq);
    MoveX(seq, _localPlayerShipAvatar.Get(), -F, D / 10, D, Ease::InOutBack);
    MoveX(seq, _AIPlayerGrid.Get(), 0.f, 0.f, D, Ease::InOutBack, F);
    MoveX(seq, _AIPlayerShipAvatar.Get(), 0.f, D / 10, D, Ease::InOutBack, F);
    MoveY(seq, _PowerUps.Get(), powerUpsFadeOutPosition, 0.f, D / 2, Ease::InQuint, _PowerUpStartPosition);
    if (ShipCounts* counts = _ShipCounts.Get()) counts->FadeOut(D / 3);
}

void MatchAnimations::SwitchToLocalPlayerAnimation(Callback endCallBack) {
    const float D = switchTurnDuration, F = static_cast<float>(fadeOutPosition);
    Sequence seq = Timeline(std::max(1.1f * D, D + 0.1f), std::move(endCallBack));
    MoveX(seq, _AIPlayerGrid.Get(), F, 0.f, D, Ease::InOutBack);
    AvatarInfoSwitch(true, D, &seq);
    MoveX(seq, _AIPlayerShipAvatar.Get(), F, D / 10, D, Ease::InOutBack);
    MoveX(seq, _localPlayerGrid.Get(), 0.f, 0.f, D, Ease::InOutBack, -F);
    MoveX(seq, _localPlayerShipAvatar.Get(), 0.f, D / 10, D, Ease::InOutBack, -F);
    MoveY(seq, _PowerUps.Get(), _PowerUpStartPosition, 0.f, D / 2, Ease::OutQuint, powerUpsFadeOutPosition);
    Ref<ShipCounts> counts = _ShipCounts;
    seq.InsertCallback(D / 2, [counts, D] {
        if (ShipCounts* c = counts.Get()) c->FadeIn(D / 3);
    });
}

void MatchAnimations::ToShieldViewAnimation(Callback endCallBack) {
    const float S = shieldAnimationDuration, F = static_cast<float>(fadeOutPosition);
    Sequence seq = Timeline(S, std::move(endCallBack));
    MoveX(seq, _localPlayerGrid.Get(), -F, 0.f, S, engine::kDefaultEase);
    MoveX(seq, _AIPlayerGrid.Get(), 0.f, 0.f, S, engine::kDefaultEase, F);
}

void MatchAnimations::FromShieldToAIPlayer(Callback endCallBack) {
    const float D = switchTurnDuration, F = static_cast<float>(fadeOutPosition);
    Sequence seq = Timeline(D + 0.1f, std::move(endCallBack));
    MoveX(seq, _localPlayerShipAvatar.Get(), -F, 0.f, D, Ease::InOutBack);
    MoveX(seq, _AIPlayerShipAvatar.Get(), 0.f, 0.f, D, Ease::InOutBack, F);
    AvatarInfoSwitch(false, D, &seq);
    MoveY(seq, _PowerUps.Get(), powerUpsFadeOutPosition, 0.f, D / 2, Ease::InQuint, _PowerUpStartPosition);
    if (ShipCounts* counts = _ShipCounts.Get()) counts->FadeOut(D / 2);
}

void MatchAnimations::AvatarInfoSwitch(bool isLocalPlayer, float d, Sequence* into) {
    Sequence own;
    if (!into) {
        own = Timeline(d + 0.1f, nullptr);
        into = &own;
    }
    Sequence& seq = *into;
    // Half a turn about the vertical axis: the picture narrows to edge-on and widens again, showing the
    // new side from the middle on.
    if (GameObject* avatar = _PlayerAvatar.Get()) {
        Ref<GameObject> target(avatar);
        seq.Insert(0.f, Tween::Value(0.f, 1.f, d, [target](float t) {
                            if (GameObject* a = target.Get()) {
                                Vec3 s = a->transform().localScale();
                                a->transform().SetLocalScale({std::fabs(std::cos(t * engine::PI)), s.y, s.z});
                            }
                        })
                            .SetTarget(avatar)
                            .SetEase(Ease::InOutBack));
    }
    Ref<MatchAnimations> self(this);
    seq.InsertCallback(d / 2, [self, isLocalPlayer] {
        if (MatchAnimations* m = self.Get()) m->OnHeaderSwitch.Invoke(isLocalPlayer);
    });
    ThereAndBackX(seq, _PlayerTimerBar.Get(), -3.f, 0.f, d / 2);
    ThereAndBackX(seq, _PlayerName.Get(), -3.f, 0.1f, d / 2);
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
        f->aircraft = world().Instantiate(_basicAttackPrefab, parent, {aim0.x, top + 1, 0});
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
        const Vec3 craft{f->aim.x, engine::Lerp(top + 1, bottom - 1, k), 0};
        if (GameObject* a = f->aircraft.Get()) a->transform().SetPosition(craft);
        if (f->dropped || (engine::Vec2::Distance(craft.xy(), f->aim) > 2.f && craft.y >= f->aim.y)) return;
        f->dropped = true;
        Vec3 from = craft;
        GameObject* bomb = f->bomb.Get();
        if (bomb) {
            from = bomb->transform().position();
            bomb->SetParent(f->parent);  // it outlives the aircraft
        }
        Ref<GameObject> bombRef = f->bomb;
        Vec3 to{f->aim.x, f->aim.y, 0};
        Tween::Value(0.f, 1.f, D / 2, [bombRef, from, to](float b) {
            if (GameObject* o = bombRef.Get()) {
                o->transform().SetPosition(Vec3::Lerp(from, to, b));
                o->transform().SetLocalScale(engine::Lerp(1.f, 0.2f, b));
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
    const float A = atomicBombAttackDuration;
    const engine::Vec2 aim = squareDestination->GetWorldPosition();
    GameObject* parent = _CanvasGameplay ? _CanvasGameplay.Get() : gameObject();
    Ref<AtomicBombAttack> attack;
    Ref<GameObject> bombObject;
    if (_atomicAttackPrefab) {
        bombObject = world().Instantiate(_atomicAttackPrefab, parent, {aim.x, top, 0});
        if (GameObject* b = bombObject.Get()) attack = b->GetComponent<AtomicBombAttack>();
    }
    Ref<Square> target(squareDestination);
    Ref<MatchAnimations> self(this);
    Sequence seq = Timeline(A / 5 + A, [self, attack, bombObject, target, parent, aim, A, done = std::move(endCallBack)] {
        MatchAnimations* me = self.Get();
        if (AtomicBombAttack* a = attack.Get()) {
            a->AttomicExplotion({aim.x, aim.y, 0}, target ? target->gameObject() : parent);
        } else if (GameObject* b = bombObject.Get()) {
            b->world().Destroy(b);
        }
        if (me) {
            if (engine::Graphic* veil = GraphicOf(me->_AttomicVeil.Get())) Tween::Fade(veil, 0.f, A);
            me->AtomicReactionAvatar();
        }
        if (done) done();
    });
    if (AtomicBombAttack* a = attack.Get()) {
        GameObject* bomb = a->BombImage.Get();
        GameObject* shadow = a->ShadowImage.Get();
        if (bomb) {
            bomb->transform().SetPosition({aim.x, top, 0});
            seq.Insert(0.f, Tween::MoveY(bomb, top - 2, A / 5).SetEase(Ease::Linear));
            seq.Insert(A / 5, Tween::MoveY(bomb, aim.y, A).SetEase(Ease::InCirc));
            seq.Insert(A / 5, Tween::Scale(bomb, 0.2f, A).From(2.f).SetEase(Ease::InExpo));
        }
        if (shadow) {
            shadow->transform().SetPosition({aim.x, aim.y, 0});
            seq.Insert(A / 5, Tween::Scale(shadow, 0.2f, A).From(0.f).SetEase(Ease::InExpo));
        }
    }
}

void MatchAnimations::BombSelected() {
    if (engine::Graphic* veil = GraphicOf(_AttomicVeil.Get())) Tween::Fade(veil, 0.4f, 0.4f).From(0.f);
}

void MatchAnimations::AtomicReactionAvatar() {
    if (atomicReaction) return;
    atomicReaction = true;
    if (!isActiveAndEnabled()) {
        atomicReaction = false;
        return;
    }
    Ref<MatchAnimations> self(this);
    Timeline(1.3f, [self] {
        if (MatchAnimations* m = self.Get()) m->EndAtomicReacting();
    });
    // The ship picture of whoever plays rises and settles; the rest of the header's shake is drawn with
    // the match presentation.
    MatchController* controller = MatchController::Instance();
    const bool localTurn = !controller || dynamic_cast<LocalPlayer*>(controller->currentTurnPlayer.Get());
    if (GameObject* ship = (localTurn ? _localPlayerShipAvatar : _AIPlayerShipAvatar).Get()) {
        Sequence bob = Sequence::Create(ship);
        bob.Append(Tween::MoveY(ship, 0.4f, 1.f).SetRelative().SetEase(Ease::OutQuint));
        bob.Append(Tween::MoveY(ship, -0.4f, 1.f).SetRelative().SetEase(Ease::OutElastic));
    }
}

}  // namespace Kelvast
