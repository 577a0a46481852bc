/*
 * Carries one match from setup to its stored result and announces each stage through static
 * events. StartGame links the two participants, has each set up its board and starts the local
 * player's turn directly; later changes go through SwitchTurn, whose event makes the next player
 * start. ShipSinked ends the match once the attacker's board has nothing left afloat. Each board
 * holds the fleet its owner shoots at, not the owner's own, and both the end test and the counts
 * in Summary rest on that.
 */
#include "match/MatchController.h"

#include "data/DataAccess.h"
#include "engine/Log.h"
#include "engine/Prefs.h"
#include "match/AIPlayer.h"
#include "match/GridPlayer.h"
#include "match/LocalPlayer.h"
#include "data/MatchServices.h"
#include "match/ShipInGame.h"
#include "data/Screens.h"
#include "data/SoundClips.h"

namespace Kelvast {

void MatchController::Awake() {
    Singleton<MatchController>::Awake();
    if (!IsRegisteredInstance()) return;
    // The source looks the controller up on each call instead of capturing this, so a query made
    // after the controller is gone gets nullopt and not a dangling pointer.
    MatchSummary::SetSource([]() -> std::optional<MatchSummary> {
        MatchController* mc = Instance();
        if (!mc) return std::nullopt;
        return mc->Summary();
    });
}

MatchSummary MatchController::Summary() const {
    MatchSummary s;
    s.LocalWinner = LocalWinner;
    s.atomicBombUsed = atomicBombUsed;
    s.shieldUsed = shieldUsed;
    s.radarUsed = radarUsed;
    s.powerUpUsed = powerUpUsed;
    s.startTime = startTime;
    // The local player shoots at the computer's fleet; the computer at the player's own.
    auto count = [](Player* player, bool sunk) {
        int n = 0;
        GridPlayer* board = player ? player->_Grid.Get() : nullptr;
        if (board)
            for (auto& ref : board->ShipsInGame)
                if (ShipInGame* ship = ref.Get(); ship && ship->_Sunk == sunk) ++n;
        return n;
    };
    s.enemyShipsSunk = count(localPlayer.Get(), true);
    s.ownShipsAfloat = count(aiPlayer.Get(), false);
    return s;
}

void MatchController::StartGame() {
    OnMatchStart.Invoke();
    startTime = engine::Clock::UtcNow();
    LocalPlayer* local = localPlayer.Get();
    AIPlayer* ai = aiPlayer.Get();
    if (!local || !ai) {
        engine::Log::Error("[MatchController.StartGame] ERROR: both participants must be set");
        return;
    }
    local->opponent = ai;
    ai->opponent = local;
    if (!DataAccess::OpponentInfo()) DataAccess::GenerateNewRandomOpponent();
    ai->Initialize(DataAccess::LocalPlayerShips(), *DataAccess::OpponentInfo());
    ai->SetAIBehaviour(CalculateDificulty());
    local->Initialize(DataAccess::AIPlayerShips(), DataAccess::PlayerInfo());
    local->PlayingMatch = true;
    ai->PlayingMatch = true;
    currentTurnPlayer = local;
    // Initialize has to come first, because StartTurn does nothing unless PlayingMatch is set and
    // isMyTurn is clear. No OnSwitchTurn is raised here for the opening turn.
    local->StartTurn();
}

void MatchController::SwitchTurn() {
    // The second test keeps an empty current player from matching an empty localPlayer, since both
    // would give null.
    if (currentTurnPlayer.Get() == localPlayer.Get() && localPlayer) {
        currentTurnPlayer = aiPlayer.Get();
    } else {
        currentTurnPlayer = localPlayer.Get();
    }
    OnSwitchTurn.Invoke(currentTurnPlayer.Get());
}

void MatchController::ShipSinked(Player* player, const ShipData& shipData) {
    OnShipSinked.Invoke(player, shipData);
    GridPlayer* board = player ? player->_Grid.Get() : nullptr;
    if (board) {
        for (auto& ref : board->ShipsInGame)
            if (ShipInGame* s = ref.Get(); s && !s->_Sunk) return;
    }
    engine::Prefs::Group oneCommit;  // the match played and its victory or defeat are stored together
    DataAccess::AddMatchPlayed(1);
    OnMatchOver.Invoke();
    if (LocalPlayer* local = localPlayer.Get()) local->PlayingMatch = false;
    if (AIPlayer* ai = aiPlayer.Get()) ai->PlayingMatch = false;

    const bool localWon = player != nullptr && player == localPlayer.Get();
    SoundClips* clips = SoundClips::Scene();
    std::string clip;
    if (localWon) {
        DataAccess::AddVictory(1);
        if (clips) clip = clips->winClip;
    } else {
        DataAccess::AddDefeat(1);
        if (clips) clip = clips->loseClip;
    }
    if (!clip.empty()) MatchServices::PlaySound(clip, 1.f);
    // Set before the layer changes, because Summary copies it and a window of the new layer may
    // ask at once.
    LocalWinner = localWon;
    Screens::ChangeLayer(localWon ? Kelvast_Layer::Win : Kelvast_Layer::Lose);
}

AIMatchBehaviour MatchController::CalculateDificulty() {
    const int played = DataAccess::GetMatchPlayed();
    const int victories = DataAccess::GetVictories();
    // Fewer than two matches or no victory skips the ratio, which also rules out a division by
    // zero. Past that the bound is strict: 9 wins in 10 give 0.9 and CloseDefeat, 19 in 20 give
    // 0.95 and CloseVictory.
    if (played < 2 || victories < 1) return AIMatchBehaviour::CloseDefeat;
    if (static_cast<double>(victories) / static_cast<double>(played) > 0.9) return AIMatchBehaviour::CloseVictory;
    return AIMatchBehaviour::CloseDefeat;
}

}  // namespace Kelvast
