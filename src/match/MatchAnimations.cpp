/*
 * Moves the match screen between the local player's view, the computer's view and the shield view,
 * and shakes the header when a bomb strikes. Each transition is a timeline owned by this object,
 * into which slides, fades and callbacks are inserted at fixed offsets; its completion callback
 * tells the caller that the view has changed. Rest poses recorded at start let an interrupted
 * animation return to its proper place. Disabling the object kills the running tweens, and
 * enabling it again restores the local player's view.
 */
#include "match/MatchAnimations.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "data/DataAccess.h"
#include "engine/GameObject.h"
#include "engine/ui/Camera.h"
#include "engine/ui/Graphic.h"
#include "match/AIPlayer.h"
#include "match/LocalPlayer.h"
#include "match/MatchController.h"
#include "match/ShipCounts.h"

namespace Kelvast {

using engine::Ease;
using engine::GameObject;
using engine::Ref;
using engine::Sequence;
using engine::Tween;
using engine::Vec3;

namespace {

// Changes one world axis and keeps the others. As in the helpers below, a null object is skipped,
// so scene fields may stay empty.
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
// By `by` in x over `half` (ease-in), then back over another `half` (ease-out).
void ThereAndBackX(Sequence& seq, GameObject* o, float by, float at, float half) {
    if (!o) return;
    // Both moves are relative and cancel out: a `by` of -3 goes 3 units left and then 3 right,
    // ending where the object began without needing to know that place.
    seq.Insert(at, Tween::MoveX(o, by, half).SetRelative().SetEase(Ease::InQuint));
    seq.Insert(at + half, Tween::MoveX(o, -by, half).SetRelative().SetEase(Ease::OutQuint));
}

}  // namespace

float MatchAnimations::ScreenTop() {
    engine::Camera* cam = engine::Camera::main();
    // Without a camera the top counts as 5, and ScreenBottom mirrors that with -5.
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
    // Timelines are created with this object as their target, so this one call stops them all.
    Tween::Kill(this);
    StopAllRoutines();
    // The callback that lifts this guard is killed with its timeline. Left set, the flag would
    // make AtomicReactionAvatar return at once from then on.
    atomicReaction = false;
    // A flight cut short has lost the tweens that would have removed it: it goes now, rather than
    // hanging in mid-air when the screen is shown again.
    if (GameObject* flights = _CanvasGameplay.Get())
        for (GameObject* flight : flights->children()) world().Destroy(flight);
}

void MatchAnimations::Start() {
    _PowerUpStartPosition = _PowerUps ? _PowerUps->transform().position().y : 0.f;
    TakeRests();
}

// ---- rest positions ----

void MatchAnimations::TakeRests() {
    rests_.clear();
    auto take = [this](GameObject* o) {
        // The first pose recorded for an object wins, so one reached by two routes below is stored
        // once.
        if (!o || RestOf(o)) return;
        rests_.push_back({o, o->transform().localPosition(), o->transform().localRotation(), o->transform().localScale()});
    };
    take(_localPlayerShipAvatar.Get());
    take(_AIPlayerShipAvatar.Get());
    take(_PlayerAvatar.Get());
    // The parent is recorded as well because the shake lifts the parent, while the side switch
    // scales the avatar itself.
    if (GameObject* avatar = _PlayerAvatar.Get()) take(avatar->parent());
    take(_PlayerTimerBar.Get());
    take(_PlayerName.Get());
    take(_ControlPanelTransform.Get());
    if (GameObject* panel = _PowerUps.Get())
        for (GameObject* button : panel->children()) take(button);
}

// The pointer refers into rests_, so it must not be kept across a call to TakeRests, which
// rebuilds the list.
const MatchAnimations::Rest* MatchAnimations::RestOf(const GameObject* o) const {
    for (const Rest& r : rests_)
        if (r.object.Get() == o) return &r;
    return nullptr;
}

// Before TakeRests has run the list is empty and no object is moved.
void MatchAnimations::Restore() {
    for (const Rest& r : rests_) {
        GameObject* o = r.object.Get();
        if (!o) continue;
        o->transform().SetLocalPosition(r.localPosition);
        o->transform().SetLocalRotation(r.localRotation);
        o->transform().SetLocalScale(r.localScale);
    }
    // Angle 0 matches the full width just restored; a leftover angle would make the next turn
    // start from a different width.
    avatarTurn_ = 0.f;
}

// ---- views ----

void MatchAnimations::StartingPosition() {
    // Whatever a hidden screen cut short (a shake, a header slide) goes back to rest first; the boards
    // and ship pictures then take the local player's view.
    Restore();
    const float F = static_cast<float>(fadeOutPosition);
    // The local side rests at x 0 and the computer's side waits at +F, the same places in which
    // SwitchToLocalPlayerAnimation leaves them.
    SetX(_AIPlayerGrid.Get(), F);
    SetX(_AIPlayerShipAvatar.Get(), F);
    SetX(_localPlayerGrid.Get(), 0.f);
    SetX(_localPlayerShipAvatar.Get(), 0.f);
    ShowTimerSide(true);
    ShowNameSide(true);
    // A stored height of 0 is taken as not recorded yet, and the panel then stays where it is.
    if (_PowerUpStartPosition != 0.f) SetY(_PowerUps.Get(), _PowerUpStartPosition);
    if (engine::Graphic* veil = GraphicOf(_AttomicVeil.Get())) veil->SetAlpha(0.f);
}

Sequence MatchAnimations::Timeline(float length, Callback done) {
    Sequence seq = Sequence::Create(this);
    // The empty interval keeps the sequence open for the whole length, so `done` does not fire
    // early when scene objects are missing and few tweens are inserted.
    seq.AppendInterval(length);
    if (done) seq.OnComplete(std::move(done));
    return seq;
}

void MatchAnimations::SwitchPlayerAnimation(Player* playerFrom, Callback callBackAction) {
    // Names the side that is leaving. Anything other than a LocalPlayer, null included, leads to
    // the local player's view.
    if (dynamic_cast<LocalPlayer*>(playerFrom)) {
        SwitchToAIPlayerAnimation(std::move(callBackAction));
    } else {
        SwitchToLocalPlayerAnimation(std::move(callBackAction));
    }
}

void MatchAnimations::SwitchToAIPlayerAnimation(Callback endCallBack) {
    const float D = switchTurnDuration, F = static_cast<float>(fadeOutPosition);
    Sequence seq = Timeline(SwitchLength(), std::move(endCallBack));
    // The local board leaves to -F while the computer's enters from +F, so both slide left. The
    // ship pictures follow D / 10 later: with D = 1 the boards move from 0 to 1 and the pictures
    // from 0.1 to 1.1.
    MoveX(seq, _localPlayerGrid.Get(), -F, 0.f, D, Ease::InOutBack);
    AvatarInfoSwitch(false, D, &seq);
    MoveX(seq, _localPlayerShipAvatar.Get(), -F, D / 10, D, Ease::InOutBack);
    // The explicit start value puts the entering board at +F wherever it was left before.
    MoveX(seq, _AIPlayerGrid.Get(), 0.f, 0.f, D, Ease::InOutBack, F);
    MoveX(seq, _AIPlayerShipAvatar.Get(), 0.f, D / 10, D, Ease::InOutBack, F);
    MoveY(seq, _PowerUps.Get(), powerUpsFadeOutPosition, 0.f, D / 2, Ease::InQuint, _PowerUpStartPosition);
    if (ShipCounts* counts = _ShipCounts.Get()) counts->FadeOut(D / 3);
}

void MatchAnimations::SwitchToLocalPlayerAnimation(Callback endCallBack) {
    const float D = switchTurnDuration, F = static_cast<float>(fadeOutPosition);
    Sequence seq = Timeline(SwitchLength(), std::move(endCallBack));
    // The mirror of the switch to the computer: both boards slide right, and the local one enters
    // from -F.
    MoveX(seq, _AIPlayerGrid.Get(), F, 0.f, D, Ease::InOutBack);
    AvatarInfoSwitch(true, D, &seq);
    MoveX(seq, _AIPlayerShipAvatar.Get(), F, D / 10, D, Ease::InOutBack);
    MoveX(seq, _localPlayerGrid.Get(), 0.f, 0.f, D, Ease::InOutBack, -F);
    MoveX(seq, _localPlayerShipAvatar.Get(), 0.f, D / 10, D, Ease::InOutBack, -F);
    MoveY(seq, _PowerUps.Get(), _PowerUpStartPosition, 0.f, D / 2, Ease::OutQuint, powerUpsFadeOutPosition);
    Ref<ShipCounts> counts = _ShipCounts;
    // The counts return once the power-up panel has finished rising at D / 2. With D = 0.9 their
    // fade starts at 0.45 and is given 0.3. The Ref is checked because the callback runs later.
    seq.InsertCallback(D / 2, [counts, D] {
        if (ShipCounts* c = counts.Get()) c->FadeIn(D / 3);
    });
}

void MatchAnimations::ToShieldViewAnimation(Callback endCallBack) {
    const float S = shieldAnimationDuration, F = static_cast<float>(fadeOutPosition);
    Sequence seq = Timeline(S, std::move(endCallBack));
    // Only the boards move. The header, ship pictures and power-ups stay, since the local player's
    // turn is still running.
    MoveX(seq, _localPlayerGrid.Get(), -F, 0.f, S, engine::kDefaultEase);
    MoveX(seq, _AIPlayerGrid.Get(), 0.f, 0.f, S, engine::kDefaultEase, F);
}

void MatchAnimations::FromShieldToAIPlayer(Callback endCallBack) {
    const float D = switchTurnDuration, F = static_cast<float>(fadeOutPosition);
    Sequence seq = Timeline(FromShieldLength(), std::move(endCallBack));
    // The boards are already in place from ToShieldViewAnimation, so this moves just what that
    // view left behind: ship pictures, header, power-ups and counts.
    MoveX(seq, _localPlayerShipAvatar.Get(), -F, 0.f, D, Ease::InOutBack);
    MoveX(seq, _AIPlayerShipAvatar.Get(), 0.f, 0.f, D, Ease::InOutBack, F);
    AvatarInfoSwitch(false, D, &seq);
    MoveY(seq, _PowerUps.Get(), powerUpsFadeOutPosition, 0.f, D / 2, Ease::InQuint, _PowerUpStartPosition);
    if (ShipCounts* counts = _ShipCounts.Get()) counts->FadeOut(D / 2);
}

// ---- header ----

void MatchAnimations::ShowTimerSide(bool isLocalPlayer) {
    // A side without a picture of its own keeps what the scene drew.
    if (engine::Image* bar = _PlayerTimerBarImage.Get()) {
        if (auto s = isLocalPlayer ? _LocalPlayerTimerBarSprite : _AIPlayerTimerBarSprite) bar->SetSprite(s);
        // Refills the bar for the side now shown, even when that side has no picture of its own.
        bar->SetFillAmount(1.f);
    }
    if (engine::Image* back = _PlayerTimerBackgroundImage.Get())
        if (auto s = isLocalPlayer ? _LocalPlayerTimerBackgroundSprite : _AIPlayerTimerBackgroundSprite) back->SetSprite(s);
}

void MatchAnimations::ShowNameSide(bool isLocalPlayer) {
    if (engine::Image* plate = _PlayerNameImage.Get())
        if (auto s = isLocalPlayer ? _LocalPlayerNameSprite : _AIPlayerNameSprite) plate->SetSprite(s);
    if (engine::Text* name = _PlayerNameText.Get()) name->SetColor(isLocalPlayer ? _LocalPlayerNameTextColor : _AIPlayerNameTextColor);
}

namespace {
Player* SideOf(bool isLocalPlayer) {
    MatchController* mc = MatchController::Instance();
    if (!mc) return nullptr;
    // The casts give both branches the common type Player*. The result is null without a
    // controller or when that side is not set.
    return isLocalPlayer ? static_cast<Player*>(mc->localPlayer.Get()) : static_cast<Player*>(mc->aiPlayer.Get());
}
}  // namespace

void MatchAnimations::ShowAvatarOf(bool isLocalPlayer) {
    Player* p = SideOf(isLocalPlayer);
    engine::Image* avatar = _PlayerAvatar ? _PlayerAvatar->GetComponent<engine::Image>() : nullptr;
    // With no player, user data or image, the picture already shown stays; the same happens when
    // the avatar id is not found.
    if (!p || !p->_User || !avatar) return;
    if (const AvatarInfo* info = DataAccess::AvatarItemAt(p->_User->AvatarID)) avatar->SetSprite(info->Sprite);
}

void MatchAnimations::AvatarInfoSwitch(bool isLocalPlayer, float d, Sequence* into) {
    Sequence own;
    if (!into) {
        // The extra 0.1 covers the name plate, which starts 0.1 after the timer bar and so
        // finishes at d + 0.1.
        own = Timeline(d + 0.1f, nullptr);
        into = &own;
    }
    Sequence& seq = *into;
    Ref<MatchAnimations> self(this);
    // Half a turn about the vertical axis, drawn as the picture's width: it narrows to edge-on, where
    // the new side's avatar takes its place, and widens again.
    if (GameObject* avatar = _PlayerAvatar.Get()) {
        const Rest* rest = RestOf(avatar);
        // Taken from the rest pose because a scale read in the middle of a turn is already
        // narrowed, and using it as the base would leave the picture too thin.
        const float baseX = rest ? rest->localScale.x : avatar->transform().localScale().x;
        auto get = [self] { return self ? self->avatarTurn_ : 0.f; };
        auto set = [self, target = Ref<GameObject>(avatar), baseX](float degrees) {
            MatchAnimations* me = self.Get();
            GameObject* a = target.Get();
            if (!me || !a) return;
            me->avatarTurn_ = degrees;
            Vec3 s = a->transform().localScale();
            // The width follows the cosine: full at 0 degrees, half at 60, nothing at 90, full
            // again at 180. The absolute value keeps the picture from being mirrored past 90.
            a->transform().SetLocalScale({baseX * std::fabs(std::cos(degrees * engine::PI / 180.f)), s.y, s.z});
        };
        // The turn is relative: going to the computer takes the angle from 0 to -180, and coming
        // back returns it to 0. The easing overshoots at both ends, which the cosine turns into a
        // slight narrowing.
        seq.Insert(0.f, Tween::To(avatar, get, set, isLocalPlayer ? 180.f : -180.f, d).SetRelative().SetEase(Ease::InOutBack));
    }
    // At half time the picture is edge-on, so the new avatar appears when it has no width to show.
    seq.InsertCallback(d / 2, [self, isLocalPlayer] {
        if (MatchAnimations* m = self.Get()) {
            m->ShowAvatarOf(isLocalPlayer);
            m->ShowTimerSide(isLocalPlayer);
        }
    });
    ThereAndBackX(seq, _PlayerTimerBar.Get(), -3.f, 0.f, d / 2);
    ThereAndBackX(seq, _PlayerName.Get(), -3.f, 0.1f, d / 2);
    // The name plate is furthest from its place at this moment, because its swing began at 0.1;
    // picture, colour and text change together there.
    seq.InsertCallback(0.1f + d / 2, [self, isLocalPlayer] {
        MatchAnimations* m = self.Get();
        if (!m) return;
        m->ShowNameSide(isLocalPlayer);
        Player* p = SideOf(isLocalPlayer);
        if (engine::Text* name = m->_PlayerNameText.Get(); name && p && p->_User) name->SetText(p->_User->Name);
    });
}

void MatchAnimations::BombSelected() {
    // The veil stops at 0.4 so that the board remains visible beneath it; StartingPosition sets it
    // back to 0.
    if (engine::Graphic* veil = GraphicOf(_AttomicVeil.Get())) Tween::Fade(veil, 0.4f, 0.4f).From(0.f);
}

// ---- header shake ----

void MatchAnimations::AtomicReactionAvatar() {
    if (atomicReaction || !isActiveAndEnabled()) return;
    atomicReaction = true;
    // A shake that is still settling (its slowest parts outlast the guard) gives way to this one,
    // which starts from where the elements are and ends where they rest.
    shake_.Kill();
    shake_ = Timeline(REACTION_GUARD, nullptr);
    Sequence& seq = shake_;
    Ref<MatchAnimations> self(this);
    seq.InsertCallback(REACTION_GUARD, [self] {
        if (MatchAnimations* m = self.Get()) m->EndAtomicReacting();
    });
    auto restY = [this](GameObject* o) {
        // Objects with no recorded pose use their present place as rest.
        const Rest* r = RestOf(o);
        return r ? r->localPosition.y : o->transform().localPosition().y;
    };
    auto restAngle = [this](GameObject* o) {
        const Rest* r = RestOf(o);
        return r ? r->localRotation : o->transform().localRotation();
    };
    // Up by `by` (ease-out-quint), then back down to rest.
    auto bob = [&](GameObject* o, float at, float by, float up, float down, Ease downEase) {
        if (!o) return;
        const float y = restY(o);
        // Both targets are measured from rest, not from the present height. With rest at 1 and
        // `by` 0.2, a button caught at 1.1 still rises to 1.2 and returns to 1, so repeated shakes
        // do not add up.
        seq.Insert(at, Tween::LocalMoveY(o, y + by, up).SetEase(Ease::OutQuint));
        seq.Insert(at + up, Tween::LocalMoveY(o, y, down).SetEase(downEase));
    };

    MatchController* controller = MatchController::Instance();
    // With no controller the local side is assumed, so its ship picture is the one that shakes.
    const bool localTurn = !controller || dynamic_cast<LocalPlayer*>(controller->currentTurnPlayer.Get());
    if (GameObject* ship = (localTurn ? _localPlayerShipAvatar : _AIPlayerShipAvatar).Get()) {
        bob(ship, 0.f, 0.4f, 1.f, 1.f, Ease::OutElastic);
        const float a = restAngle(ship);
        // Two yoyo loops play the 0.5 turn out and back, taking as long as the ship's rise.
        seq.Insert(0.f, Tween::Rotate(ship, a + 10.f, 0.5f).SetEase(Ease::OutQuint).SetLoops(2, engine::LoopType::Yoyo));
    }
    if (GameObject* avatar = _PlayerAvatar.Get()) bob(avatar->parent(), 0.f, 0.2f, 0.6f, 0.4f, Ease::OutBounce);
    if (GameObject* bar = _PlayerTimerBar.Get()) {
        bob(bar, 0.f, 0.2f, 0.6f, 0.4f, Ease::OutBounce);
        const float a = restAngle(bar);
        seq.Insert(0.f, Tween::Rotate(bar, a + 10.f, 0.35f).SetEase(Ease::OutQuint));
        // The return aims at the rest angle itself, so the bar ends level even if this shake began
        // while it was tilted.
        seq.Insert(0.35f, Tween::Rotate(bar, a, 0.35f).SetEase(Ease::InQuint));
    }
    bob(_PlayerName.Get(), 0.f, 0.3f, 0.7f, 0.4f, Ease::OutBounce);
    if (GameObject* panel = _PowerUps.Get()) {
        int i = 0;
        // Each button starts 0.1 after the one before it, giving a wave: the third starts at 0.2,
        // peaks at 0.7 and settles at 1.4.
        for (GameObject* button : panel->children()) bob(button, static_cast<float>(i++) * 0.1f, 0.2f, 0.5f, 0.7f, Ease::OutElastic);
    }
    if (GameObject* panel = _ControlPanelTransform.Get()) {
        // A killed shake can leave the panel off its place, and the new shake swings around
        // wherever it starts, so the panel is put back to rest first.
        if (const Rest* r = RestOf(panel)) panel->transform().SetLocalPosition(r->localPosition);
        seq.Insert(0.f, Tween::ShakePosition(panel, 1.f, CONTROL_PANEL_SHAKE * CANVAS_PIXEL, 10, 90, true));
    }
}

}  // namespace Kelvast
