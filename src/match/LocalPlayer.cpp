/*
 * Plays the human player's turn: a touched square or an expired timer becomes a shot, a bomb or a
 * shield, after which the turn is repeated or passed on. An attack marks its target and gives a
 * landing callback to the animations; the callback reveals squares and decides what follows, and
 * it runs at once when there are no animations. Two selection flags choose between the actions,
 * and _isAnimatingAttack blocks further touches until a hit lands or the turn changes.
 */
#include "match/LocalPlayer.h"

#include "data/DataAccess.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "match/GridPlayer.h"
#include "match/MatchAnimations.h"
#include "match/MatchController.h"
#include "data/MatchServices.h"
#include "match/ShipCounts.h"
#include "match/ShipInGame.h"
#include "match/Square.h"
#include "data/SoundClips.h"

namespace Kelvast {

namespace {

// The ships of the computer's board: the local player's own fleet.
std::vector<ShipInGame*> OwnFleet(Player* self) {
    std::vector<ShipInGame*> out;
    // Each board holds the fleet its owner attacks, so the local ships are reached through the
    // opponent. With no opponent or board the list is empty and the callers' loops do nothing.
    Player* ai = self->opponent.Get();
    GridPlayer* grid = ai ? ai->_Grid.Get() : nullptr;
    if (!grid) return out;
    for (auto& ref : grid->ShipsInGame)
        if (ShipInGame* s = ref.Get()) out.push_back(s);
    return out;
}

std::shared_ptr<const SO_PlaneData> PlaneOf(int shipId) {
    const ShipInfo* ship = DataAccess::ShipItemAt(shipId);
    return ship ? ship->PlaneData : nullptr;
}

}  // namespace

void LocalPlayer::OnEnable() {
    Player::OnEnable();
    subscriptions_.Add(MatchController::OnSwitchTurn, [this](Player* p) { OnPlayerChange(p); });
}

void LocalPlayer::OnDisable() { Player::OnDisable(); }

bool LocalPlayer::TimerHeldByTutorial() const { return DataAccess::IsInTutorial(); }

void LocalPlayer::Initialize(ShipDataList shipsData, const UserInfo& user) {
    Player::Initialize(shipsData, user);
    // A power-up armed when the last match ended is not carried into this one.
    _bombSelectionActive = false;
    _shieldSelectionActive = false;
    if (Kelvast::ShipCounts* counts = ShipCounts.Get()) {
        if (shipsData) counts->SpawnShipsCounts(*shipsData);
    }
}

void LocalPlayer::OnSquareSelected(Square* square) {
    if (_isAnimatingAttack || !square || !PlayingMatch) return;
    // Set before the attack starts, so a second touch during the flight is dropped by the check
    // above.
    _isAnimatingAttack = true;
    if (SoundClips* clips = SoundClips::Scene(); clips && !clips->attackOrderClips.empty())
        MatchServices::PlaySound(SoundClips::Pick(clips->attackOrderClips), 1.f);
    if (_bombSelectionActive) {
        BombAttack(square);
    } else {
        NormalAttack(square);
    }
}

void LocalPlayer::NormalAttack(Square* square) {
    if (!square) return;
    ++shotsFired;
    square->SetTargeting(true);
    // The callback can run after a delay, so it holds Refs instead of raw pointers and gives up if
    // the player or the square is gone.
    engine::Ref<LocalPlayer> self(this);
    engine::Ref<Square> target(square);
    auto land = [self, target] {
        LocalPlayer* me = self.Get();
        Square* s = target.Get();
        if (!me || !s) return;
        s->SetTargeting(false);
        // A hit unlocks input and grants another shot. A miss leaves input locked through the
        // wait, until OnPlayerChange clears the flag.
        if (s->RevealSquare(false)) {
            me->_isAnimatingAttack = false;
            me->ReplayTurn();
        } else {
            me->EndTurnAfter(1.f);
        }
    };
    MatchAnimations* anim = MatchAnimations::Instance();
    if (anim) anim->BasicAttackAnimation(square, PlaneOf(DataAccess::GetCurrentShipID()), land);
    if (DataAccess::IsInTutorial() && DataAccess::GetTutorialProgress() == 0) MatchServices::LaunchExitCurrentTutorialStep();
    // Lands last, so the tutorial step has been told to exit before the result can move the turn
    // on.
    if (!anim) land();
}

void LocalPlayer::BombAttack(Square* square) {
    if (!square) return;
    // A bomb counts once as a shot and once as a bomb, however many squares it uncovers.
    ++shotsFired;
    ++bombsFired;
    OnBombUsed.Invoke();
    square->SetBombTargeting(true);
    engine::Ref<LocalPlayer> self(this);
    engine::Ref<Square> target(square);
    auto land = [self, target] {
        LocalPlayer* me = self.Get();
        Square* centre = target.Get();
        if (!me || !centre) return;
        centre->SetBombTargeting(false);
        GridPlayer* grid = centre->GridPlayer.Get();
        engine::Vec2Int c = centre->GetPosition();
        // The results of these reveals are ignored: unlike a normal shot, a bomb ends the turn
        // even when it hits.
        centre->RevealSquare(false);
        if (grid)
            for (engine::Vec2Int n : Grid::GetSurroundingToAPoint(c))
                if (Square* s = grid->SquareOf(n)) s->RevealSquare(false);
        me->_bombSelectionActive = false;
        me->EndTurnAfter(2.f);
    };
    if (MatchAnimations* anim = MatchAnimations::Instance()) {
        anim->AtomicBombAttackAnimation(square, land);
    } else {
        land();
    }
}

// ATOMIC and SHIELD only arm something here: the bomb waits for a square and the shield for a
// ship, and a timeout resolves either one.
void LocalPlayer::UsePowerUp(AttackType attackType) {
    switch (attackType) {
        case AttackType::RADAR:
            if (Radar_Prefab) world().Instantiate(Radar_Prefab, gameObject());
            break;
        case AttackType::SHIELD:
            _shieldSelectionActive = true;
            if (MatchAnimations* anim = MatchAnimations::Instance()) anim->ToShieldViewAnimation(nullptr);
            for (ShipInGame* s : OwnFleet(this)) s->SetWaitingForShield();
            break;
        case AttackType::ATOMIC:
            _bombSelectionActive = true;
            OnBombSelected.Invoke();
            break;
        case AttackType::BASIC:
            break;
    }
}

void LocalPlayer::OnShieldUsed() {
    _shieldSelectionActive = false;
    // A shield armed in this turn but placed after it ended (bought just after a miss) only protects
    // its ship: the turn that is running belongs to the computer and must not be passed on.
    if (!isMyTurn) {
        for (ShipInGame* s : OwnFleet(this)) s->EndWaitingForShield();
        return;
    }
    // Cleared before the animation starts, so a second call during the transition takes the early
    // return above and cannot switch the turn twice.
    isMyTurn = false;
    // Keeps the turn timer from running out while the view is still moving.
    StopRoutine(TimerCoroutine);
    for (ShipInGame* s : OwnFleet(this)) s->EndWaitingForShield();
    auto switchTurn = [] {
        if (MatchController* mc = MatchController::Instance()) mc->SwitchTurn();
    };
    if (MatchAnimations* anim = MatchAnimations::Instance()) {
        anim->FromShieldToAIPlayer(switchTurn);
    } else {
        switchTurn();
    }
}

void LocalPlayer::TimeOver() {
    if (_shieldSelectionActive) {
        for (ShipInGame* s : OwnFleet(this)) {
            // The first ship in fleet order that is neither sunk nor already shielded gets the
            // shield.
            if (s->_Sunk || s->Shielded()) continue;
            s->SetWaitingForShield();  // already waiting since the shield was armed; makes sure it takes it
            s->SetShield();
            return;
        }
        // No ship can take the shield (the power-up is not offered then): the turn simply ends.
        _shieldSelectionActive = false;
        EndTurn();
        return;
    }
    // Automatic attacks bypass OnSquareSelected, so the lock against touches has to be set here.
    _isAnimatingAttack = true;
    GridPlayer* grid = _Grid.Get();
    if (_bombSelectionActive) {
        BombAttack(grid ? grid->GetRandomTargetBombAttack() : nullptr);
        return;
    }
    // Null both when there is no board and when the query finds nothing left to reveal; either way
    // the turn ends without a shot.
    Square* target = grid ? grid->GetRandomUnrevealedSquare() : nullptr;
    if (!target) {
        engine::Log::Warning("[LocalPlayer.TimeOver] WARNING: no square left to shoot");
        EndTurn();
        return;
    }
    NormalAttack(target);
}

// Releases the lock left by a miss or a bomb, whichever side plays next.
void LocalPlayer::OnPlayerChange(Player*) { _isAnimatingAttack = false; }

}  // namespace Kelvast
