// Pointer input through real widgets: hit-testing order, blocking, taps against drags, world objects
// seen through the camera, the back key and the multi-touch switch.
#include "engine/ui/Button.h"
#include "engine/ui/InputField.h"
#include "engine/ui/ScrollView.h"
#include "ui_fixture.h"

namespace uitest {

namespace {

// Records every pointer event it receives, with the world position.
class Recorder : public Component {
public:
    unsigned HandledPointerEvents() const override {
        return kPointerDown | kPointerUp | kPointerClick | kPointerBeginDrag | kPointerDrag | kPointerEndDrag;
    }
    void OnPointerDown(PointerEventData& e) override { Note("down", e); }
    void OnPointerUp(PointerEventData& e) override { Note("up", e); }
    void OnPointerClick(PointerEventData& e) override { Note("click", e); }
    void OnBeginDrag(PointerEventData& e) override { Note("begin", e); }
    void OnDrag(PointerEventData& e) override { Note("drag", e); }
    void OnEndDrag(PointerEventData& e) override { Note("end", e); }

    std::vector<std::string> events;
    std::vector<Vec3> world;

private:
    void Note(const char* what, PointerEventData& e) {
        if (!events.empty() && events.back() == "drag" && std::string(what) == "drag") {
            world.back() = e.worldPosition;  // one entry per run of drag moves
            return;
        }
        events.push_back(what);
        world.push_back(e.worldPosition);
    }
};

}  // namespace

class InputTest : public UiTest {
protected:
    Button* MakeButton(const std::string& name, Vec2 center, int& clicks, GameObject* parent = nullptr) {
        GameObject* g = Box(name, parent, center, {200, 100});
        auto* b = g->AddComponent<Button>();
        b->onClick.Subscribe([&clicks] { ++clicks; });
        return b;
    }
};

TEST_F(InputTest, APanelAboveAButtonTakesTheTouchUnlessItLetsTouchesThrough) {
    int clicks = 0;
    MakeButton("Play", {540, 960}, clicks);
    GameObject* overlay = Canvas::CreateOverlay(world, "Popups", 10)->gameObject();
    GameObject* panel = Box("Panel", overlay, {540, 960}, {600, 600});
    Step();
    Tap({540, 960});
    EXPECT_EQ(clicks, 0);
    EXPECT_TRUE(EventSystem::IsPointerOverUI(world));

    auto* group = panel->AddComponent<VisualGroup>();
    group->blocksRaycasts = false;  // a panel fading out
    Tap({540, 960});
    EXPECT_EQ(clicks, 1);

    // A button that is not interactable still blocks what is behind it.
    group->blocksRaycasts = true;
    int front = 0;
    Button* cover = MakeButton("Cover", {300, 300}, front, panel);
    cover->SetInteractable(false);
    panel->GetComponent<Image>()->SetRaycastTarget(false);
    Tap({540, 960});
    EXPECT_EQ(front, 0);
    EXPECT_EQ(clicks, 1);
}

TEST_F(InputTest, ADragIsNotAClickAndAPressMustEndOnTheSameButton) {
    int inList = 0, a = 0, b = 0;
    ScrollView* sv = ScrollView::Create(world, canvas, "List");
    sv->transform().SetAnchors({0, 0}, {0, 0});
    sv->transform().SetAnchoredPosition({540, 600});
    sv->transform().SetSizeDelta({400, 400});
    sv->content->transform().SetSizeDelta({0, 1000});
    sv->inertia = false;
    Button* item = MakeButton("Item", {200, 900}, inList, sv->content.Get());  // at screen (540, 700)
    MakeButton("A", {300, 1500}, a);
    MakeButton("B", {800, 1500}, b);
    Step();

    Drag({540, 700}, {540, 760}, 3);  // farther than the threshold: the list drags
    EXPECT_EQ(inList, 0);
    Vec2 at = Center(item->gameObject());
    EXPECT_FLOAT_EQ(at.y, 740.f);  // followed the finger from where the drag began
    Drag(at, at + Vec2(0, 8), 1);  // within the threshold: a tap
    EXPECT_EQ(inList, 1);

    Drag({300, 1500}, {800, 1500}, 4);  // nothing drags here, so no drag starts; but it ends elsewhere
    EXPECT_EQ(a + b, 0);
    Drag({300, 1500}, {330, 1500}, 4);  // moved, still on the button, nothing to drag: a click
    EXPECT_EQ(a, 1);
}

TEST_F(InputTest, WorldSquaresAreHitAndDraggedThroughTheCamera) {
    GameObject* cam = world.Create("Camera");
    cam->AddComponent<Camera>()->orthographicSize = 5;  // 192 pixels per unit
    cam->transform().SetPosition({10, 0, 0});
    GameObject* square = world.CreateUI("Square");
    square->transform().SetSizeDelta({1, 1});
    square->transform().SetPosition({12, 3, 0});
    square->AddComponent<Image>();
    auto* rec = square->AddComponent<Recorder>();
    Step();

    Vec2 onSquare{540 + 2 * 192 + 40, 960 + 3 * 192 - 40};
    Tap(onSquare);
    EXPECT_EQ(rec->events, (std::vector<std::string>{"down", "up", "click"}));
    EXPECT_NEAR(rec->world[0].x, 12 + 40 / 192.f, 1e-4f);
    EXPECT_NEAR(rec->world[0].y, 3 - 40 / 192.f, 1e-4f);
    Tap({540 + 2 * 192 + 120, 960 + 3 * 192});  // beside it
    EXPECT_EQ(rec->events.size(), 3u);

    // Dragging a ship: begin, moves with world positions, end; and no click.
    rec->events.clear();
    rec->world.clear();
    Drag(onSquare, onSquare + Vec2(192, 384), 4);
    EXPECT_EQ(rec->events, (std::vector<std::string>{"down", "begin", "drag", "up", "end"}));
    EXPECT_NEAR(rec->world[2].x, 13 + 40 / 192.f, 1e-4f);  // the last move
    EXPECT_NEAR(rec->world[2].y, 5 - 40 / 192.f, 1e-4f);

    // A UI panel over the world takes the touch first.
    Box("Hud", nullptr, onSquare, {100, 100});
    rec->events.clear();
    Tap(onSquare);
    EXPECT_TRUE(rec->events.empty());
}

TEST_F(InputTest, BackKeyAndTextEditing) {
    Input::PushKeyDown(Key::Backspace);
    Step();
    EXPECT_TRUE(Input::GetBackKeyDown());
    Step();
    EXPECT_FALSE(Input::GetBackKeyDown());  // only for the frame it went down in
    Input::PushKeyDown(Key::Back);
    Step();
    EXPECT_TRUE(Input::GetBackKeyDown());

    GameObject* g = Box("Name", nullptr, {540, 960}, {400, 80});
    auto* field = g->AddComponent<InputField>();
    Step();
    Tap({540, 960});
    ASSERT_TRUE(field->isFocused());
    Input::PushKeyDown(Key::Backspace);
    Step();
    EXPECT_FALSE(Input::GetBackKeyDown());  // editing: Backspace deletes, it does not go back
    EXPECT_TRUE(Input::GetKeyDown(Key::Backspace));
}

TEST_F(InputTest, MultiTouchSwitch) {
    int left = 0, right = 0;
    MakeButton("Left", {300, 960}, left);
    MakeButton("Right", {800, 960}, right);
    Step();
    auto twoFingers = [&] {
        Input::PushPointerDown(0, {300, 960});
        Input::PushPointerDown(1, {800, 960});
        Input::PushPointerUp(1, {800, 960});
        Input::PushPointerUp(0, {300, 960});
        Step();
    };
    twoFingers();
    EXPECT_EQ(left, 1);
    EXPECT_EQ(right, 0);  // only the first finger counts by default
    Input::SetMultiTouchEnabled(true);
    twoFingers();
    EXPECT_EQ(left, 2);
    EXPECT_EQ(right, 1);
}

}  // namespace uitest
