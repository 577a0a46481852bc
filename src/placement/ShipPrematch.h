#pragma once
// One ship of the placement board. A drag moves it: the ship follows the pointer unseen while a preview
// snaps to the squares, green where the ship fits and red where it does not, and the dropped ship is
// placed where it lands (red if that breaks the rule). A tap turns it clockwise about its origin square.
#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/ui/Image.h"
#include "match/Ship.h"

namespace Kelvast {

class GridPrematch;
class PreMatchPanel;

class ShipPrematch : public Ship {
public:
    static constexpr engine::Color VALID_COLOR{1, 1, 1, 1};
    static constexpr engine::Color INVALID_COLOR{1, 0, 0, 1};
    static constexpr engine::Color PREVIEW_COLOR{1, 0, 1, 1};
    static constexpr engine::Color PREVIEW_FITS_COLOR{0, 1, 0, 1};
    static constexpr engine::Color PREVIEW_BLOCKED_COLOR{1, 0, 0, 1};

    // Scene field: the ship's own picture (on this object or a child).
    engine::Ref<engine::Image> _image;

    bool _isMoving = false;
    bool _inputIsDrag = false;
    engine::Vec3 _movingOffset;
    engine::Ref<PreMatchPanel> _preMatchPanel;
    engine::Ref<engine::Image> _previewShipImage;

    // Takes the panel, stores the placement and the board, and moves and turns the ship to it.
    void Initialize(const Kelvast::ShipData& shipData, GridPrematch* grid);
    void UpdateShipColor(bool validPosition);
    bool validPosition() const { return valid_; }

    unsigned HandledPointerEvents() const override {
        return engine::kPointerDown | engine::kPointerClick | engine::kPointerBeginDrag | engine::kPointerDrag |
               engine::kPointerEndDrag;
    }
    void OnPointerDown(engine::PointerEventData&) override { _inputIsDrag = false; }
    void OnPointerClick(engine::PointerEventData&) override;
    void OnBeginDrag(engine::PointerEventData& e) override;
    void OnDrag(engine::PointerEventData& e) override;
    void OnEndDrag(engine::PointerEventData& e) override;

    // A tap: the previous direction in declaration order, the origin pulled inward, no fit test.
    void Turn();

protected:
    void OnDisable() override;

private:
    GridPrematch* Board() const;
    void FinishAnimations();
    void Pop();
    void DestroyPreview();
    bool valid_ = true;
};

}  // namespace Kelvast
