/*
 * Checks where layout groups put their children and how large they make them, using exact screen
 * coordinates. Each test builds a small tree under the fixture's canvas, runs a layout pass
 * through Step or ForceLayout, and only then reads sizes and corners. Boxes are placed by their
 * centre and y grows upwards, so the expected values start from centre minus or plus half the
 * size: a 100 by 100 box at (540, 960) has its left edge at 490 and its top at 1010. Offsets down
 * from the top are therefore subtracted.
 */
#include "engine/ui/Layout.h"
#include "engine/ui/Text.h"
#include "ui_fixture.h"

namespace uitest {

namespace {

// Top-left corner of a rectangle in screen space, and its size.
Vec2 TopLeft(GameObject* g) {
    Vec3 c[4];
    g->transform().GetWorldCorners(c);
    // Corner 1 is the top-left one.
    return c[1].xy();
}
Vec2 SizeOf(GameObject* g) { return g->transform().size(); }

}  // namespace

class LayoutTest : public UiTest {
protected:
    // Adds a child that states its wishes through a LayoutElement. A value of -1 leaves that wish
    // unstated. The 10 by 10 box is only a starting size that the group is expected to replace.
    GameObject* Element(GameObject* parent, const std::string& name, float prefW, float prefH, float flexH = -1) {
        GameObject* g = Box(name, parent, {0, 0}, {10, 10}, false);
        auto* le = g->AddComponent<LayoutElement>();
        le->preferredWidth = prefW;
        le->preferredHeight = prefH;
        le->flexibleHeight = flexH;
        return g;
    }
};

TEST_F(LayoutTest, BoardGridPlacesSquaresInCreationOrderFromTheLowerLeft) {
    // Ten columns of 50 fill the 500 wide board exactly, so no alignment offset enters the
    // numbers. Its lower-left corner is at (290, 710), and the board has no image of its own, so
    // only the squares can be hit.
    GameObject* board = Box("Grid", nullptr, {540, 960}, {500, 500}, false);
    auto* grid = board->AddComponent<GridLayoutGroup>();
    grid->cellSize = {50, 50};
    grid->constraint = GridLayoutGroup::Constraint::FixedColumnCount;
    grid->constraintCount = 10;
    grid->startCorner = GridLayoutGroup::Corner::LowerLeft;
    std::vector<GameObject*> squares;
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x) squares.push_back(Box("Square", board, {0, 0}, {1, 1}));
    Step();  // positions are valid after the frame's layout pass
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x) {
            GameObject* s = squares[y * 10 + x];
            EXPECT_EQ(Center(s), Vec2(290 + 25 + 50.f * x, 710 + 25 + 50.f * y)) << x << "," << y;
            EXPECT_EQ(SizeOf(s), Vec2(50, 50));
        }
    // And the hit-testing sees them there.
    EXPECT_EQ(EventSystem::Raycast(world, {290 + 50 * 3 + 10, 710 + 50 * 7 + 40}), squares[7 * 10 + 3]);
}

TEST_F(LayoutTest, GridCornersAxesAndAlignment) {
    struct Case {
        const char* name;
        GridLayoutGroup::Corner corner;
        GridLayoutGroup::Axis axis;
        TextAlign align;
        std::vector<Vec2> cells;  // column, row of each child, counted from the top-left
        float startX = 0;         // offset of the block from the padded left edge
    };
    using C = GridLayoutGroup::Corner;
    using A = GridLayoutGroup::Axis;
    // Three children leave one of the four cells empty, which shows the fill order. The start
    // corner changes only the order inside the block: with "lower left" the first child is in the
    // second row, yet the block stays at the top because the alignment says so. The expected cells
    // need two columns, which is the group's default count here.
    const std::vector<Case> cases = {
        {"upper left", C::UpperLeft, A::Horizontal, TextAlign::TopLeft, {{0, 0}, {1, 0}, {0, 1}}},
        {"upper right", C::UpperRight, A::Horizontal, TextAlign::TopLeft, {{1, 0}, {0, 0}, {1, 1}}},
        {"lower left", C::LowerLeft, A::Horizontal, TextAlign::TopLeft, {{0, 1}, {1, 1}, {0, 0}}},
        {"lower right", C::LowerRight, A::Horizontal, TextAlign::TopLeft, {{1, 1}, {0, 1}, {1, 0}}},
        {"columns first", C::UpperLeft, A::Vertical, TextAlign::TopLeft, {{0, 0}, {0, 1}, {1, 0}}},
        // 100 wide, padding 5 + 3: (92 - 22) / 2 = 35.
        {"centred", C::UpperLeft, A::Horizontal, TextAlign::Top, {{0, 0}, {1, 0}, {0, 1}}, 35},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameObject* g = Box("Grid", nullptr, {540, 960}, {100, 100}, false);
        auto* grid = g->AddComponent<GridLayoutGroup>();
        grid->cellSize = {10, 10};
        grid->spacing = {2, 4};
        // In the order left, right, top, bottom.
        grid->padding = {5, 3, 7, 0};
        grid->constraint = GridLayoutGroup::Constraint::FixedColumnCount;
        grid->startCorner = c.corner;
        grid->startAxis = c.axis;
        grid->childAlignment = c.align;
        std::vector<GameObject*> kids;
        for (int i = 0; i < 3; ++i) kids.push_back(Box("c", g, {}, {1, 1}, false));
        LayoutSystem::ForceLayout(world);
        for (size_t i = 0; i < kids.size(); ++i) {
            // A cell plus spacing is 10 + 2 across and 10 + 4 down. For "lower left" the first
            // child is at column 0, row 1, so its corner is (495, 1010 - 7 - 14) = (495, 989).
            Vec2 expected{490 + 5 + c.startX + 12 * c.cells[i].x, 1010 - 7 - 14 * c.cells[i].y};
            EXPECT_EQ(TopLeft(kids[i]), expected) << i;
        }
        // Every case puts its grid in the same place, so the old one has to go before the next is
        // built.
        world.DestroyImmediate(g);
    }
}

TEST_F(LayoutTest, ColumnSharesExtraSpaceByFlexibleSize) {
    GameObject* col = Box("Column", nullptr, {540, 960}, {200, 500}, false);
    auto* v = col->AddComponent<VerticalLayoutGroup>();
    v->padding = {10, 10, 20, 20};
    v->spacing = 5;
    // With forced expansion off, the spare height is shared by flexibleHeight alone.
    v->childForceExpandHeight = false;
    GameObject* a = Element(col, "a", -1, 100);
    GameObject* b = Element(col, "b", -1, 50);
    GameObject* c = Element(col, "c", -1, 30, 1);
    Step();
    // 500 - 40 padding - 10 spacing - 180 preferred = 270 extra, all to the flexible child.
    EXPECT_EQ(SizeOf(a), Vec2(180, 100));  // widths fill the column (force expand across)
    EXPECT_EQ(SizeOf(b), Vec2(180, 50));
    EXPECT_EQ(SizeOf(c), Vec2(180, 300));
    // The column's top is 960 + 250 = 1210. Each child starts below the one before it plus 5 of
    // spacing: 20, then 20 + 100 + 5 = 125, then 125 + 50 + 5 = 180.
    EXPECT_EQ(TopLeft(a), Vec2(450, 1210 - 20));
    EXPECT_EQ(TopLeft(b), Vec2(450, 1210 - 125));
    EXPECT_EQ(TopLeft(c), Vec2(450, 1210 - 180));
}

TEST_F(LayoutTest, RowShrinksTowardsMinimumAndAlignsUncontrolledChildren) {
    GameObject* row = Box("Row", nullptr, {540, 960}, {100, 40}, false);
    auto* h = row->AddComponent<HorizontalLayoutGroup>();
    h->childForceExpandWidth = h->childForceExpandHeight = false;
    for (int i = 0; i < 2; ++i) {
        auto* le = Box("e", row, {}, {1, 1}, false)->AddComponent<LayoutElement>();
        le->minWidth = 20;
        le->preferredWidth = 60;
    }
    Step();
    // Preferred 120 does not fit in 100: 3/4 of the way from minimum (40) to preferred.
    EXPECT_FLOAT_EQ(SizeOf(row->GetChild(0)).x, 50.f);
    // The second child starts where the first ends, as this row has no spacing or padding.
    EXPECT_FLOAT_EQ(TopLeft(row->GetChild(1)).x, 490 + 50.f);

    GameObject* free = Box("Free", nullptr, {540, 500}, {200, 100}, false);
    auto* f = free->AddComponent<HorizontalLayoutGroup>();
    // Without size control the group only positions its children, so their own sizes count towards
    // the block: 30 + 10 + 40 = 80 wide.
    f->childControlWidth = f->childControlHeight = false;
    f->childForceExpandWidth = f->childForceExpandHeight = false;
    f->spacing = 10;
    f->childAlignment = TextAlign::Center;
    GameObject* x = Box("x", free, {}, {30, 20}, false);
    GameObject* y = Box("y", free, {}, {40, 60}, false);
    Step();
    EXPECT_EQ(SizeOf(x), Vec2(30, 20));  // sizes kept
    EXPECT_EQ(TopLeft(x), Vec2(440 + 60, 550 - 40));  // (200 - 80) / 2, and (100 - 20) / 2
    EXPECT_EQ(TopLeft(y), Vec2(440 + 100, 550 - 20));
}

TEST_F(LayoutTest, ContentSizeFitterFollowsNestedGroupsAndText) {
    GameObject* list = Box("List", nullptr, {540, 960}, {10, 10}, false);
    auto* v = list->AddComponent<VerticalLayoutGroup>();
    v->padding = {4, 4, 5, 5};
    v->spacing = 10;
    v->childForceExpandWidth = v->childForceExpandHeight = false;
    auto* fit = list->AddComponent<ContentSizeFitter>();
    // The list takes its size from its content, so the 10 by 10 it was created with must not
    // survive the pass.
    fit->horizontalFit = fit->verticalFit = ContentSizeFitter::FitMode::PreferredSize;
    GameObject* row = Box("Row", list, {}, {1, 1}, false);
    auto* h = row->AddComponent<HorizontalLayoutGroup>();
    h->spacing = 6;
    h->childForceExpandWidth = h->childForceExpandHeight = false;
    Element(row, "icon", 30, 20);
    Element(row, "badge", 50, 40);
    GameObject* label = Box("Label", list, {}, {1, 1}, false);
    auto* text = label->AddComponent<Text>();
    text->SetFontSize(20);  // 11 px per character, 24 px per line
    text->SetText("twelve chars");
    Step();
    // Widths add up along the row, 30 + 6 + 50, while the height is that of the tallest child. The
    // list does the reverse: it adds heights and takes the widest child, here the label at 12 * 11
    // = 132. The row's size has to be known before the list's.
    EXPECT_EQ(SizeOf(row), Vec2(86, 40));
    EXPECT_EQ(SizeOf(label), Vec2(132, 24));
    EXPECT_EQ(SizeOf(list), Vec2(4 + 132 + 4, 5 + 40 + 10 + 24 + 5));

    // Nothing is marked dirty by hand: changing the text must be enough to resize the list. The
    // new text has 20 characters, so 20 * 11 = 220 plus 8 of padding.
    text->SetText("longer: twenty-three");
    Step();
    EXPECT_FLOAT_EQ(SizeOf(list).x, 8 + 220.f);
}

TEST_F(LayoutTest, InactiveChildrenAreSkippedAndMovedChildrenStayUntilTheLayoutChanges) {
    GameObject* col = Box("Column", nullptr, {540, 960}, {100, 300}, false);
    auto* v = col->AddComponent<VerticalLayoutGroup>();
    v->childForceExpandHeight = false;
    GameObject* a = Element(col, "a", -1, 50);
    GameObject* b = Element(col, "b", -1, 50);
    GameObject* c = Element(col, "c", -1, 50);
    b->SetActive(false);
    Step();
    // The column's top is 960 + 150 = 1110. The inactive child takes no room, so "c" follows
    // directly after the 50 of "a".
    EXPECT_FLOAT_EQ(TopLeft(c).y, 1110 - 50.f);

    // An animation moves a child: the next passes leave it where it is.
    Vec2 placed = a->transform().anchoredPosition();
    a->transform().SetAnchoredPosition(placed + Vec2(0, 7));
    Step(3);
    EXPECT_EQ(a->transform().anchoredPosition(), placed + Vec2(0, 7));

    // A change of the layout puts everything in place again.
    b->SetActive(true);
    Step();
    // The slot of "a" is the same with or without "b", so its return shows that a change rewrites
    // every child's position, not only those that shift.
    EXPECT_EQ(a->transform().anchoredPosition(), placed);
    EXPECT_FLOAT_EQ(TopLeft(c).y, 1110 - 100.f);
    a->transform().SetAnchoredPosition(placed + Vec2(0, 7));
    // Marking the group dirty is enough to restore the positions, even when no size or child has
    // changed.
    v->SetDirty();
    Step();
    EXPECT_EQ(a->transform().anchoredPosition(), placed);
}

}  // namespace uitest
