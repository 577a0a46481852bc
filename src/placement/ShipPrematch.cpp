/*
 * Moves and turns one ship of the placement board in answer to pointer events. Each change follows
 * the same order: the ship leaves the board, a target ShipData is built as a copy, and
 * PlaceShipOnGrid puts the ship back. Because the drag works on copies, _ShipData still holds the
 * last placement, to which a drop outside the board or an interrupted drag returns. _isMoving
 * marks a drag that really started, and the later drag handlers do their work only while it is
 * set.
 */
#include "placement/ShipPrematch.h"

#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/World.h"
#include "engine/ui/Camera.h"
#include "engine/tween/Tween.h"
#include "placement/GridPrematch.h"
#include "placement/PreMatchPanel.h"
#include "placement/SquarePrematch.h"
#include "data/Extensions.h"

namespace Kelvast {

// The base keeps the grid under a more general type, so the placement board is recovered by a
// cast. The result is null when no grid is set or it is of another kind, and callers test for
// that.
GridPrematch* ShipPrematch::Board() const { return dynamic_cast<GridPrematch*>(_Grid.Get()); }

void ShipPrematch::Initialize(const Kelvast::ShipData& shipData, GridPrematch* grid) {
    _preMatchPanel = PreMatchPanel::Instance();
    // A picture set in the scene wins; only an empty field falls back to the image on this object.
    if (!_image) _image = GetComponent<engine::Image>();
    SetShipData(shipData);
    _Grid = grid;
    UpdateShipPosition();
    UpdateShipRotation();
}

void ShipPrematch::UpdateShipColor(bool validPosition) {
    valid_ = validPosition;
    if (engine::Image* img = _image.Get()) img->SetColor(validPosition ? VALID_COLOR : INVALID_COLOR);
}

void ShipPrematch::FinishAnimations() { engine::Tween::Kill(gameObject(), true); }

// A small settle when the ship lands.
void ShipPrematch::Pop() {
    // Callers run FinishAnimations first, so two landings in quick succession do not leave two
    // tweens fighting over the scale.
    engine::Tween::Scale(gameObject(), 1.f, 0.15f).From(1.12f).SetEase(engine::Ease::OutBack);
}

void ShipPrematch::DestroyPreview() {
    if (engine::Image* preview = _previewShipImage.Get()) world().Destroy(preview->gameObject());
    // Cleared after the destroy, so a second call finds nothing to destroy.
    _previewShipImage = nullptr;
}

void ShipPrematch::OnBeginDrag(engine::PointerEventData& e) {
    FinishAnimations();
    // Set before the tests below, so that even a refused drag keeps a click from turning the ship.
    _inputIsDrag = true;
    if (_isMoving) return;
    GridPrematch* board = Board();
    if (!board || board->IsLayingOut()) return;
    _isMoving = true;
    // Measured from where the finger went down, so the ship stays where it was grabbed although the
    // drag is only recognised a few pixels later.
    engine::Camera* cam = engine::Camera::main();
    const engine::Vec3 grabbed = cam ? cam->ScreenToWorldPoint(e.pressPosition) : e.worldPosition;
    // With the ship at x 5 and the press at x 4.8 the offset is 0.2, so a pointer at x 7 later
    // puts the ship at 7.2.
    _movingOffset = transform().position() - grabbed;
    // Off the board for the length of the drag, so the ship does not block its own fit test in
    // OnDrag.
    board->RemoveShipFromGrid(this);
    engine::Image* own = _image.Get();
    // Hidden by alpha only: switching this object off would run OnDisable and end the drag.
    if (own) own->SetAlpha(0.f);

    // The preview: the ship's picture alone, under the same parent, snapped to the squares.
    engine::GameObject* parent = gameObject()->parent();
    engine::GameObject* g = world().CreateUI("ShipPreview", parent);
    auto* preview = g->AddComponent<engine::Image>();
    if (own) {
        engine::Transform& from = own->transform();
        g->transform().SetSizeDelta(from.sizeDelta());
        g->transform().SetPivot(from.pivot());
        preview->SetSprite(own->sprite());
        preview->SetPreserveAspect(own->preserveAspect());
        preview->SetSortingOrder(own->sortingOrder() + 1);
    }
    // The preview lies near the pointer and must not take the events meant for the ship.
    preview->SetRaycastTarget(false);
    preview->SetColor(PREVIEW_COLOR);
    g->transform().SetPosition(transform().position());
    // World rotation minus the parent's gives the local one: a ship at 90 under a parent at 30
    // gets 60, which shows as 90 again.
    g->transform().SetLocalRotation(transform().rotation() - (parent ? parent->transform().rotation() : 0.f));
    _previewShipImage = preview;
}

void ShipPrematch::OnDrag(engine::PointerEventData& e) {
    if (!_isMoving) return;
    // The dragged ship is off the board, so the fleet is incomplete and the match must not start.
    if (PreMatchPanel* panel = _preMatchPanel.Get()) panel->UpdateReadyButton(false);
    GridPrematch* board = Board();
    if (!board) return;
    transform().SetPosition(e.worldPosition + _movingOffset);
    SquarePrematch* square = board->GetValidSquareInsideGrid(transform().position(), _ShipData.size_, _ShipData.direction_);
    // With no square to snap to, the preview and the markers stay at their last place.
    if (!square) return;
    Kelvast::ShipData target(_ShipData.size_, square->GetPosition(), _ShipData.direction_);
    if (engine::Image* preview = _previewShipImage.Get()) {
        engine::Vec2 at = square->GetWorldPosition();
        preview->transform().SetPosition({at.x, at.y, 0.f});
        preview->SetColor(board->CanBePlacedOnGrid(target) ? PREVIEW_FITS_COLOR : PREVIEW_BLOCKED_COLOR);
    }
    board->UpdateVisiblyOccupiedCoordinates(Grid::GetOccupiedCoordinatesByShipData(target, true));
}

void ShipPrematch::OnEndDrag(engine::PointerEventData&) {
    FinishAnimations();
    _inputIsDrag = false;
    if (!_isMoving) return;
    _isMoving = false;
    DestroyPreview();
    GridPrematch* board = Board();
    if (!board) return;
    // Starts from the last placement, so a drop without a valid square sends the ship back. The
    // fit is not tested here; a blocked drop is placed all the same.
    Kelvast::ShipData target = _ShipData;
    if (SquarePrematch* square =
            board->GetValidSquareInsideGrid(transform().position(), _ShipData.size_, _ShipData.direction_)) {
        target.originSquare_ = square->GetPosition();
    }
    // VALID_COLOR has alpha 1, so this also undoes the hiding from OnBeginDrag. It comes before
    // the placement so that a colour given to the ship there is kept.
    if (engine::Image* own = _image.Get()) own->SetColor(VALID_COLOR);
    board->PlaceShipOnGrid(this, target);  // moves the ship onto its square
    board->ClearVisiblyOccupiedCoordinates();
    Pop();
}

void ShipPrematch::OnPointerClick(engine::PointerEventData&) {
    if (_inputIsDrag || _isMoving) return;
    Turn();
}

void ShipPrematch::Turn() {
    GridPrematch* board = Board();
    if (!board || board->IsLayingOut()) return;
    FinishAnimations();
    board->RemoveShipFromGrid(this);
    Kelvast::ShipData target = _ShipData;
    target.direction_ = Extensions::Previous(_ShipData.direction_);
    // The ship may reach over the edge in its new direction, so the origin is moved inward before
    // the placement.
    target.originSquare_ = GridPrematch::PullInside(_ShipData.originSquare_, target.size_, target.direction_);
    board->PlaceShipOnGrid(this, target);
    Pop();
}

void ShipPrematch::OnDisable() {
    // A drag cut short by leaving the screen: the ship goes back on the board where it was.
    if (!_isMoving) return;
    _isMoving = false;
    _inputIsDrag = false;
    DestroyPreview();
    if (engine::Image* own = _image.Get()) own->SetColor(VALID_COLOR);
    if (GridPrematch* board = Board()) {
        // _ShipData was not changed by the drag, so this is the placement from before it.
        board->PlaceShipOnGrid(this, _ShipData);
        board->ClearVisiblyOccupiedCoordinates();
    }
}

}  // namespace Kelvast
