#pragma once
// The radar power-up on the screen: when it appears every ship of the computer's fleet, sunk or
// afloat, shows its radar trace (3 s later, blinking for 3 s); after _LifeTime seconds the local
// player's turn ends and the effect removes itself. Hidden before that (the match layer left), it
// belongs to an abandoned match: it removes itself at once and ends no turn, so that no picture of it is
// left for a later match.
#include <vector>

#include "engine/Component.h"
#include "engine/Object.h"
#include "engine/Routine.h"

namespace Kelvast {

class RadarEffect : public engine::Component {
public:
    float _LifeTime = 4.f;
    // Parts of the radar picture centred over the local player's board.
    std::vector<engine::Ref<engine::GameObject>> transformToCenter;

    void KillMe();

protected:
    void OnEnable() override;
    void Start() override;
    void OnDisable() override;

private:
    engine::Routine Centre();
    engine::Routine LifeTime();
    bool killed_ = false;
};

}  // namespace Kelvast
