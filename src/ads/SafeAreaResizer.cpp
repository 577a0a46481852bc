/*
 * Fits a panel to the screen's safe area and can draw black covers over the rest. One shared
 * Screen holds the size and the safe rectangle: SetInsets writes it, ShowCoveredParts turns it
 * back into insets, and each resizer compares it with the last area it applied. The covers are
 * built from the values at the time of the call, so the insets must be set first.
 */
#include "ads/SafeAreaResizer.h"

#include <algorithm>

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/World.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"

namespace Orvanta {

SafeAreaResizer::Screen& SafeAreaResizer::CurrentScreen() {
    // One instance for the whole program, starting with a safe area equal to the full screen.
    static Screen screen;
    return screen;
}

bool SafeAreaResizer::SetInsets(float top, float bottom, float left, float right) {
    Screen& s = CurrentScreen();
    top = std::max(0.f, top), bottom = std::max(0.f, bottom), left = std::max(0.f, left), right = std::max(0.f, right);
    // A refusal leaves the earlier safe area untouched. On a height of 1920, top 1000 with bottom
    // 920 is refused, so width and height stay above 0.
    if (top + bottom >= s.height || left + right >= s.width) return false;
    // With top 100, bottom 50 and no side insets this is {0, 50, 1080, 1770}.
    s.safeArea = {left, bottom, s.width - left - right, s.height - top - bottom};
    return true;
}

void SafeAreaResizer::ShowCoveredParts(engine::World& world) {
    const Screen& s = CurrentScreen();
    const engine::Rect& a = s.safeArea;
    const float top = s.height - a.y - a.height, bottom = a.y, left = a.x, right = s.width - a.x - a.width;
    if (top <= 0 && bottom <= 0 && left <= 0 && right <= 0) return;
    engine::World::BuildScope scope(world);
    engine::GameObject* root = engine::Canvas::CreateOverlay(world, "SafeAreaCover", 32000)->gameObject();
    root->DontDestroyOnLoad();
    auto band = [&](const char* name, engine::Vec2 centre, engine::Vec2 size, float radius) {
        if (size.x <= 0 || size.y <= 0) return;
        engine::GameObject* g = world.CreateUI(name, root);
        // Both anchors sit in the bottom-left corner, so centre is counted in canvas pixels from
        // there.
        g->transform().SetAnchors({0, 0}, {0, 0});
        g->transform().SetAnchoredPosition(centre);
        g->transform().SetSizeDelta(size);
        auto* img = g->AddComponent<engine::Image>();
        img->SetColor(engine::Color(0, 0, 0, 1));
        // The covers take no pointer hits, so taps on them still reach the interface below.
        img->SetRaycastTarget(false);
        if (radius > 0) img->SetCornerRadius(radius);
    };
    // Thin status-bar bands, and the camera's notch hanging from the top edge into the inset.
    band("Top", {s.width / 2, s.height - top * 0.25f}, {s.width, top * 0.5f}, 0);
    // For a top inset of 100 the notch is 388.8 wide and 100 high with corner radius 45, while the
    // band above it fills just the outer 50.
    band("Notch", {s.width / 2, s.height - top / 2}, {s.width * 0.36f, top}, top * 0.45f);
    band("Bottom", {s.width / 2, bottom * 0.25f}, {s.width, bottom * 0.5f}, 0);
    band("Left", {left / 2, s.height / 2}, {left, s.height}, 0);
    band("Right", {s.width - right / 2, s.height / 2}, {right, s.height}, 0);
}

void SafeAreaResizer::Awake() {
    if (!transform().isRect()) {
        engine::Log::Error("[SafeAreaResizer] cannot apply the safe area: \"" + gameObject()->name() +
                           "\" has no layout rectangle");
        // Panel is still null on this path, so a Refresh that runs before the object is gone does
        // nothing.
        world().Destroy(gameObject());
        return;
    }
    Panel = &transform();
    // With no offset and no extra size, the panel's edges lie exactly on its anchors, so Refresh
    // has to move only those.
    Panel->SetAnchoredPosition({0, 0});
    Panel->SetSizeDelta({0, 0});
    Refresh();
}

void SafeAreaResizer::Refresh() {
    if (!Panel) return;
    const Screen& s = CurrentScreen();
    const engine::Rect& a = s.safeArea;
    // LastSafeArea starts with zero width and height, which SetInsets never produces, so the first
    // call applies the anchors.
    if (a.x == LastSafeArea.x && a.y == LastSafeArea.y && a.width == LastSafeArea.width && a.height == LastSafeArea.height)
        return;
    LastSafeArea = a;
    // The area {0, 50, 1080, 1770} on 1080 x 1920 gives anchors from (0, 0.026) to (1, 0.948).
    Panel->SetAnchors({a.x / s.width, a.y / s.height}, {(a.x + a.width) / s.width, (a.y + a.height) / s.height});
}

}  // namespace Orvanta
