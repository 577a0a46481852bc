#pragma once
// The row of icons that shows which of the computer's ships are still afloat, largest first.
#include <vector>

#include "engine/Component.h"
#include "engine/Event.h"
#include "engine/Object.h"
#include "engine/World.h"
#include "data/ShipData.h"

namespace Kelvast {

class Player;

struct ShipCount {
    engine::Ref<engine::GameObject> shipCountImage;  // null when the scene gave no icon template
    int size = 0;
    bool sunk = false;
};

class ShipCounts : public engine::Component {
public:
    engine::Ref<engine::GameObject> _CounterParent;
    engine::Template Ship_x1, Ship_x2, Ship_x3, Ship_x4;

    std::vector<ShipCount> shipCounts;

    void SpawnShipsCounts(const std::vector<ShipData>& shipsData);
    // Only a computer ship sunk by the local player greys an icon: the first afloat one of its size.
    void OnShipSinked(Player* player, const ShipData& shipData);
    // The icons grow (shrink) vertically over fadeTime, each 0.02 s after the one before.
    void FadeIn(float fadeTime);
    void FadeOut(float fadeTime);

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    void Fade(float fadeTime, bool in);
    engine::Subscriptions subscriptions_;
};

}  // namespace Kelvast
