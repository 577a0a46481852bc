// Cost of the per-frame layout pass over a match-sized screen: two 10 x 10 boards in grids and a store
// list of 40 entries (a label and a picture each) in a scroll view sized by its content.
#include <benchmark/benchmark.h>

#include "engine/World.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Layout.h"
#include "engine/ui/LayoutSystem.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Text.h"

using namespace engine;

namespace {

// Both benchmarks build the same tree from here: 200 squares in two grids, then 40 rows with two
// children each. The grids and the scroll view share one canvas, so a single pass covers them all.
void BuildScreen(World& world) {
    World::BuildScope scope(world);
    GameObject* canvas = Canvas::CreateOverlay(world, "Canvas")->gameObject();
    for (int b = 0; b < 2; ++b) {
        GameObject* board = world.CreateUI("Board", canvas);
        // Ten columns of 90 make up the width of 900, and 100 squares in ten columns give ten rows
        // of 90 for the height.
        board->transform().SetSizeDelta({900, 900});
        auto* grid = board->AddComponent<GridLayoutGroup>();
        grid->cellSize = {90, 90};
        grid->constraint = GridLayoutGroup::Constraint::FixedColumnCount;
        grid->constraintCount = 10;
        grid->startCorner = GridLayoutGroup::Corner::LowerLeft;
        for (int i = 0; i < 100; ++i) world.CreateUI("Square", board)->AddComponent<Image>();
    }
    ScrollView* store = ScrollView::Create(world, canvas, "Store");
    store->transform().SetSizeDelta({1000, 1400});
    GameObject* content = store->content.Get();
    auto* v = content->AddComponent<VerticalLayoutGroup>();
    v->spacing = 12;
    v->childForceExpandHeight = false;
    // The content takes its height from its entries; the 39 gaps of 12 alone add 468 to it.
    content->AddComponent<ContentSizeFitter>()->verticalFit = ContentSizeFitter::FitMode::PreferredSize;
    for (int i = 0; i < 40; ++i) {
        GameObject* entry = world.CreateUI("Entry", content);
        auto* row = entry->AddComponent<HorizontalLayoutGroup>();
        row->childForceExpandWidth = false;
        world.CreateUI("Icon", entry)->AddComponent<LayoutElement>()->preferredWidth = 160;
        world.CreateUI("Label", entry)->AddComponent<Text>()->SetText("Ship skin " + std::to_string(i) + "  <color=#FFD700>250</color>");
    }
}

void BM_LayoutPassUnchanged(benchmark::State& state) {
    World world;
    BuildScreen(world);
    // The first full layout happens before the timed loop, so the loop measures only updates of a
    // tree that nothing changes.
    LayoutSystem::ForceLayout(world);
    for (auto _ : state) LayoutSystem::Update(world);
}
BENCHMARK(BM_LayoutPassUnchanged)->Unit(benchmark::kMicrosecond);

void BM_LayoutPassForced(benchmark::State& state) {
    World world;
    BuildScreen(world);
    // No layout runs beforehand, so the first timed iteration also includes the first layout of
    // the new tree.
    for (auto _ : state) LayoutSystem::ForceLayout(world);
}
BENCHMARK(BM_LayoutPassForced)->Unit(benchmark::kMicrosecond);

}  // namespace
