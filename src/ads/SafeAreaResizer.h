#pragma once
// Keeps its panel (a layout rectangle, normally stretched over its canvas) inside the screen's safe
// area: the part of the screen that no notch, rounded corner or system bar covers. Every frame, when
// the safe area differs from the last one applied, the panel's anchors become the safe area's share of
// the screen.
//
// The screen here is the game's 1080 x 1920 canvas; its safe area is the canvas less the insets of a
// setting (the executable's --safe-area top,bottom,left,right in canvas pixels), so that a phone's
// notch can be tried on the desktop. Rectangles count from the bottom-left corner, as the platforms do.
#include "engine/Component.h"
#include "engine/Math.h"

namespace engine {
class World;
}

namespace Orvanta {

class SafeAreaResizer : public engine::Component {
public:
    struct Screen {
        float width = 1080, height = 1920;
        engine::Rect safeArea{0, 0, 1080, 1920};
    };
    static Screen& CurrentScreen();
    // The canvas less these insets (negative ones read as 0; insets that leave nothing are refused).
    static bool SetInsets(float top, float bottom, float left, float right);
    // Draws what covers the screen outside the safe area (black bands, a camera notch at the top) above
    // everything, as a phone's glass would; kept across scene loads. Nothing when the safe area is the
    // whole screen.
    static void ShowCoveredParts(engine::World& world);

    engine::Rect LastSafeArea{0, 0, 0, 0};

protected:
    void Awake() override;
    void Update() override { Refresh(); }

private:
    void Refresh();
    engine::Transform* Panel = nullptr;
};

}  // namespace Orvanta
