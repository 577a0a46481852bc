#include "engine/ui/Button.h"
#include "engine/ui/Layout.h"
#include "engine/ui/ScrollView.h"
#include "ui_fixture.h"

namespace uitest {

// A 400 x 400 vertical list (screen x 340..740, y 760..1160) of ten 100-tall buttons.
class ScrollTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        sv = ScrollView::Create(world, canvas, "Store");
        Transform& t = sv->transform();
        t.SetAnchors({0, 0}, {0, 0});
        t.SetAnchoredPosition({540, 960});
        t.SetSizeDelta({400, 400});
        content = sv->content.Get();
        auto* v = content->AddComponent<VerticalLayoutGroup>();
        v->childForceExpandHeight = false;
        content->AddComponent<ContentSizeFitter>()->verticalFit = ContentSizeFitter::FitMode::PreferredSize;
        for (int i = 0; i < 10; ++i) {
            GameObject* item = Box("Item" + std::to_string(i), content, {}, {1, 1});
            item->AddComponent<LayoutElement>()->preferredHeight = 100;
            item->AddComponent<Button>()->onClick.Subscribe([this, i] { clicked.push_back(i); });
        }
        sv->onValueChanged.Subscribe([this](Vec2 p) { values.push_back(p.y); });
        Step();
    }
    float ContentY() const { return content->transform().anchoredPosition().y; }

    ScrollView* sv = nullptr;
    GameObject* content = nullptr;
    std::vector<int> clicked;
    std::vector<float> values;
};

TEST_F(ScrollTest, NormalisedPositionRunsFromBottomToTop) {
    EXPECT_FLOAT_EQ(content->transform().size().y, 1000.f);
    EXPECT_FLOAT_EQ(sv->verticalNormalizedPosition(), 1.f);  // a new list shows its top
    sv->SetVerticalNormalizedPosition(0);
    EXPECT_FLOAT_EQ(ContentY(), 600.f);
    EXPECT_NEAR(sv->verticalNormalizedPosition(), 0.f, 1e-5f);
    sv->SetVerticalNormalizedPosition(0.25f);
    EXPECT_FLOAT_EQ(ContentY(), 450.f);
    EXPECT_NEAR(sv->verticalNormalizedPosition(), 0.25f, 1e-5f);
    Step();
    ASSERT_FALSE(values.empty());
    EXPECT_NEAR(values.back(), 0.25f, 1e-5f);

    // At the bottom, the last item is in view and can be clicked; the first is clipped away even where
    // it is still drawn over other things.
    sv->SetVerticalNormalizedPosition(0);
    Step();
    Tap({540, 810});
    EXPECT_EQ(clicked, std::vector<int>{9});
    Tap({540, 1710});
    EXPECT_EQ(clicked, std::vector<int>{9});
}

TEST_F(ScrollTest, DragScrollsAndIsNotAClick) {
    Drag({540, 800}, {540, 1100}, 5, false);
    // The content follows the finger from where the press became a drag (the first move, at 860).
    EXPECT_FLOAT_EQ(ContentY(), 240.f);
    Input::PushPointerUp(0, {540, 1100});
    Step();
    EXPECT_TRUE(clicked.empty());
    float atRelease = ContentY();
    Step(10);
    EXPECT_GT(ContentY(), atRelease);
    Step(300);
    EXPECT_FLOAT_EQ(sv->velocity().y, 0.f);
    EXPECT_LE(ContentY(), 600.f + 0.5f);  // never left past the end
    EXPECT_GT(ContentY(), 300.f);

    // A press that barely moves is still a click.
    Drag({540, 1100}, {540, 1105}, 1);
    EXPECT_EQ(clicked.size(), 1u);
}

TEST_F(ScrollTest, PulledPastTheEndStretchesAndSpringsBack) {
    Drag({540, 1100}, {540, 800}, 5, false);  // pull the top of the list down by 300
    EXPECT_LT(ContentY(), -10.f);
    EXPECT_GT(ContentY(), -300.f);  // rubber: less than the finger moved
    Input::PushPointerUp(0, {540, 800});
    Step(120);
    EXPECT_NEAR(ContentY(), 0.f, 0.5f);
    EXPECT_NEAR(sv->verticalNormalizedPosition(), 1.f, 1e-3f);

    sv->movementType = ScrollView::MovementType::Clamped;
    Drag({540, 1100}, {540, 800}, 5, false);
    EXPECT_NEAR(ContentY(), 0.f, 1e-3f);
    Input::PushPointerUp(0, {540, 800});
    Step();
}

TEST_F(ScrollTest, WheelScrollsAndStopsAtTheEnds) {
    Input::PushScroll({540, 960}, {0, 1});  // wheel up at the top: nothing to show above
    Step();
    EXPECT_FLOAT_EQ(ContentY(), 0.f);
    Input::PushScroll({540, 960}, {0, -2});  // two notches down
    Step();
    EXPECT_FLOAT_EQ(ContentY(), 2 * sv->scrollSensitivity);
    for (int i = 0; i < 20; ++i) Input::PushScroll({540, 960}, {0, -1});
    Step();
    EXPECT_FLOAT_EQ(ContentY(), 600.f);
    Input::PushScroll({540, 1500}, {0, 1});  // outside the view: not ours
    Step();
    EXPECT_FLOAT_EQ(ContentY(), 600.f);
}

}  // namespace uitest

namespace uitest {

TEST_F(UiTest, HorizontalScrollViewRunsFromLeftToRight) {
    ScrollView* h = ScrollView::Create(world, canvas, "Avatars", false);
    h->transform().SetAnchors({0, 0}, {0, 0});
    h->transform().SetAnchoredPosition({540, 300});
    h->transform().SetSizeDelta({400, 200});
    GameObject* content = h->content.Get();
    content->transform().SetSizeDelta({1000, 0});
    Step();
    EXPECT_FLOAT_EQ(h->horizontalNormalizedPosition(), 0.f);  // the left end shows first
    h->SetHorizontalNormalizedPosition(1);
    EXPECT_FLOAT_EQ(content->transform().anchoredPosition().x, -600.f);
    h->SetHorizontalNormalizedPosition(0);
    Input::PushScroll({540, 300}, {0, -1});  // a vertical wheel scrolls a horizontal list rightwards
    Step();
    EXPECT_FLOAT_EQ(content->transform().anchoredPosition().x, -h->scrollSensitivity);
    Drag({600, 300}, {300, 300}, 3, false);  // finger to the left: content follows
    EXPECT_FLOAT_EQ(content->transform().anchoredPosition().x, -h->scrollSensitivity - 200);  // from 500 to 300
    EXPECT_FLOAT_EQ(content->transform().anchoredPosition().y, 0.f);
    Input::PushPointerUp(0, {300, 300});
    Step();
}

}  // namespace uitest
