#include "match/MatchAnimations.h"

#include <cmath>

#include "engine/GameObject.h"
#include "engine/Time.h"
#include "engine/ui/Camera.h"
#include "engine/ui/Graphic.h"
#include "match/AttackEffects.h"
#include "match/LocalPlayer.h"
#include "match/ShipCounts.h"
#include "match/Square.h"

namespace Kelvast {

using engine::GameObject;
using engine::Ref;
using engine::Vec3;
using MatchTween::Ease;
using MatchTween::Track;

namespace {

float X(const Ref<GameObject>& g) { return g ? g->transform().position().x : 0.f; }
float Y(const Ref<GameObject>& g) { return g ? g->transform().position().y : 0.f; }

void SetX(const Ref<GameObject>& g, float x) {
    if (GameObject* o = g.Get()) {
        Vec3 p = o->transform().position();
        o->transform().SetPosition({x, p.y, p.z});
    }
}
void SetY(const Ref<GameObject>& g, float y) {
    if (GameObject* o = g.Get()) {
        Vec3 p = o->transform().position();
        o->transform().SetPosition({p.x, y, p.z});
    }
}

// x from its current value (or `from` when given) to `to`.
Track MoveX(const Ref<GameObject>& g, float to, float delay, float duration, Ease ease, std::optional<float> from = {}) {
    if (from) SetX(g, *from);
    const float start = from ? *from : X(g);
    return Track(delay, duration, ease, [g, start, to](float t) { SetX(g, engine::Lerp(start, to, t)); });
}
Track MoveY(const Ref<GameObject>& g, float to, float delay, float duration, Ease ease, std::optional<float> from = {}) {
    if (from) SetY(g, *from);
    const float start = from ? *from : Y(g);
    return Track(delay, duration, ease, [g, start, to](float t) { SetY(g, engine::Lerp(start, to, t)); });
}
// A relative move in x there and back: by `by` over the first half, back over the second.
void ThereAndBackX(std::vector<Track>& tracks, const Ref<GameObject>& g, float by, float delay, float half) {
    const float start = X(g);
    tracks.emplace_back(delay, half, Ease::InQuint, [g, start, by](float t) { SetX(g, start + by * t); });
    tracks.emplace_back(delay + half, half, Ease::OutQuint, [g, start, by](float t) { SetX(g, start + by * (1 - t)); });
}

void SetAlpha(const Ref<GameObject>& g, float a) {
    if (GameObject* o = g.Get())
        if (auto* graphic = o->GetComponent<engine::Graphic>()) graphic->SetAlpha(a);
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

void MatchAnimations::OnDisable() { subscriptions_.Clear(); }

void MatchAnimations::Start() { _PowerUpStartPosition = Y(_PowerUps); }

void MatchAnimations::StartingPosition() {
    const float F = static_cast<float>(fadeOutPosition);
    SetX(_AIPlayerGrid, F);
    SetX(_AIPlayerShipAvatar, F);
    SetX(_localPlayerGrid, 0.f);
    SetX(_localPlayerShipAvatar, 0.f);
    OnHeaderSwitch.Invoke(true);
    if (_PowerUpStartPosition != 0.f) SetY(_PowerUps, _PowerUpStartPosition);
    SetAlpha(_AttomicVeil, 0.f);
}

void MatchAnimations::Play(std::vector<Track> tracks, Callback done) {
    if (!isActiveAndEnabled()) {
        // Nothing can run: the sequence completes at once so the match does not stall.
        for (const Track& t : tracks)
            if (t.apply) t.apply(1.f);
        if (done) done();
        return;
    }
    StartRoutine(MatchTween::Play(std::move(tracks), std::move(done)));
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
    std::vector<Track> tracks;
    tracks.push_back(MoveX(_localPlayerGrid, -F, 0.f, D, Ease::InOutBack));
    for (Track& t : AvatarInfoSwitch(false, D)) tracks.push_back(std::move(t));
    tracks.push_back(MoveX(_localPlayerShipAvatar, -F, D / 10, D, Ease::InOutBack));
    tracks.push_back(MoveX(_AIPlayerGrid, 0.f, 0.f, D, Ease::InOutBack, F));
    tracks.push_back(MoveX(_AIPlayerShipAvatar, 0.f, D / 10, D, Ease::InOutBack, F));
    tracks.push_back(MoveY(_PowerUps, powerUpsFadeOutPosition, 0.f, D / 2, Ease::InQuint, _PowerUpStartPosition));
    if (ShipCounts* counts = _ShipCounts.Get()) counts->FadeOut(D / 3);
    tracks.emplace_back(0.f, D / 3, Ease::Linear, nullptr);
    Play(std::move(tracks), std::move(endCallBack));
}

void MatchAnimations::SwitchToLocalPlayerAnimation(Callback endCallBack) {
    const float D = switchTurnDuration, F = static_cast<float>(fadeOutPosition);
    std::vector<Track> tracks;
    tracks.push_back(MoveX(_AIPlayerGrid, F, 0.f, D, Ease::InOutBack));
    for (Track& t : AvatarInfoSwitch(true, D)) tracks.push_back(std::move(t));
    tracks.push_back(MoveX(_AIPlayerShipAvatar, F, D / 10, D, Ease::InOutBack));
    tracks.push_back(MoveX(_localPlayerGrid, 0.f, 0.f, D, Ease::InOutBack, -F));
    tracks.push_back(MoveX(_localPlayerShipAvatar, 0.f, D / 10, D, Ease::InOutBack, -F));
    tracks.push_back(MoveY(_PowerUps, _PowerUpStartPosition, 0.f, D / 2, Ease::OutQuint, powerUpsFadeOutPosition));
    Ref<ShipCounts> counts = _ShipCounts;
    bool faded = false;
    tracks.emplace_back(D / 2, D / 3, Ease::Linear, [counts, D, faded](float) mutable {
        if (faded) return;
        faded = true;
        if (ShipCounts* c = counts.Get()) c->FadeIn(D / 3);
    });
    Play(std::move(tracks), std::move(endCallBack));
}

void MatchAnimations::ToShieldViewAnimation(Callback endCallBack) {
    const float S = shieldAnimationDuration, F = static_cast<float>(fadeOutPosition);
    std::vector<Track> tracks;
    tracks.push_back(MoveX(_localPlayerGrid, -F, 0.f, S, Ease::OutQuint));
    tracks.push_back(MoveX(_AIPlayerGrid, 0.f, 0.f, S, Ease::OutQuint, F));
    Play(std::move(tracks), std::move(endCallBack));
}

void MatchAnimations::FromShieldToAIPlayer(Callback endCallBack) {
    const float D = switchTurnDuration, F = static_cast<float>(fadeOutPosition);
    std::vector<Track> tracks;
    tracks.push_back(MoveX(_localPlayerShipAvatar, -F, 0.f, D, Ease::InOutBack));
    tracks.push_back(MoveX(_AIPlayerShipAvatar, 0.f, 0.f, D, Ease::InOutBack, F));
    for (Track& t : AvatarInfoSwitch(false, D)) tracks.push_back(std::move(t));
    tracks.push_back(MoveY(_PowerUps, powerUpsFadeOutPosition, 0.f, D / 2, Ease::InQuint, _PowerUpStartPosition));
    if (ShipCounts* counts = _ShipCounts.Get()) counts->FadeOut(D / 2);
    tracks.emplace_back(0.f, D / 2, Ease::Linear, nullptr);
    Play(std::move(tracks), std::move(endCallBack));
}

std::vector<Track> MatchAnimations::AvatarInfoSwitch(bool isLocalPlayer, float d) {
    std::vector<Track> tracks;
    // The avatar turns half a revolution about the vertical axis; edge-on at d/2 it shows the new side.
    Ref<GameObject> avatar = _PlayerAvatar;
    Ref<MatchAnimations> self(this);
    bool switched = false;
    tracks.emplace_back(0.f, d, Ease::InOutBack, [avatar, self, isLocalPlayer, switched](float t) mutable {
        if (GameObject* a = avatar.Get()) {
            Vec3 s = a->transform().localScale();
            a->transform().SetLocalScale({std::fabs(std::cos(t * engine::PI)), s.y, s.z});
        }
        if (!switched && t >= 0.5f) {
            switched = true;
            if (MatchAnimations* m = self.Get()) m->OnHeaderSwitch.Invoke(isLocalPlayer);
        }
    });
    ThereAndBackX(tracks, _PlayerTimerBar, -3.f, 0.f, d / 2);
    ThereAndBackX(tracks, _PlayerName, -3.f, 0.1f, d / 2);
    return tracks;
}

void MatchAnimations::BasicAttackAnimation(Square* squareDestination, std::shared_ptr<const SO_PlaneData> planeData,
                                           Callback endCallBack) {
    if (!squareDestination || !isActiveAndEnabled()) {
        if (endCallBack) endCallBack();
        return;
    }
    StartRoutine(Flight(squareDestination, std::move(planeData), std::move(endCallBack)));
}

engine::Routine MatchAnimations::Flight(Ref<Square> target, std::shared_ptr<const SO_PlaneData> planeData,
                                        Callback done) {
    const float top = ScreenTop(), bottom = ScreenBottom();
    const float D = basicAttackDuration > 0 ? basicAttackDuration : 0.01f;
    engine::Vec2 aim = target ? target->GetWorldPosition() : engine::Vec2{};
    GameObject* parent = _CanvasGameplay ? _CanvasGameplay.Get() : gameObject();

    Ref<GameObject> aircraft;
    Ref<GameObject> bomb;
    if (_basicAttackPrefab) {
        aircraft = world().Instantiate(_basicAttackPrefab, parent, {aim.x, top + 1, 0});
        if (GameObject* a = aircraft.Get()) {
            if (auto* attack = a->GetComponent<BasicAttack>()) {
                attack->Initialize(planeData);
                bomb = attack->_bomb;
            }
        }
    }

    const double start = engine::Time::time();
    bool dropped = false, landed = false;
    double dropTime = 0;
    Vec3 bombFrom;
    while (!landed || aircraft) {
        co_await engine::NextFrame();
        const double elapsed = engine::Time::time() - start;
        if (target) aim = target->GetWorldPosition();
        const float k = engine::Clamp01(static_cast<float>(elapsed / D));
        const Vec3 craft{aim.x, engine::Lerp(top + 1, bottom - 1, k), 0};
        if (GameObject* a = aircraft.Get()) a->transform().SetPosition(craft);
        // The bomb drops within 2 units of the target; a frame long enough to carry the aircraft past
        // that window drops it on the step that passed.
        if (!dropped && (engine::Vec2::Distance(craft.xy(), aim) <= 2.f || craft.y < aim.y)) {
            dropped = true;
            dropTime = elapsed;
            if (GameObject* b = bomb.Get()) {
                bombFrom = b->transform().position();
                b->SetParent(parent);  // it outlives the aircraft
            } else {
                bombFrom = craft;
            }
        }
        if (dropped && !landed) {
            const float b = engine::Clamp01(static_cast<float>((elapsed - dropTime) / (D / 2)));
            if (GameObject* o = bomb.Get()) {
                o->transform().SetPosition(Vec3::Lerp(bombFrom, {aim.x, aim.y, 0}, b));
                o->transform().SetLocalScale(engine::Lerp(1.f, 0.2f, b));
            }
            if (b >= 1.f) {
                landed = true;
                if (GameObject* o = bomb.Get()) world().Destroy(o);
                if (done) done();
            }
        }
        if (k >= 1.f && aircraft) {
            world().Destroy(aircraft.Get());
            aircraft.Reset();
        }
    }
}

void MatchAnimations::AtomicBombAttackAnimation(Square* squareDestination, Callback endCallBack) {
    if (!squareDestination || !isActiveAndEnabled()) {
        if (endCallBack) endCallBack();
        return;
    }
    StartRoutine(BombFall(squareDestination, std::move(endCallBack)));
}

engine::Routine MatchAnimations::BombFall(Ref<Square> target, Callback done) {
    const float top = ScreenTop();
    const float A = atomicBombAttackDuration;
    engine::Vec2 aim = target ? target->GetWorldPosition() : engine::Vec2{};
    GameObject* parent = _CanvasGameplay ? _CanvasGameplay.Get() : gameObject();
    Ref<GameObject> bombObject;
    Ref<GameObject> bombImage, shadowImage;
    Ref<AtomicBombAttack> attack;
    if (_atomicAttackPrefab) {
        bombObject = world().Instantiate(_atomicAttackPrefab, parent, {aim.x, top, 0});
        if (GameObject* b = bombObject.Get()) {
            if (auto* a = b->GetComponent<AtomicBombAttack>()) {
                attack = a;
                bombImage = a->BombImage;
                shadowImage = a->ShadowImage;
            }
        }
    }
    if (GameObject* b = bombImage.Get()) b->transform().SetPosition({aim.x, top, 0});
    if (GameObject* s = shadowImage.Get()) {
        s->transform().SetPosition({aim.x, aim.y, 0});
        s->transform().SetLocalScale(0.f);
    }

    const double start = engine::Time::time();
    const float first = A / 5;
    for (;;) {
        co_await engine::NextFrame();
        const double elapsed = engine::Time::time() - start;
        if (GameObject* b = bombImage.Get()) {
            if (elapsed < first) {
                b->transform().SetPosition({aim.x, top - 2 * static_cast<float>(elapsed / first), 0});
            } else {
                const float t = A > 0 ? engine::Clamp01(static_cast<float>((elapsed - first) / A)) : 1.f;
                b->transform().SetPosition({aim.x, engine::Lerp(top - 2, aim.y, MatchTween::Evaluate(Ease::InCirc, t)), 0});
                b->transform().SetLocalScale(engine::Lerp(2.f, 0.2f, MatchTween::Evaluate(Ease::InExpo, t)));
                if (GameObject* s = shadowImage.Get())
                    s->transform().SetLocalScale(engine::Lerp(0.f, 0.2f, MatchTween::Evaluate(Ease::InExpo, t)));
            }
        }
        if (elapsed >= first + A) break;
    }
    if (AtomicBombAttack* a = attack.Get()) {
        a->AttomicExplotion({aim.x, aim.y, 0}, target ? target->gameObject() : parent);
    } else if (GameObject* b = bombObject.Get()) {
        world().Destroy(b);
    }
    if (_AttomicVeil) {
        Ref<GameObject> veil = _AttomicVeil;
        float from = 0.4f;
        if (auto* g = veil->GetComponent<engine::Graphic>()) from = g->alpha();
        std::vector<Track> fade;
        fade.emplace_back(0.f, A, Ease::Linear, [veil, from](float t) { SetAlpha(veil, engine::Lerp(from, 0.f, t)); });
        Play(std::move(fade), nullptr);
    }
    AtomicReactionAvatar();
    if (done) done();
}

void MatchAnimations::BombSelected() {
    Ref<GameObject> veil = _AttomicVeil;
    if (!veil) return;
    std::vector<Track> tracks;
    tracks.emplace_back(0.f, 0.4f, Ease::Linear, [veil](float t) { SetAlpha(veil, 0.4f * t); });
    Play(std::move(tracks), nullptr);
}

void MatchAnimations::AtomicReactionAvatar() {
    if (atomicReaction) return;
    atomicReaction = true;
    if (!isActiveAndEnabled()) {
        atomicReaction = false;
        return;
    }
    StartRoutine(ReactionTimer());
}

engine::Routine MatchAnimations::ReactionTimer() {
    // The header's shake itself is drawn with the match presentation; its length is what matters here.
    co_await engine::Seconds(1.3f);
    EndAtomicReacting();
}

}  // namespace Kelvast
