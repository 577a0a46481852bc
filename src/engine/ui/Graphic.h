#pragma once
// Base of everything drawn: images, texts, particles. A graphic draws its rectangle (its transform's rect)
// and may be hit by the pointer when raycastTarget is on.
#include "engine/Component.h"
#include "engine/Render.h"

namespace engine {

class Canvas;

// How a graphic maps its own space to the screen, and what it inherits from above.
struct DrawContext {
    bool worldSpace = false;  // seen through the main camera
    float alpha = 1;          // product of the visual groups above
    bool grey = false;        // a grey effect above
    std::optional<Rect> clip;
    Vec2 ToScreen(Vec3 world) const;
};

class Graphic : public Component {
public:
    Graphic() : Component(kDrawGraphic) {}
    Color color() const { return color_; }
    void SetColor(Color c) { color_ = c; }
    float alpha() const { return color_.a; }
    void SetAlpha(float a) { color_.a = a; }
    // A multiplier on the colour for state feedback (a pressed or disabled button), kept apart from the
    // colour the game sets so that neither overwrites the other.
    Color tint() const { return tint_; }
    void SetTint(Color c) { tint_ = c; }
    bool raycastTarget() const { return raycastTarget_; }
    void SetRaycastTarget(bool on) { raycastTarget_ = on; }
    // Order among world-space graphics and canvases (higher draws later); ignored inside canvases.
    int sortingOrder() const { return sortingOrder_; }
    void SetSortingOrder(int order) { sortingOrder_ = order; }

    // Adds this graphic's items to the list.
    virtual void Populate(std::vector<DrawItem>& out, const DrawContext& ctx) const;

protected:
    // The rectangle's corners in screen space.
    void ScreenCorners(const DrawContext& ctx, Vec2 out[4]) const;
    DrawItem BaseItem(const DrawContext& ctx) const;

    Color color_ = Color::White();
    Color tint_ = Color::White();
    bool raycastTarget_ = true;
    int sortingOrder_ = 0;
};

}  // namespace engine
