#include "shell/Game.h"

#include "match/MatchController.h"

namespace Kelvast {

void Game::OnEnable() { startPending_ = true; }

void Game::Update() {
    if (!startPending_) return;
    startPending_ = false;
    StartMatch();
}

void Game::StartMatch() {
    startPending_ = false;
    MatchController* controller = _MatchController.Get();
    if (!controller) controller = MatchController::Instance();
    if (controller) controller->StartGame();
}

}  // namespace Kelvast
