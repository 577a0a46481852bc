#pragma once
// With --powerups the local side also buys power-ups: at the start of some of its turns it presses a
// random power-up button the balance can pay, then plays it like a player would (a bomb on an inner
// square, a shield on its first ship that can take one, and no shots while the radar shows).
#include <vector>

#include "engine/Component.h"
#include "engine/Object.h"

namespace Kelvast {
class LocalPlayer;
class PowerUp;
struct MatchObjects;
}  // namespace Kelvast

namespace sim {

class SimBot;

class PowerUpBot : public engine::Component {
public:
    engine::Ref<Kelvast::LocalPlayer> player;
    engine::Ref<SimBot> shooter;  // held back while the radar shows
    std::vector<engine::Ref<Kelvast::PowerUp>> buttons;
    float chance = 0.3f;  // of trying a power-up at the start of a turn

    // The three coin buttons of the match screen, under the match layer.
    static std::vector<engine::Ref<Kelvast::PowerUp>> MakeButtons(engine::World& world, engine::GameObject* matchRoot);

    int ExecutionOrder() const override { return -10; }  // before the shooting bot

protected:
    void Update() override;

private:
    bool wasMyTurn_ = false;
};

}  // namespace sim
