#pragma once
// A burst of confetti for a celebration (the win window): `count` pieces thrown up and out from the
// object's position, tumbling as they fall and fading at the end. The burst removes itself, pieces and
// all, once the last piece has faded.
//
//   auto* burst = world.Create("Confetti", window)->AddComponent<ConfettiBurst>();
//   burst->pieces = {...};  // or let the scene's confetti template fill them in
#include <vector>

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Resources.h"

namespace Kelvast {

class ConfettiBurst : public engine::Component {
public:
    std::vector<engine::SpritePtr> pieces;  // shapes, used in turn (plain squares when empty)
    std::vector<engine::Color> colours;     // tints, used in turn (white when empty)
    int count = 48;
    float duration = 2.2f;   // seconds from the throw to the last piece gone
    float spread = 2.6f;     // how far sideways a piece may land (world units)
    float rise = 2.2f;       // how high the highest piece is thrown
    float fall = 6.f;        // how far below the start the pieces end
    engine::Vec2 pieceSize{0.22f, 0.22f};
    int sortingOrder = 40;

    int PiecesAlive() const;

protected:
    void Start() override;
};

}  // namespace Kelvast
