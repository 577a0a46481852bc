/*
 * Feeds raw pointer and key events into Input and checks what components receive. Pushing only
 * queues an event; delivery happens when world.Frame runs the BeginFrame hook, which calls
 * EventSystem::Process, so pointer counters are read after a frame. Input, EventSystem and Time
 * keep static state, which the fixture resets before each test. The sorting test skips the frame
 * and asks EventSystem::Raycast directly.
 */
#include <gtest/gtest.h>

#include "engine/EventSystem.h"
#include "engine/Input.h"
#include "engine/Time.h"
#include "engine/World.h"
#include "engine/ui/Camera.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"

using namespace engine;

namespace {

// Counts the pointer events it receives.
class Tap : public Component {
public:
    // The drag bits depend on draggable, so a test sets it before the frame that processes the
    // events.
    unsigned HandledPointerEvents() const override {
        return kPointerDown | kPointerUp | kPointerClick | (draggable ? kPointerBeginDrag | kPointerDrag | kPointerEndDrag : 0);
    }
    void OnPointerDown(PointerEventData& d) override {
        ++downs;
        lastWorld = d.worldPosition;
    }
    void OnPointerUp(PointerEventData&) override { ++ups; }
    void OnPointerClick(PointerEventData&) override { ++clicks; }
    void OnBeginDrag(PointerEventData&) override { ++drags; }
    bool draggable = false;
    int downs = 0, ups = 0, clicks = 0, drags = 0;
    Vec3 lastWorld;
};

class PointerDispatchTest : public ::testing::Test {
protected:
    void SetUp() override {
        Time::Reset();
        Input::Reset();
        EventSystem::Reset();
        world.AddFrameHook(FramePhase::BeginFrame, [this] { EventSystem::Process(world); });
        canvas = Canvas::CreateOverlay(world, "canvas")->gameObject();
    }
    GameObject* Box(GameObject* parent, Vec2 pos, Vec2 size) {
        GameObject* g = world.CreateUI("box", parent);
        g->transform().SetSizeDelta(size);
        g->transform().SetAnchoredPosition(pos);
        g->AddComponent<Graphic>();
        return g;
    }
    // Queues press and release at one point and runs one frame, so a single call is a complete
    // tap. Inside the fixture this method hides the component class of the same name, which is why
    // the tests write ::Tap.
    void Tap(Vec2 at) {
        Input::PushPointerDown(0, at);
        Input::PushPointerUp(0, at);
        world.Frame(0.016f);
    }
    World world;
    GameObject* canvas = nullptr;
};

}  // namespace

TEST_F(PointerDispatchTest, ATapClicksTheTopmostTargetAndAPanelAboveBlocksIt) {
    GameObject* button = Box(canvas, {0, 0}, {200, 100});
    auto* tap = button->AddComponent<::Tap>();
    Tap({540, 960});
    EXPECT_EQ(tap->clicks, 1);
    GameObject* panel = Box(canvas, {0, 0}, {1080, 1920});  // drawn later = on top
    Tap({540, 960});
    EXPECT_EQ(tap->clicks, 1);
    // The panel still covers the button, but its group no longer blocks raycasts, so the third tap
    // reaches the button and the count goes from 1 to 2.
    panel->AddComponent<VisualGroup>()->blocksRaycasts = false;
    Tap({540, 960});
    EXPECT_EQ(tap->clicks, 2);
}

TEST_F(PointerDispatchTest, ADragIsNotAClickButASmallWobbleIs) {
    GameObject* g = Box(canvas, {0, 0}, {400, 400});
    auto* tap = g->AddComponent<::Tap>();
    tap->draggable = true;
    Input::PushPointerDown(0, {540, 960});
    // Moves 5 pixels right and 2 down, about 5.4 in all: too little to start a drag, so the
    // release still counts as a click.
    Input::PushPointerMove(0, {545, 962});
    Input::PushPointerUp(0, {545, 962});
    world.Frame(0.016f);
    EXPECT_EQ(tap->clicks, 1);
    EXPECT_EQ(tap->drags, 0);
    Input::PushPointerDown(0, {540, 960});
    // A move of 100 pixels starts a drag, and the release then gives no click. Down and up are
    // still delivered for both gestures, hence 2 each.
    Input::PushPointerMove(0, {640, 960});
    Input::PushPointerUp(0, {640, 960});
    world.Frame(0.016f);
    EXPECT_EQ(tap->drags, 1);
    EXPECT_EQ(tap->clicks, 1);
    EXPECT_EQ(tap->downs, 2);
    EXPECT_EQ(tap->ups, 2);
}

TEST_F(PointerDispatchTest, WorldObjectsAreHitThroughTheCameraAndOverlaysComeFirst) {
    GameObject* camObj = world.Create("camera");
    auto* cam = camObj->AddComponent<Camera>();
    // The size is half the view height: 20 units over 1920 pixels give 96 pixels per unit.
    cam->orthographicSize = 10;  // 96 pixels per unit
    camObj->transform().SetLocalPosition({5, 0, 0});
    GameObject* square = world.Create("square");
    square->transform().SetIsRect(true);
    square->transform().SetSizeDelta({1, 1});
    square->transform().SetLocalPosition({7, 1, 0});
    square->AddComponent<Graphic>();
    auto* tap = square->AddComponent<::Tap>();
    Vec2 screen = cam->WorldToScreenPoint({7, 1, 0});
    // The square is at x = 7 and the camera at x = 5, so it appears 2 units right of the screen
    // centre: 540 + 192 = 732.
    EXPECT_FLOAT_EQ(screen.x, 540 + 2 * 96);
    Tap(screen);
    EXPECT_EQ(tap->clicks, 1);
    EXPECT_NEAR(tap->lastWorld.x, 7, 1e-4);
    Box(canvas, {0, 0}, {1080, 1920});  // an overlay covers the world
    Tap(screen);
    EXPECT_EQ(tap->clicks, 1);
}

TEST_F(PointerDispatchTest, OnlyTheFirstPointerCountsUnlessMultiTouchIsOn) {
    auto* tap = Box(canvas, {0, 0}, {400, 400})->AddComponent<::Tap>();
    Input::PushPointerDown(1, {540, 960});
    Input::PushPointerUp(1, {540, 960});
    world.Frame(0.016f);
    EXPECT_EQ(tap->downs, 0);
    Input::SetMultiTouchEnabled(true);
    // The same events now give exactly one down, so the pair ignored earlier was not kept for
    // later delivery.
    Input::PushPointerDown(1, {540, 960});
    Input::PushPointerUp(1, {540, 960});
    world.Frame(0.016f);
    EXPECT_EQ(tap->downs, 1);
}

TEST_F(PointerDispatchTest, BackspaceIsTheBackKeyUnlessTextIsBeingEdited) {
    Input::PushKeyDown(Key::Backspace);
    world.Frame(0.016f);
    EXPECT_TRUE(Input::GetBackKeyDown());
    world.Frame(0.016f);
    EXPECT_FALSE(Input::GetBackKeyDown());  // only during the frame it was pressed
    Input::SetTextInputActive(true);
    Input::PushKeyDown(Key::Backspace);
    world.Frame(0.016f);
    EXPECT_FALSE(Input::GetBackKeyDown());
    // Text editing takes away only the key's meaning as Back; the plain key query still reports
    // the press.
    EXPECT_TRUE(Input::GetKeyDown(Key::Backspace));
}

TEST_F(PointerDispatchTest, NestedCanvasesDrawInSortingOrder) {
    GameObject* low = world.CreateUI("low", canvas);
    low->AddComponent<Canvas>()->overrideSorting = true;
    low->GetComponent<Canvas>()->sortingOrder = 5;
    GameObject* lowBox = Box(low, {0, 0}, {100, 100});
    Canvas* top = Canvas::CreateOverlay(world, "top", 1);
    // Both boxes cover the point (540, 960), so canvas order alone decides which one the raycast
    // returns.
    GameObject* topBox = Box(top->gameObject(), {0, 0}, {100, 100});
    // "low" sorts at 5, above the root canvas "top" at 1.
    EXPECT_EQ(EventSystem::Raycast(world, {540, 960}), lowBox);
    // At 0 the nested canvas falls below "top" at 1. No frame runs in between, so the raycast has
    // to use the current order.
    low->GetComponent<Canvas>()->sortingOrder = 0;
    EXPECT_EQ(EventSystem::Raycast(world, {540, 960}), topBox);
}
