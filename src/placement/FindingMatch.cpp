/*
 * Runs a timed routine that fills in both names and the avatar, then opens the next screen.
 * Enabling starts it, while disabling or the back button stops it through the shared handle
 * searchRoutine.
 */
#include "placement/FindingMatch.h"

#include "data/DataAccess.h"
#include "data/Screens.h"
#include "engine/World.h"

namespace Kelvast {

void FindingMatch::OnEnable() {
    StopRoutine(searchRoutine);
    searchRoutine = StartRoutine(Search());
}

void FindingMatch::OnDisable() { StopRoutine(searchRoutine); }

bool FindingMatch::Searching() const { return searchRoutine && world().IsRunning(searchRoutine); }

void FindingMatch::PressBackButton() {
    StopRoutine(searchRoutine);
    Screens::FadeToChangeLayer(Kelvast_Layer::MainMenu);
}

engine::Routine FindingMatch::Search() {
    if (engine::Text* player = _PlayerName.Get()) player->SetText(DataAccess::PlayerInfo().Name);
    DataAccess::GenerateNewRandomOpponent();
    if (const auto& opponent = DataAccess::OpponentInfo()) {
        if (engine::Text* name = _OpponentName.Get()) name->SetText(opponent->Name);
        const AvatarInfo* avatar = DataAccess::AvatarItemAt(opponent->AvatarID);
        // An avatar that is not found clears the picture, so the previous opponent's face does not
        // stay.
        if (engine::Image* picture = _OpponentAvatar.Get()) picture->SetSprite(avatar ? avatar->Sprite : nullptr);
    }
    co_await engine::Seconds(_WaitTime);
    // The handle is emptied first, so that if the screen change disables this component, OnDisable
    // does not stop the routine that is still executing.
    searchRoutine = {};
    Screens::OpenPreMatch();
}

}  // namespace Kelvast
