/*
 * Handles one cell of a match board, from the touch that picks it to the mark or explosion that
 * shows the result. A touch passes the tutorial and turn checks and goes to the local player;
 * RevealSquare later settles the shot with the ship on the cell. The bomb events switch each
 * square between two selection rules. Initialize with a board has to come first, because the
 * checks need its player and the shot needs its fleet.
 */
#include "match/Square.h"

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "match/GridPlayer.h"
#include "match/LocalPlayer.h"
#include "data/MatchServices.h"
#include "data/SoundClips.h"
#include "engine/tween/Tween.h"
#include "match/ShipInGame.h"

namespace Kelvast {

namespace {
void Show(const engine::Ref<engine::GameObject>& object, bool on) {
    if (engine::GameObject* g = object.Get()) g->SetActive(on);
}
}  // namespace

void Square::Awake() {
    Show(_targetingMark, false);
    Show(_CrossMark, false);
    Show(_AtomickMark, false);
    Show(_RangeImage, false);
}

void Square::OnEnable() {
    subscriptions_.Add(LocalPlayer::OnBombSelected, [this] {
        _boombSelected = true;
        // Lights the rim, which is where an armed bomb cannot be aimed.
        if (IsCorner()) Show(_RangeImage, true);
    });
    subscriptions_.Add(LocalPlayer::OnBombUsed, [this] {
        _boombSelected = false;
        Show(_RangeImage, false);
    });
}

void Square::OnDisable() { subscriptions_.Clear(); }

void Square::Initialize(engine::Vec2Int position, Grid* grid) {
    auto* board = dynamic_cast<Kelvast::GridPlayer*>(grid);
    if (!board) {
        // A programming error: the in-match square only lives on match boards.
        engine::Log::Error("[Square.Initialize] ERROR: invalid board type: a match square needs a match board");
        return;
    }
    GridPlayer = board;
    player = board->_Player;
    coordinates = position;
    isOccupied = false;
    isRevealed = false;
}

// Resets the cell only; the board and player from an earlier call stay.
void Square::Initialize(engine::Vec2Int position) {
    coordinates = position;
    isOccupied = false;
    isRevealed = false;
}

engine::Vec2 Square::GetWorldPosition() const { return transform().position().xy(); }

// True means a hit that counted. A miss, a square already revealed and a shot stopped by a shield
// all return false, so callers cannot tell these apart by the result.
bool Square::RevealSquare(bool fromBomb) {
    if (isRevealed) return false;
    isRevealed = true;
    SoundClips* clips = SoundClips::Scene();

    if (!isOccupied) {
        if (clips) MatchServices::PlaySound(clips->missClip, 1.f);
        if (_FailParticles) world().Instantiate(_FailParticles, gameObject());
        ShowMissMark();
        return false;
    }

    ShipInGame* ship = GridPlayer ? GridPlayer->ShipAt(coordinates) : nullptr;
    if (!ship) {
        // Occupancy always comes from the board's own fleet; should a ship still be missing, the
        // square stays revealed and counts as no hit rather than bringing the match down.
        engine::Log::Error("[Square.RevealSquare] ERROR: no ship covers an occupied square");
        return false;
    }
    if (ship->Shielded()) {
        // The square is opened again, so it can still be shot at. After a single shot the shield
        // is gone, and a second shot at the same square hits the ship.
        isRevealed = false;
        // A bomb's blast keeps the shield for its remaining squares; its owner removes it afterwards.
        if (!fromBomb) ship->SetShielded(false);
        return false;
    }

    if (clips && !clips->explosionClips.empty()) MatchServices::PlaySound(SoundClips::Pick(clips->explosionClips), 1.f);
    if (_Explotion_prefab) {
        if (engine::GameObject* effect = world().Instantiate(_Explotion_prefab, gameObject())) {
            _explotion = effect;
            effect->SetActive(true);
        }
    }
    // Comes after the explosion is created: if this hit sinks the ship, SinkExplotion runs on this
    // square within the call and must find that effect to hide it.
    ship->Hit();
    return true;
}

void Square::ShowMissMark() {
    engine::GameObject* cross = _CrossMark.Get();
    if (!cross) return;
    cross->SetActive(true);
    engine::Tween::Kill(cross);
    // Starting from scale 0 keeps the cross unseen during the 0.4 s delay, although its object is
    // already active.
    engine::Tween::Scale(cross, 1.f, 0.3f).From(0.f).SetDelay(0.4f).SetEase(engine::Ease::OutBack);
}

void Square::SinkExplotion() {
    // Hides the earlier hit's effect so that the sinking explosion takes its place.
    if (engine::GameObject* effect = _explotion.Get()) effect->SetActive(false);
    if (_SinkExplotion_prefab) {
        if (engine::GameObject* effect = world().Instantiate(_SinkExplotion_prefab, gameObject())) effect->SetActive(true);
    }
}

void Square::OnSquareClicked() {
    const int step = MatchServices::TutorialCachedStep();
    // In tutorial steps 1 to 3 a touch counts only once the step's power-up has been chosen.
    if (step >= 1 && step <= 3 && !MatchServices::TutorialPowerUpSelected()) return;
    if (!CanBeSelected()) return;
    if (auto* local = dynamic_cast<LocalPlayer*>(player.Get())) local->OnSquareSelected(this);
}

bool Square::CanBeSelected() const {
    Player* owner = player.Get();
    // A finished match takes no shots: after the winning hit the winner's turn is still on.
    if (!owner || !dynamic_cast<const LocalPlayer*>(owner) || !owner->IsMyTurn() || !owner->PlayingMatch) return false;
    // Without a bomb, only squares not yet revealed can be picked.
    if (!_boombSelected) return !isRevealed;
    // With a bomb, revealed squares are allowed but the rim is not: (1,8) can be picked even when
    // revealed, (0,4) cannot.
    return coordinates.x >= 1 && coordinates.x <= 8 && coordinates.y >= 1 && coordinates.y <= 8;
}

// True for the whole rim and not just the four corners: (0,4) counts as well as (0,0).
bool Square::IsCorner() const {
    return coordinates.x == 0 || coordinates.x == 9 || coordinates.y == 0 || coordinates.y == 9;
}

void Square::SetTargeting(bool targeting) { Show(_targetingMark, targeting); }
void Square::SetBombTargeting(bool targeting) { Show(_AtomickMark, targeting); }

}  // namespace Kelvast
