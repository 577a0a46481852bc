#pragma once
// A canvas is a drawing layer. A root canvas in overlay mode covers the screen: its rectangle is the
// 1080 x 1920 logical canvas and the positions of its children are canvas pixels (origin bottom-left).
// A world-space canvas is an ordinary object in the world (give it a small scale such as 0.01).
// A nested canvas with overrideSorting draws its subtree as a layer of its own, in sorting order.
#include "engine/Component.h"

namespace engine {

enum class CanvasRenderMode { ScreenSpaceOverlay, WorldSpace };

class Canvas : public Component {
public:
    Canvas() : Component(kDrawCanvas) {}
    CanvasRenderMode renderMode = CanvasRenderMode::ScreenSpaceOverlay;
    int sortingOrder = 0;
    bool overrideSorting = false;  // for nested canvases

    bool isRootCanvas() const;
    // Sorting order as drawn: a nested canvas without overrideSorting takes its parent canvas's.
    int EffectiveSortingOrder() const;

    // Makes the object an overlay canvas covering the screen (call on a root object).
    static Canvas* CreateOverlay(World& world, const std::string& name, int sortingOrder = 0);

protected:
    void Awake() override;
};

// Alpha, touch blocking and interactability for a subtree (what a fading panel uses).
class VisualGroup : public Component {
public:
    VisualGroup() : Component(kDrawVisualGroup) {}
    float alpha = 1;
    bool interactable = true;
    bool blocksRaycasts = true;
    bool ignoreParentGroups = false;

    // The combined values of this object and its ancestors.
    static float EffectiveAlpha(const GameObject* g);
    static bool EffectiveInteractable(const GameObject* g);
    static bool EffectiveBlocksRaycasts(const GameObject* g);
};

// Draws every graphic below it in grey (a locked store item) while its effect factor is above 0.
class GreyEffect : public Component {
public:
    GreyEffect() : Component(kDrawGrey) {}
    float effectFactor = 1;
};

// Clips the graphics below it to its rectangle (the viewport of a scroll view).
class RectMask : public Component {
public:
    RectMask() : Component(kDrawMask) {}
};

}  // namespace engine
