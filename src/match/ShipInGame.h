#pragma once
// A ship during a match: counts its hits, sinks (revealing its ring as water), carries a shield and
// shows the radar trace. On the local player's board the computer's ships stay unseen until they sink.
#include "engine/Object.h"
#include "match/Ship.h"

namespace Kelvast {

class GridPlayer;
class Player;

class ShipInGame : public Ship {
public:
    // Scene fields (all optional).
    engine::Ref<engine::GameObject> _ShipImage;
    engine::Ref<engine::GameObject> _ShadowImage;
    engine::Ref<engine::GameObject> _SunkImage;  // the wreck; may have several child pieces
    engine::Ref<engine::GameObject> _Shield;
    engine::Ref<engine::GameObject> _SelectOutline;
    engine::Ref<engine::GameObject> _RadarTrace;

    // State.
    engine::Ref<Player> _Player;  // the owner of the board: the attacker of this ship
    bool _WaitingForShield = false;
    bool _Shielded = false;
    bool _Sunk = false;
    int _PartsHit = 0;

    Kelvast::GridPlayer* GridPlayer() const;
    bool Shielded() const { return _Shielded; }
    // Takes the value at once; the bubble grows (0.2 s, out-back) or shrinks (0.2 s, in-back, then shown
    // or hidden as the flag is at that moment).
    void SetShielded(bool shielded);

    void Initialize(const Kelvast::ShipData& shipData, Grid* grid);
    void MakeInvisibel();
    void UpdateShipRotation() override;
    void Hit();
    bool ItsShipPArt(engine::Vec2Int coordenate) const;
    void SinkShip();
    void SetShield();
    void SetWaitingForShield();
    void EndWaitingForShield();
    void MarkRadarTrace();

    unsigned HandledPointerEvents() const override { return engine::kPointerDown; }
    void OnPointerDown(engine::PointerEventData&) override { SetShield(); }

protected:
    void Start() override;
};

}  // namespace Kelvast
