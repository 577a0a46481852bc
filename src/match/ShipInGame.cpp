/*
 * Carries a ship through a match, from placement through hits and shields to its wreck. Initialize
 * resets it for a board; after that Square::RevealSquare asks it about its shield and reports
 * hits, and the last hit leads to SinkShip, which works back on the board's squares. Note that
 * _Player is the one who shoots at this ship, so the side it belongs to is that player's opponent.
 */
#include "match/ShipInGame.h"

#include "engine/GameObject.h"
#include "engine/ui/Graphic.h"
#include "match/GridPlayer.h"
#include "match/LocalPlayer.h"
#include "match/MatchAnimations.h"
#include "match/MatchController.h"
#include "data/MatchServices.h"
#include "engine/tween/Tween.h"
#include "match/Square.h"
#include "data/SoundClips.h"

namespace Kelvast {

namespace {
void Show(const engine::Ref<engine::GameObject>& object, bool on) {
    if (engine::GameObject* g = object.Get()) g->SetActive(on);
}
// Keeps a child upright whatever the ship's rotation.
void Upright(engine::GameObject* g) {
    if (!g) return;
    float parentRotation = g->parent() ? g->parent()->transform().rotation() : 0.f;
    g->transform().SetLocalRotation(-parentRotation);
}
}  // namespace

// Null when the ship lies on a board that is not a match board, or on none; callers check for it.
GridPlayer* ShipInGame::GridPlayer() const { return dynamic_cast<Kelvast::GridPlayer*>(_Grid.Get()); }

void ShipInGame::Start() {
    if (engine::GameObject* trace = _RadarTrace.Get()) {
        if (auto* graphic = trace->GetComponent<engine::Graphic>()) graphic->SetAlpha(0.f);
        trace->SetActive(false);
    }
}

// The flag is set before any animation, so a shot that lands while the bubble still grows is
// already absorbed, and a ship without a bubble picture is protected as well.
void ShipInGame::SetShielded(bool shielded) {
    _Shielded = shielded;
    engine::GameObject* bubble = _Shield.Get();
    if (!bubble) return;
    // Stops the earlier animation, so growing and shrinking do not compete for the scale.
    engine::Tween::Kill(bubble);
    if (shielded) {
        bubble->SetActive(true);
        engine::Tween::Scale(bubble, 1.f, 0.2f).From(0.f).SetEase(engine::Ease::OutBack);
        return;
    }
    // The bubble shrinks, then shows what the flag says by then (a new shield may have come meanwhile).
    engine::Ref<ShipInGame> self(this);
    engine::Ref<engine::GameObject> target(bubble);
    engine::Tween::Scale(bubble, 0.f, 0.2f).From(1.f).SetEase(engine::Ease::InBack).OnComplete([self, target] {
        if (engine::GameObject* g = target.Get(); g && self) g->SetActive(self->_Shielded);
    });
}

void ShipInGame::Initialize(const Kelvast::ShipData& shipData, Grid* grid) {
    SetShipData(shipData);
    _Grid = grid;
    _Player = grid ? grid->_Player : nullptr;
    _WaitingForShield = false;
    _Sunk = false;
    _PartsHit = 0;
    Show(_ShipImage, true);
    Show(_ShadowImage, true);
    Show(_SunkImage, false);
    _Shielded = false;
    Show(_Shield, false);
    // Needs the ship data and the board stored above, since the position comes from the origin
    // square.
    UpdateShipPosition();
    UpdateShipRotation();
    // Comes last, because it hides the ship and shadow pictures that were switched on above.
    if (dynamic_cast<LocalPlayer*>(_Player.Get())) MakeInvisibel();
}

void ShipInGame::MakeInvisibel() {
    Show(_ShipImage, false);
    Show(_ShadowImage, false);
    Show(_Shield, false);
    Show(_SelectOutline, false);
    Show(_RadarTrace, false);
}

void ShipInGame::UpdateShipRotation() {
    engine::GameObject* shadow = _ShadowImage.Get();
    // The shadow's offset is measured before the turn and put back after it, so the shadow falls
    // to the same side in the scene whatever the direction. The bubble and the wreck's pieces are
    // turned back by their parent's rotation: under a parent at 90° they get -90°.
    engine::Vec3 offset = shadow ? shadow->transform().position() - transform().position() : engine::Vec3{};
    Ship::UpdateShipRotation();
    Upright(_Shield.Get());
    if (engine::GameObject* wreck = _SunkImage.Get())
        for (engine::GameObject* piece : wreck->children()) Upright(piece);
    if (shadow) shadow->transform().SetPosition(transform().position() + offset);
}

// Counts blindly, so it must be called once per cell; the square's isRevealed flag sees to that. A
// ship of size 3 sinks on the third call. The match controller is told after SinkShip, when the
// wreck and the ring are already in place.
void ShipInGame::Hit() {
    _PartsHit += 1;
    if (_PartsHit >= _ShipData.size_) {
        SinkShip();
        if (MatchController* mc = MatchController::Instance()) mc->ShipSinked(_Player.Get(), _ShipData);
    }
}

// Walks from the origin one step at a time: origin (2,5), step (1,0) and size 3 cover (2,5), (3,5)
// and (4,5).
bool ShipInGame::ItsShipPArt(engine::Vec2Int c) const {
    const engine::Vec2Int step = DirectionStep(_ShipData.direction_);
    for (int i = 0; i < _ShipData.size_; ++i)
        if (_ShipData.originSquare_ + step * i == c) return true;
    return false;
}

void ShipInGame::SinkShip() {
    // Coins are paid only when the local player is the attacker; a loss in the own fleet pays
    // nothing.
    if (dynamic_cast<LocalPlayer*>(_Player.Get())) {
        if (ICoinCounter* counter = MatchServices::FindCoinCounter())
            counter->EmitCoinsFromPosition(transform().position(), MatchServices::GetSinkShipReward(_ShipData.size_));
    }
    if (SoundClips* clips = SoundClips::Scene()) MatchServices::PlaySound(clips->longExplosionClip, 1.f);
    if (MatchAnimations* anim = MatchAnimations::Instance()) anim->AtomicReactionAvatar();
    _Sunk = true;
    Show(_ShipImage, false);
    Show(_ShadowImage, false);
    Show(_SunkImage, true);
    Kelvast::GridPlayer* board = GridPlayer();
    if (!board) return;
    for (engine::Vec2Int cell : GetOccupiedCoordinates())
        if (Square* s = board->SquareOf(cell)) s->SinkExplotion();
    // Ring squares that were already revealed return at once, so they give no second sound or
    // mark.
    for (engine::Vec2Int c : Grid::GetSurroundingShipCoordinates(_ShipData))
        if (Square* s = board->SquareOf(c)) s->RevealSquare(false);
}

void ShipInGame::SetShield() {
    // Each press on the ship arrives here, so outside a shield selection this flag is what makes
    // it do nothing.
    if (!_WaitingForShield) return;
    Player* board = _Player.Get();
    if (board && !board->PlayingMatch) return;  // the match is over
    SetShielded(true);
    Player* owner = _Player.Get();
    // For the local player's fleet _Player is the computer, and its opponent is the local player,
    // who is told that the shield is spent.
    if (auto* local = owner ? dynamic_cast<LocalPlayer*>(owner->opponent.Get()) : nullptr) local->OnShieldUsed();
}

void ShipInGame::SetWaitingForShield() {
    // A shielded or sunk ship is left out of the selection, so pressing it cannot use up the
    // shield.
    if (_Shielded || _Sunk) return;
    _WaitingForShield = true;
    Show(_SelectOutline, true);
}

void ShipInGame::EndWaitingForShield() {
    _WaitingForShield = false;
    Show(_SelectOutline, false);
}

void ShipInGame::MarkRadarTrace() {
    // Transparent at once, shown after 3 s, then fading from 1 to 0 over 1.5 s twice, then hidden.
    engine::GameObject* trace = _RadarTrace.Get();
    auto* graphic = trace ? trace->GetComponent<engine::Graphic>() : nullptr;
    if (!graphic) return;
    engine::Tween::Kill(graphic);
    graphic->SetAlpha(0.f);
    engine::Ref<engine::GameObject> target(trace);
    engine::Ref<engine::Graphic> picture(graphic);
    auto opaque = [target, picture] {
        if (engine::GameObject* g = target.Get()) g->SetActive(true);
        if (engine::Graphic* p = picture.Get()) p->SetAlpha(1.f);
    };
    // Created on the ship and not on the radar effect, so it runs on after the effect is gone:
    // with the default lifetime the effect ends at 4 s, while the trace blinks until 6 s. The
    // second opaque call is needed because the first fade leaves the alpha at 0.
    auto seq = engine::Sequence::Create(this);
    seq.AppendInterval(3.f)
        .AppendCallback(opaque)
        .Append(engine::Tween::Fade(graphic, 0.f, 1.5f))
        .AppendCallback(opaque)
        .Append(engine::Tween::Fade(graphic, 0.f, 1.5f))
        .AppendCallback([target] {
            if (engine::GameObject* g = target.Get()) g->SetActive(false);
        });
}

}  // namespace Kelvast
