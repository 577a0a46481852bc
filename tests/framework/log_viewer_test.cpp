// The on-screen log viewer: lines reach their type's page only (also from other threads), pages switch,
// the toggle and the clear button work, and a second viewer removes itself.
#include <gtest/gtest.h>

#include <thread>

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/World.h"
#include "engine/ui/Button.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Text.h"
#include "framework/Debugger.h"

using Orvanta::Debugger;
using Orvanta::LogType;

namespace {

// Builds the whole viewer inside one scope, so that its references are filled in before it wakes.
Debugger* MakeViewer(engine::World& w, const char* name) {
    engine::World::BuildScope scope(w);
    engine::GameObject* root = w.CreateUI(name);
    auto* d = root->AddComponent<Debugger>();
    d->canvas = w.CreateUI("Canvas", root);
    d->scrollRect = engine::ScrollView::Create(w, d->canvas.Get(), "Scroll");
    d->toggleButtonCanvas = w.CreateUI("ToggleCanvas", root);
    d->toggleButton = d->toggleButtonCanvas->AddComponent<engine::Button>();
    d->clearButton = w.CreateUI("Clear", d->canvas.Get())->AddComponent<engine::Button>();
    // Buttons and texts share an index, which is the page of one log type: the test below finds
    // errors on 0, warnings on 2 and plain messages on 3.
    for (int i = 0; i < Orvanta::LOG_TYPE_COUNT; ++i) {
        d->buttons.push_back(w.CreateUI("Page", d->canvas.Get())->AddComponent<engine::Button>());
        d->texts.push_back(w.CreateUI("Text", d->scrollRect->content.Get())->AddComponent<engine::Text>());
    }
    d->SEPARATOR = "--\n";
    d->startLogType = LogType::Log;
    return d;
}

}  // namespace

TEST(Debugger, EachLineGoesToItsTypesPageOnly) {
    engine::Engine eng(engine::EngineConfig::ForTests());
    // A static switch, so the test turns it on again at its end.
    engine::Log::SetEcho(false);
    Debugger* d = MakeViewer(eng.world(), "Viewer");
    eng.StepFrames(1);
    EXPECT_TRUE(d->toggleButtonCanvas->activeSelf()) << "no shake: the toggle button is used";
    EXPECT_EQ(d->currentText.Get(), d->texts[3].Get()) << "the start page";
    engine::Log::Error("boom");
    engine::Log::Info("hello");
    // Joining first guarantees that the worker's line has been logged before the next frame, after
    // which the pages are read.
    std::thread([] { engine::Log::Warning("from a worker"); }).join();
    eng.StepFrames(1);
    // The line, a newline and the separator, in that order.
    EXPECT_EQ(d->texts[0]->text(), "boom\n--\n");
    EXPECT_EQ(d->texts[3]->text(), "hello\n--\n");
    EXPECT_EQ(d->texts[2]->text(), "from a worker\n--\n");
    for (int page : {1, 4}) EXPECT_EQ(d->texts[page]->text(), "");

    d->buttons[0]->onClick.Invoke();
    EXPECT_EQ(d->currentText.Get(), d->texts[0].Get());
    EXPECT_TRUE(d->texts[0]->gameObject()->activeSelf());
    EXPECT_FALSE(d->texts[3]->gameObject()->activeSelf());
    d->clearButton->onClick.Invoke();
    EXPECT_EQ(d->texts[0]->text(), "");
    EXPECT_EQ(d->texts[3]->text(), "hello\n--\n") << "clear empties the page in view only";

    // Compared with the state just before the click, so the check does not depend on whether the
    // viewer starts out shown.
    const bool shown = d->IsShown();
    d->toggleButton->onClick.Invoke();
    EXPECT_NE(d->IsShown(), shown);
    engine::Log::SetEcho(true);
}

TEST(Debugger, ASecondViewerRemovesItselfAndShakingToggles) {
    engine::Engine eng(engine::EngineConfig::ForTests());
    Debugger* first = MakeViewer(eng.world(), "First");
    // Set after the viewer has woken but before its first frame, which is when the toggle button
    // is found hidden.
    first->shakeAccelerationToggle = 4;
    eng.StepFrames(1);
    EXPECT_FALSE(first->toggleButtonCanvas->activeSelf()) << "shaking toggles: no button";
    Debugger* second = MakeViewer(eng.world(), "Second");
    // The raw pointer dangles once the viewer destroys its object; the Ref can still be asked.
    engine::Ref<Debugger> secondRef(second);
    eng.StepFrames(2);
    EXPECT_FALSE(secondRef) << "the later one destroyed its object";
    EXPECT_TRUE(first->IsShown());
    Debugger::acceleration = {1, 1, 1};
    eng.StepFrames(1);
    EXPECT_TRUE(first->IsShown()) << "3 is not above 4";
    // The threshold is compared with the squared length: {1, 1, 1} gives 3, which is not above 4,
    // while {2, 1, 0} gives 4 + 1 = 5 and toggles.
    Debugger::acceleration = {2, 1, 0};
    eng.StepFrames(1);
    // Static, so it is cleared at once and no later frame or test sees a shake.
    Debugger::acceleration = {};
    EXPECT_FALSE(first->IsShown());
}
