/*
 * Plays one radar use from its appearance to its removal. Enabling it starts the ships' traces and
 * the centring, and Start begins the lifetime. It then ends either through KillMe, which also ends
 * the turn, or through OnDisable; whichever comes first sets killed_, and the other does nothing.
 */
#include "match/RadarEffect.h"

#include "engine/GameObject.h"
#include "match/GridPlayer.h"
#include "match/LocalPlayer.h"
#include "match/MatchController.h"
#include "match/ShipInGame.h"

namespace Kelvast {

namespace {
LocalPlayer* Local() {
    MatchController* mc = MatchController::Instance();
    return mc ? mc->localPlayer.Get() : nullptr;
}
}  // namespace

void RadarEffect::OnEnable() {
    StartRoutine(Centre());
    LocalPlayer* local = Local();
    GridPlayer* board = local ? local->_Grid.Get() : nullptr;
    if (!board) return;
    for (auto& ref : board->ShipsInGame)
        if (ShipInGame* s = ref.Get()) s->MarkRadarTrace();
}

void RadarEffect::Start() { StartRoutine(LifeTime()); }

void RadarEffect::OnDisable() {
    if (killed_) return;
    killed_ = true;
    world().Destroy(gameObject());
}

engine::Routine RadarEffect::Centre() {
    // Waits for the end of the frame, so the board's position is read after this frame's updates.
    // Each part keeps its own z and so its depth.
    co_await engine::EndOfFrame();
    LocalPlayer* local = Local();
    GridPlayer* board = local ? local->_Grid.Get() : nullptr;
    if (!board) co_return;
    // The scene is seen through one camera in world space: the board's position is where to centre.
    const engine::Vec3 at = board->transform().position();
    for (auto& ref : transformToCenter)
        if (engine::GameObject* g = ref.Get()) g->transform().SetPosition({at.x, at.y, g->transform().position().z});
}

engine::Routine RadarEffect::LifeTime() {
    co_await engine::Seconds(_LifeTime);
    KillMe();
}

void RadarEffect::KillMe() {
    if (killed_) return;
    // Set before Destroy, so that an OnDisable brought on by the removal returns at once.
    killed_ = true;
    if (LocalPlayer* local = Local()) local->EndTurn();
    world().Destroy(gameObject());
}

}  // namespace Kelvast
