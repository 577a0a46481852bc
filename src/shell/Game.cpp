/*
 * Turns each activation of the match layer into one match start, deferred through a flag that
 * Update consumes.
 */
#include "shell/Game.h"

#include "audio/AudioClips.h"
#include "audio/AudioManager.h"
#include "engine/GameObject.h"
#include "match/MatchController.h"
#include "shell/GameManager.h"

namespace Kelvast {

void Game::OnEnable() {
    // GameManager announces a layer before it activates that layer's objects, so the subscription
    // below can miss the change that enabled this one.
    if (engine::GameObject* shop = _ShopButton.Get()) shop->SetActive(true);
    startPending_ = true;
    // The match music, faded in over the previous music.
    Orvanta::AudioManager* audio = Orvanta::AudioManager::Instance();
    GameManager* gm = GameManager::Instance();
    if (audio && gm) audio->PlayMusic(Orvanta::AudioClips::LoadMusic(gm->gameMusicClip), 1.f, 0.3f);
    subs_.Add(GameManager::OnLayerChanged, [this](Kelvast_Layer layer) {
        if (engine::GameObject* shop = _ShopButton.Get()) shop->SetActive(layer == Kelvast_Layer::Game);
    });
}

// Dropping the subscription here keeps repeated activations from stacking up handlers.
void Game::OnDisable() { subs_.Clear(); }

void Game::Update() {
    if (!startPending_) return;
    startPending_ = false;
    StartMatch();
}

void Game::StartMatch() {
    // A direct call also cancels the pending start, so Update does not start a second match.
    startPending_ = false;
    MatchController* controller = _MatchController.Get();
    if (!controller) controller = MatchController::Instance();
    if (controller) controller->StartGame();
}

void Game::PressHome() {
    if (GameManager* gm = GameManager::Instance()) gm->FadeToChangeLayer(Kelvast_Layer::MainMenu);
}

}  // namespace Kelvast
