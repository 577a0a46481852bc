#pragma once
// A world with an overlay canvas, the event system run at the start of every frame and the layout pass
// before rendering: what the engine installs, without the engine.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/EventSystem.h"
#include "engine/Input.h"
#include "engine/Render.h"
#include "engine/Time.h"
#include "engine/World.h"
#include "engine/ui/Camera.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/LayoutSystem.h"

namespace uitest {

using namespace engine;

class UiTest : public ::testing::Test {
protected:
    void SetUp() override {
        Time::Reset();
        Input::Reset();
        EventSystem::Reset();
        TextMeasurer::Install(nullptr);
        world.AddFrameHook(FramePhase::BeginFrame, [this] { EventSystem::Process(world); });
        LayoutSystem::Install(world);
        canvas = Canvas::CreateOverlay(world, "Canvas")->gameObject();
    }
    void TearDown() override {
        world.Clear();  // while the test's own members are still alive for listeners
        Input::Reset();
        EventSystem::Reset();
    }

    void Step(int frames = 1, float dt = 1.f / 60) {
        for (int i = 0; i < frames; ++i) world.Frame(dt);
    }

    // A rectangle centred at `center`, measured from its parent's bottom-left corner (on the canvas:
    // screen pixels), optionally with a touchable image.
    GameObject* Box(const std::string& name, GameObject* parent, Vec2 center, Vec2 size, bool image = true) {
        GameObject* g = world.CreateUI(name, parent ? parent : canvas);
        Transform& t = g->transform();
        t.SetAnchors({0, 0}, {0, 0});
        t.SetPivot({0.5f, 0.5f});
        t.SetAnchoredPosition(center);
        t.SetSizeDelta(size);
        if (image) g->AddComponent<Image>();
        return g;
    }

    void Tap(Vec2 p) {
        Input::PushPointerDown(0, p);
        Input::PushPointerUp(0, p);
        Step();
    }
    // Press, move in `steps` frames, release; one pointer event per frame.
    void Drag(Vec2 from, Vec2 to, int steps = 5, bool release = true) {
        Input::PushPointerDown(0, from);
        Step();
        for (int i = 1; i <= steps; ++i) {
            Input::PushPointerMove(0, Vec2::Lerp(from, to, static_cast<float>(i) / steps));
            Step();
        }
        if (release) {
            Input::PushPointerUp(0, to);
            Step();
        }
    }

    Vec2 Center(GameObject* g) const { return g->transform().position().xy(); }

    World world;
    GameObject* canvas = nullptr;
};

}  // namespace uitest
