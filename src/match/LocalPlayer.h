#pragma once
// The human side of a match: a touched square becomes a normal shot or the centre of an armed atomic
// bomb; the power-up buttons arm the bomb and the shield; when the turn time runs out the turn is played
// automatically.
#include "engine/Event.h"
#include "engine/Object.h"
#include "engine/World.h"
#include "data/AttackType.h"
#include "match/Player.h"

namespace Kelvast {

class Square;
class ShipCounts;

class LocalPlayer : public Player {
public:
    // Scene fields.
    engine::Template Radar_Prefab;
    engine::Ref<Kelvast::ShipCounts> ShipCounts;

    bool _bombSelectionActive = false;
    bool _shieldSelectionActive = false;

    static inline engine::Event<> OnBombSelected;
    static inline engine::Event<> OnBombUsed;

    void Initialize(ShipDataList shipsData, const UserInfo& user) override;
    void OnSquareSelected(Square* square);
    void NormalAttack(Square* square);
    void BombAttack(Square* square);
    void UsePowerUp(AttackType attackType);
    void OnShieldUsed();
    void TimeOver() override;
    void OnPlayerChange(Player* player);

protected:
    void OnEnable() override;
    void OnDisable() override;
    bool TimerHeldByTutorial() const override;
};

}  // namespace Kelvast
