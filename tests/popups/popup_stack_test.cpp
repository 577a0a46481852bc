// The popup stack: drawing orders, the shared background, closing only from the top, the back key and
// the background tap, and the exit popup that the back key opens when nothing else is open.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "popups/AnimatedPopUp.h"
#include "popups/ExitPopup.h"
#include "popups/Popup.h"
#include "popups/PopupKit.h"
#include "popups/PopupManager.h"

using namespace Orvanta;
using engine::Input;
using engine::Key;

namespace {

// Builds a fresh engine world for each test, with a popup manager, three plain popups and an exit
// popup, and drives it through Open, Close, key presses and pointer taps. Opening or closing a
// popup works at once, so the checks read canvas orders, input flags and the open count right
// after the call. Key presses, taps, destruction and a waiting animated popup need a frame to run
// first. The raw pointers belong to the engine's world and must not be used once TearDown has
// reset it.
class PopupStack : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Log::SetEchoLevel(engine::LogLevel::Error);
        eng = std::make_unique<engine::Engine>(engine::EngineConfig::ForTests(3));
        engine::World::BuildScope scope(eng->world());
        manager = PopupKit::CreateManager(eng->world());
        for (const char* name : {"A", "B", "C"}) popups.push_back(PopupBuilder(eng->world(), name, "button_ok").CloseButton().Build<Popup>());
        exitPopup = PopupBuilder(eng->world(), "Exit", "exit_title").Button("exit_quit", {}).Build<ExitPopup>();
    }
    void TearDown() override {
        eng.reset();
        Input::Reset();
        engine::Log::SetEchoLevel(engine::LogLevel::Info);
    }
    void Frame() { eng->Step(1.f / 60); }
    // Pushes only a key down, and the frame it steps handles it, so two calls in a row count as
    // two presses.
    void Back() {
        Input::PushKeyDown(Key::Back);
        Frame();
    }
    int BackgroundOrder() const { return manager->popupBackgroundCanvas->sortingOrder; }
    // Shown means all three at once: fully opaque, catching raycasts and interactable. Losing any
    // one of them makes this false.
    bool BackgroundShown() const {
        auto* g = manager->popupBackground.Get();
        return g->alpha == 1.f && g->blocksRaycasts && g->interactable;
    }
    static bool Interactive(Popup* p) { return p->raycaster->interactable && p->raycaster->blocksRaycasts; }
    static int Order(Popup* p) { return p->canvas->sortingOrder; }

    std::unique_ptr<engine::Engine> eng;
    PopupManager* manager = nullptr;
    std::vector<Popup*> popups;
    ExitPopup* exitPopup = nullptr;
    // Built with the fixture, before SetUp runs, so messages logged while the popups are built are
    // in it too.
    engine::LogCapture log;
};

// Each open popup gets an order 100 above the one below it, and the background sits one under the
// top. With A, B and C open the orders are 1000, 1100 and 1200 and the background is at 1199;
// closing C moves it back to 1099, just under B.
TEST_F(PopupStack, OrdersFollowTheDepthAndTheBackgroundSitsUnderTheTop) {
    Frame();
    EXPECT_FALSE(BackgroundShown());
    const int expected[] = {1000, 1100, 1200};
    for (int i = 0; i < 3; ++i) {
        popups[size_t(i)]->Open();
        EXPECT_EQ(Order(popups[size_t(i)]), expected[i]);
        EXPECT_EQ(BackgroundOrder(), expected[i] - 1);
        EXPECT_TRUE(popups[size_t(i)]->popupObject->activeSelf());
        // Every popup below is checked again after each opening, since a lower one must lose its
        // input as soon as another covers it.
        for (int j = 0; j < i; ++j) EXPECT_FALSE(Interactive(popups[size_t(j)])) << "only the top takes input";
        EXPECT_TRUE(Interactive(popups[size_t(i)]));
        EXPECT_TRUE(BackgroundShown());
    }
    popups[2]->Close();
    EXPECT_EQ(BackgroundOrder(), 1099);
    EXPECT_TRUE(Interactive(popups[1]));
    EXPECT_FALSE(popups[2]->popupObject->activeSelf());
    popups[1]->Close();
    popups[0]->Close();
    EXPECT_EQ(manager->openPopupCount(), 0);
    EXPECT_FALSE(BackgroundShown());
    // Opening upwards and closing from the top down is the legal order, so none of the refusal
    // warnings may appear.
    EXPECT_EQ(log.Count(engine::LogLevel::Warning), 0);
}

// A refused Close() logs twice: the manager gives the reason, which differs between the two cases,
// and the popup adds the same general line in both.
TEST_F(PopupStack, ClosingBelowTheTopOrOnAnEmptyStackChangesNothing) {
    int closes = 0;
    popups[0]->OnClose.Subscribe([&] { ++closes; });
    popups[0]->Close();  // empty stack
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "[PopupManager] WARNING: popup stack empty"));
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "[Popup] WARNING: trying to close but not in top of the popup stack"));
    // The popup's own warning reads the same in both cases, so without this the checks below would
    // pass on the earlier message.
    log.Clear();

    popups[0]->Open();
    popups[1]->Open();
    popups[0]->Close();  // below the top
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "[PopupManager] WARNING: trying to remove popup not on top of stack"));
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "[Popup] WARNING: trying to close but not in top of the popup stack"));
    // Neither refused close raised OnClose; listeners hear only of closes that happen.
    EXPECT_EQ(closes, 0);
    EXPECT_EQ(manager->openPopupCount(), 2);
    EXPECT_TRUE(popups[0]->popupObject->activeSelf());
    EXPECT_TRUE(manager->IsOnTop(popups[1]));
    EXPECT_EQ(BackgroundOrder(), 1099);
}

TEST_F(PopupStack, EventsComeInOrderAndASecondOpenIsIgnored) {
    std::vector<std::string> seen;
    // Each entry records whether the popup's object was active when the event fired, which pins
    // the order: it is switched on before OnOpen and still on during OnClose.
    popups[0]->OnOpen.Subscribe([&] { seen.push_back(popups[0]->popupObject->activeSelf() ? "open:shown" : "open:hidden"); });
    popups[0]->OnClose.Subscribe([&] { seen.push_back(popups[0]->popupObject->activeSelf() ? "close:shown" : "close:hidden"); });
    popups[0]->Open();
    popups[0]->Open();
    EXPECT_EQ(manager->openPopupCount(), 1);
    popups[0]->Close();
    EXPECT_EQ(seen, (std::vector<std::string>{"open:shown", "close:shown"})) << "OnClose comes before the close animation";
    EXPECT_EQ(manager->openPopupCount(), 0);
}

// The back key, frame by frame: what is open after each press.
TEST_F(PopupStack, BackKeyClosesTheTopOrOpensTheExitPopup) {
    Frame();
    Back();
    EXPECT_TRUE(manager->IsOnTop(exitPopup)) << "no popup open: the exit popup";
    Back();
    EXPECT_EQ(manager->openPopupCount(), 0) << "a second press closes it";
    Back();
    EXPECT_TRUE(manager->IsOnTop(exitPopup)) << "a third opens it again";
    // Closes the exit popup again, so that the next part starts from an empty stack.
    Back();

    popups[0]->Open();
    Frame();
    Back();
    EXPECT_EQ(manager->openPopupCount(), 0) << "the press that closes the last popup opens nothing";
    Back();
    EXPECT_TRUE(manager->IsOnTop(exitPopup));
    Back();

    // With the flag off the first press must not close the popup, and neither press may put the
    // exit popup over it: that opens only on an empty stack, hence the count of 1.
    popups[0]->_canCloseWithBackButton = false;
    popups[0]->Open();
    Frame();
    Back();
    Back();
    EXPECT_TRUE(manager->IsOnTop(popups[0])) << "a popup that refuses the back key stays";
    EXPECT_EQ(manager->openPopupCount(), 1);
}

TEST_F(PopupStack, ATapOnTheBackgroundClosesTheTopWhenAllowed) {
    // Down and up arrive within one frame at a point outside the panel, so the tap lands on the
    // background.
    auto tapCorner = [&] {
        Input::PushPointerDown(0, {40, 40});
        Input::PushPointerUp(0, {40, 40});
        Frame();
    };
    auto tapPanel = [&] {
        Input::PushPointerDown(0, {540, 1300});  // on the panel, off its buttons
        Input::PushPointerUp(0, {540, 1300});
        Frame();
    };
    popups[0]->Open();
    popups[1]->Open();
    Frame();
    tapPanel();
    EXPECT_EQ(manager->openPopupCount(), 2);
    tapCorner();
    EXPECT_TRUE(manager->IsOnTop(popups[0]));
    // The same flag that refuses the back key also refuses the background tap.
    popups[0]->_canCloseWithBackButton = false;
    tapCorner();
    EXPECT_TRUE(manager->IsOnTop(popups[0]));
    // Close() called from code does not heed the flag; it only holds back the player's two ways of
    // closing.
    popups[0]->Close();
    tapCorner();  // the hidden background lets the tap through to nothing
    EXPECT_EQ(manager->openPopupCount(), 0);
}

TEST_F(PopupStack, APopupDestroyedWhileOpenLeavesTheStack) {
    popups[0]->Open();
    popups[1]->Open();
    // No Close() is called here. The stack must drop the destroyed popup by itself, give the input
    // back to A and move the background under it, to 1000 - 1 = 999. The pointer popups[1] is not
    // used after this.
    eng->world().Destroy(popups[1]->gameObject());
    Frame();
    EXPECT_EQ(manager->openPopupCount(), 1);
    EXPECT_TRUE(Interactive(popups[0]));
    EXPECT_EQ(BackgroundOrder(), 999);
    Back();
    EXPECT_EQ(manager->openPopupCount(), 0);
}

}  // namespace

namespace {

// An animated popup waits for the stack to empty, scales in, and closes only when fully open.
TEST_F(PopupStack, AnAnimatedPopupWaitsItsTurnAndClosesOnlyWhenFullyOpen) {
    AnimatedPopUp* animated = nullptr;
    {
        engine::World::BuildScope scope(eng->world());
        animated = PopupBuilder(eng->world(), "Animated", "button_ok").CloseButton().Build<AnimatedPopUp>();
    }
    Frame();
    EXPECT_FALSE(animated->_canvas->activeSelf());
    popups[0]->Open();
    animated->Open();
    animated->Open();
    Frame();
    EXPECT_TRUE(animated->IsWaitingToOpen());
    EXPECT_EQ(manager->openPopupCount(), 1) << "it does not open over another popup";
    // Closing only makes room; the waiting popup opens during the next frame.
    popups[0]->Close();
    Frame();
    EXPECT_TRUE(manager->IsOnTop(animated));
    EXPECT_EQ(manager->openPopupCount(), 1) << "the second Open had no extra effect";
    EXPECT_TRUE(animated->IsInTransition());
    animated->Close();  // ignored while it scales in
    EXPECT_TRUE(manager->IsOnTop(animated));
    // The extra tenth of a second carries the steps past the end of the animation, so the scale
    // and the background alpha have reached their final values.
    eng->StepSeconds(animated->_showDuration + 0.1f, 1.f / 60);
    EXPECT_TRUE(animated->IsOpen());
    EXPECT_NEAR(animated->_popUp->transform().localScale().x, 1.f, 1e-4f);
    EXPECT_NEAR(animated->_bgColor->color().a, animated->_targetBgAlpha, 1e-4f);

    Back();  // the back key closes it like any popup
    // The popup leaves the stack in the frame of the press, without waiting for its hide
    // animation; its canvas is switched off only once that has run.
    EXPECT_EQ(manager->openPopupCount(), 0);
    eng->StepSeconds(animated->_hideDuration + 0.1f, 1.f / 60);
    EXPECT_FALSE(animated->IsOpen());
    EXPECT_FALSE(animated->_canvas->activeSelf());
    animated->Open();
    EXPECT_TRUE(manager->IsOnTop(animated)) << "with nothing open it opens at once";
}

}  // namespace
