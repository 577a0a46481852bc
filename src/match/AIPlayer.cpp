/*
 * Runs the computer's turns as a chain of delayed steps. StartTurn and ReplayTurn call
 * RunBehaviour, which starts the Behave coroutine; after its thinking time Behave picks a cell and
 * passes it to MakeAttack. The shot takes effect in a callback, which either calls ReplayTurn for
 * another shot or schedules the end of the turn. Target choice comes from AIRules, or from the
 * FairShooter when Initialize created one.
 */
#include "match/AIPlayer.h"

#include "data/DataAccess.h"
#include "engine/Log.h"
#include "engine/Random.h"
#include "match/BoardState.h"
#include "match/FairShooter.h"
#include "match/GridPlayer.h"
#include "match/MatchAnimations.h"
#include "match/ShipInGame.h"
#include "match/Square.h"

namespace Kelvast {

namespace {
// Null when there is no grid or no chosen cell; MakeAttack takes that as having no target.
Square* On(GridPlayer* grid, std::optional<engine::Vec2Int> c) { return grid && c ? grid->SquareOf(*c) : nullptr; }
BoardState SnapshotOf(GridPlayer* grid) { return grid ? grid->Snapshot() : BoardState{}; }
}  // namespace

AIPlayer::AIPlayer() = default;
AIPlayer::~AIPlayer() = default;

void AIPlayer::Initialize(ShipDataList shipsData, const UserInfo& user) {
    Player::Initialize(std::move(shipsData), user);
    // Dropped first, so a shooter from an earlier Initialize does not carry over when the fair
    // opponent is now off.
    fair_.reset();
    // The tutorial keeps its scripted opponent.
    if (FairOpponent::IsOn() && !DataAccess::IsInTutorial()) {
        FairShooter::Settings settings;
        settings.deadlineMs = _fairDrawDeadlineMs;
        fair_ = std::make_unique<FairShooter>(engine::Random::NextUInt(), settings);
    }
}

void AIPlayer::StartTurn() {
    _isAnimatingAttack = false;
    Player::StartTurn();
    RunBehaviour();
}

void AIPlayer::ReplayTurn() {
    _isAnimatingAttack = false;
    Player::ReplayTurn();
    // After the hit that sank the player's last ship there is nothing left to play for: no further
    // thinking and no shot behind the result screen.
    if (!PlayingMatch) return;
    RunBehaviour();
}

void AIPlayer::RunBehaviour() {
    // Stops a decision still pending, so that two coroutines do not both fire in one turn.
    StopRoutine(_AIBrainCorrutine);
    engine::Log::Info(std::string("CurrentBehaviour: ") + AIMatchBehaviourName(_AIMatchBehaviour));
    // The behaviour is copied at this point; a change made during the thinking time counts from
    // the next decision.
    _AIBrainCorrutine = StartRoutine(Behave(_AIMatchBehaviour));
}

engine::Routine AIPlayer::Behave(AIMatchBehaviour behaviour) {
    const float thinking = engine::Random::Range(_minThinkingTime, _maxThinkingTime);
    co_await engine::Seconds(thinking);
    // The match may have ended during the wait, so the flag is checked again before shooting.
    if (!PlayingMatch) co_return;
    if (fair_) {
        auto target = fair_->Choose(ShooterView::Of(SnapshotOf(_Grid.Get())));
        MakeAttack(On(_Grid.Get(), target), false);
        co_return;
    }
    Player* player = opponent.Get();
    // Both boards are read after the wait, so the decision rests on their state at the moment of
    // firing. The first is the board under attack, the second the opponent's own grid, or an empty
    // state without one.
    AIRules::Decision d =
        AIRules::Decide(behaviour, SnapshotOf(_Grid.Get()), SnapshotOf(player ? player->_Grid.Get() : nullptr));
    MakeAttack(On(_Grid.Get(), d.target), d.bomb);
}

// This and the next three query a single rule on a fresh snapshot, without firing; the result is
// null when the rule yields no cell.
Square* AIPlayer::GetWaterTarget() { return On(_Grid.Get(), AIRules::GetWaterTarget(SnapshotOf(_Grid.Get()))); }
Square* AIPlayer::WaterByHittedShip() { return On(_Grid.Get(), AIRules::WaterByHittedShip(SnapshotOf(_Grid.Get()))); }
Square* AIPlayer::GetOccupiedTarget() { return On(_Grid.Get(), AIRules::GetOccupiedTarget(SnapshotOf(_Grid.Get()))); }
Square* AIPlayer::GetOccupiedFromHittedShip() {
    return On(_Grid.Get(), AIRules::GetOccupiedFromHittedShip(SnapshotOf(_Grid.Get())));
}

void AIPlayer::MakeAttack(Square* target, bool bomb) {
    _isAnimatingAttack = true;
    if (!target) {
        PauseTimer(true);
        engine::Log::Warning("NO MORE TARGETS");
        return;
    }
    // Bombs count here as well: three normal shots and one bomb make shotsFired 4 and bombsFired
    // 1.
    ++shotsFired;
    // The callback may run after an animation, when this player or the square could be gone. It
    // therefore holds references and does nothing if either is empty.
    engine::Ref<AIPlayer> self(this);
    engine::Ref<Square> aim(target);
    MatchAnimations* anim = MatchAnimations::Instance();

    if (bomb) {
        ++bombsFired;
        target->SetBombTargeting(true);
        auto land = [self, aim] {
            AIPlayer* me = self.Get();
            Square* centre = aim.Get();
            if (!me || !centre) return;
            centre->SetBombTargeting(false);
            GridPlayer* grid = me->_Grid.Get();
            std::vector<engine::Vec2Int> blast = Grid::GetSurroundingToAPoint(centre->GetPosition()).ToVector();
            blast.push_back(centre->GetPosition());
            if (grid) {
                // Reveals the full blast before the next loops touch a shield; clearing shields in
                // the same pass would leave later cells of a ship unprotected.
                for (engine::Vec2Int c : blast)
                    if (Square* s = grid->SquareOf(c)) s->RevealSquare(true);
                // The shield absorbed the whole blast; it is spent now.
                for (engine::Vec2Int c : blast)
                    for (auto& ref : grid->ShipsInGame)
                        if (ShipInGame* ship = ref.Get(); ship && ship->Shielded() && ship->ItsShipPArt(c))
                            ship->SetShielded(false);
            }
            // A bomb ends the turn whatever it uncovers, unlike a normal shot, which earns another
            // when RevealSquare returns true.
            me->EndTurnAfter(3.f);
        };
        if (anim) {
            anim->AtomicBombAttackAnimation(target, land);
        } else {
            // With no animations the attack lands at once, before MakeAttack returns.
            land();
        }
        return;
    }

    target->SetTargeting(true);
    auto land = [self, aim] {
        AIPlayer* me = self.Get();
        Square* s = aim.Get();
        if (!me || !s) return;
        s->SetTargeting(false);
        if (s->RevealSquare(false)) {
            me->ReplayTurn();
        } else {
            me->EndTurnAfter(1.f);
        }
    };
    if (anim) {
        // Without a user the plane of item 0 is used, and an unknown item passes a null plane.
        int skin = _User ? _User->AvatarShipID : 0;
        const ShipInfo* ship = DataAccess::ShipItemAt(skin);
        anim->BasicAttackAnimation(target, ship ? ship->PlaneData : nullptr, land);
    } else {
        land();
    }
}

}  // namespace Kelvast
