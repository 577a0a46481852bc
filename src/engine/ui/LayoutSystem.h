#pragma once
// The layout pass of every frame: installed by the engine at FramePhase::BeforeRender.
namespace engine {

class World;

class LayoutSystem {
public:
    // Adds the pass to the world's frame; returns the hook id.
    static int Install(World& world);
    // Lays out everything now, changed or not (tests, and code that needs positions at once).
    static void ForceLayout(World& world);
    // The pass a frame runs: applies only what changed.
    static void Update(World& world);
};

}  // namespace engine
