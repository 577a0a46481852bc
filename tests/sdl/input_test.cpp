// SDL events into the engine's raw input and application notifications, through a letterboxed window.
#include <SDL.h>

#include "SdlTestUtil.h"
#include "engine/Application.h"
#include "engine/Input.h"

using namespace engine;
using namespace sdltest;
using Type = Input::RawEvent::Type;

namespace {

// Queues hand-made SDL events, lets the backend pump them, and compares the raw input events or
// application notifications that come out. A test fills the queue through the helpers, then Pump
// converts what is queued and takes the result out of Input. Input and Application are reached
// through static calls, so their state outlives a test and is reset before and after each one.
// Expected positions depend on the 800 x 960 window set here: window x 400 is canvas (400 - 130) /
// 0.5 = 540, with y flipped.
class SdlInputTest : public ::testing::Test {
protected:
    void SetUp() override {
        Input::Reset();
        Application::ClearQuit();
        backend = MakeBackend();
        ASSERT_TRUE(backend);
        // Wider than the canvas: scale 0.5 with 130-pixel bars left and right.
        SDL_SetWindowSize(backend->window(), 800, 960);
        // The new size must be handled before a test sends positions, as they are converted
        // through the letterbox. Taking the events afterwards drops whatever start-up left, so a
        // test's counts begin at zero.
        backend->PumpEvents();
        Input::TakeEvents();
        windowId = SDL_GetWindowID(backend->window());
    }
    void TearDown() override {
        Input::Reset();
        Application::ClearQuit();
    }
    // SDL copies the event into its queue, so a local may be passed. The result is 1 when queued,
    // 0 when filtered out and negative on error. A failed ASSERT leaves only Push; the calling
    // test goes on.
    void Push(SDL_Event e) { ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError(); }
    void Mouse(Uint32 type, int x, int y, Uint8 button = SDL_BUTTON_LEFT, Uint32 which = 0) {
        SDL_Event e{};
        e.type = type;
        // SDL_Event is a union whose motion and button members place their coordinates
        // differently, so the member filled must match the type.
        if (type == SDL_MOUSEMOTION) {
            e.motion.windowID = windowId, e.motion.which = which, e.motion.x = x, e.motion.y = y;
        } else {
            e.button.windowID = windowId, e.button.which = which, e.button.button = button, e.button.x = x, e.button.y = y;
        }
        Push(e);
    }
    // Positions are fractions of the window, not pixels: 0.5 of 800 is x 400, with y counted down
    // from the top.
    void Finger(Uint32 type, SDL_FingerID id, float fx, float fy) {
        SDL_Event e{};
        e.type = type;
        e.tfinger.touchId = 1;
        e.tfinger.fingerId = id;
        e.tfinger.x = fx;
        e.tfinger.y = fy;
        Push(e);
    }
    void PressKey(SDL_Keycode key, bool repeat = false) {
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.windowID = windowId;
        e.key.keysym.sym = key;
        e.key.repeat = repeat;
        Push(e);
    }
    void Window(Uint8 event) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.windowID = windowId;
        e.window.event = event;
        Push(e);
    }
    std::vector<Input::RawEvent> Pump() {
        backend->PumpEvents();
        return Input::TakeEvents();
    }
    std::unique_ptr<SdlBackend> backend;
    Uint32 windowId = 0;
};

// At scale 0.5 a window pixel is two canvas units, so 0.01 absorbs float rounding but still fails
// a position one pixel off.
void ExpectAt(const Input::RawEvent& e, Type type, int id, Vec2 p) {
    EXPECT_EQ(e.type, type);
    EXPECT_EQ(e.pointerId, id);
    EXPECT_NEAR(e.position.x, p.x, 0.01f);
    EXPECT_NEAR(e.position.y, p.y, 0.01f);
}

TEST_F(SdlInputTest, TheMouseIsPointerZeroInCanvasCoordinates) {
    Mouse(SDL_MOUSEMOTION, 200, 200);  // hovering: nothing for a touch game
    Mouse(SDL_MOUSEBUTTONDOWN, 400, 480);
    Mouse(SDL_MOUSEMOTION, 130, 0);
    Mouse(SDL_MOUSEBUTTONUP, 670, 960);
    Mouse(SDL_MOUSEBUTTONDOWN, 400, 480, SDL_BUTTON_RIGHT);    // other buttons are not the pointer
    Mouse(SDL_MOUSEBUTTONDOWN, 400, 480, SDL_BUTTON_LEFT, SDL_TOUCH_MOUSEID);  // a touch's mouse copy
    auto events = Pump();
    ASSERT_EQ(events.size(), 3u);
    ExpectAt(events[0], Type::Down, 0, {540, 960});
    ExpectAt(events[1], Type::Move, 0, {0, 1920});
    ExpectAt(events[2], Type::Up, 0, {1080, 0});
}

TEST_F(SdlInputTest, FingersArePointersZeroThenOneTwo) {
    Finger(SDL_FINGERDOWN, 77, 0.5f, 0.5f);
    Finger(SDL_FINGERDOWN, 78, 0.1625f, 1.f);  // x 130 of 800: the canvas's left edge
    Finger(SDL_FINGERMOTION, 77, 0.5f, 0.25f);
    Finger(SDL_FINGERUP, 77, 0.5f, 0.25f);
    Finger(SDL_FINGERDOWN, 79, 0.5f, 0.5f);  // the first finger's id is free again
    // Finger 78 still holds id 1 and finger 79 has just taken 0, so this one gets 2.
    Finger(SDL_FINGERDOWN, 80, 0.5f, 0.5f);
    Finger(SDL_FINGERUP, 99, 0.5f, 0.5f);     // never went down: ignored
    auto events = Pump();
    ASSERT_EQ(events.size(), 6u);
    ExpectAt(events[0], Type::Down, 0, {540, 960});
    ExpectAt(events[1], Type::Down, 1, {0, 0});
    ExpectAt(events[2], Type::Move, 0, {540, 1440});
    ExpectAt(events[3], Type::Up, 0, {540, 1440});
    ExpectAt(events[4], Type::Down, 0, {540, 960});
    ExpectAt(events[5], Type::Down, 2, {540, 960});
}

TEST_F(SdlInputTest, WheelKeysAndText) {
    SDL_Event wheel{};
    wheel.type = SDL_MOUSEWHEEL;
    wheel.wheel.windowID = windowId;
    // SDL carries the wheel step both as a float and as an integer; they are set alike, so the
    // expected delta is 1 whichever is read.
    wheel.wheel.preciseY = 1;
    wheel.wheel.y = 1;
    wheel.wheel.mouseX = 400;
    wheel.wheel.mouseY = 480;
    Push(wheel);
    PressKey(SDLK_ESCAPE);
    PressKey(SDLK_ESCAPE, true);  // held: still one back press
    PressKey(SDLK_AC_BACK);
    PressKey(SDLK_BACKSPACE);
    PressKey(SDLK_RETURN);
    PressKey(SDLK_UP);            // not a key of the game
    SDL_Event text{};
    text.type = SDL_TEXTINPUT;
    text.text.windowID = windowId;
    SDL_strlcpy(text.text.text, "ñ", sizeof(text.text.text));
    Push(text);
    auto events = Pump();
    // Eight events go in and six come out: the repeated Escape and the Up key leave nothing.
    ASSERT_EQ(events.size(), 6u);
    ExpectAt(events[0], Type::Scroll, 0, {540, 960});
    EXPECT_EQ(events[0].delta.y, 1);
    const engine::Key keys[] = {Key::Back, Key::Back, Key::Backspace, Key::Return};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(events[1 + i].type, Type::Key);
        EXPECT_EQ(events[1 + i].key, keys[i]);
    }
    EXPECT_EQ(events[5].type, Type::Text);
    EXPECT_EQ(events[5].text, "ñ");
}

TEST_F(SdlInputTest, TheMouseBackButtonIsTheBackKey) {
    Mouse(SDL_MOUSEBUTTONDOWN, 400, 480, SDL_BUTTON_X1);
    Mouse(SDL_MOUSEBUTTONUP, 400, 480, SDL_BUTTON_X1);
    Mouse(SDL_MOUSEBUTTONDOWN, 400, 480, SDL_BUTTON_RIGHT);
    auto events = Pump();
    ASSERT_EQ(events.size(), 1u) << "one back press, no pointer";
    EXPECT_EQ(events[0].type, Type::Key);
    EXPECT_EQ(events[0].key, Key::Back);
}

TEST_F(SdlInputTest, HeldEditingKeysRepeatOnlyWhileEditing) {
    PressKey(SDLK_BACKSPACE, true);
    EXPECT_TRUE(Pump().empty());
    Input::SetTextInputActive(true);
    PressKey(SDLK_BACKSPACE, true);
    PressKey(SDLK_LEFT, true);
    EXPECT_EQ(Pump().size(), 2u);
}

TEST_F(SdlInputTest, WindowEventsBecomeApplicationNotifications) {
    // Declared before the subscriptions, whose callbacks hold a reference to it, so that it is
    // destroyed after them.
    std::vector<std::string> seen;
    Subscription focus(Application::OnFocus(), [&](bool f) { seen.push_back(f ? "focus" : "blur"); });
    Subscription pause(Application::OnPause(), [&](bool p) { seen.push_back(p ? "pause" : "resume"); });
    Subscription low(Application::OnLowMemory(), [&] { seen.push_back("low"); });
    Mouse(SDL_MOUSEBUTTONDOWN, 400, 480);
    Window(SDL_WINDOWEVENT_FOCUS_LOST);
    Window(SDL_WINDOWEVENT_FOCUS_LOST);  // repeated by the window system: once
    Window(SDL_WINDOWEVENT_MINIMIZED);
    Window(SDL_WINDOWEVENT_RESTORED);
    Window(SDL_WINDOWEVENT_FOCUS_GAINED);
    SDL_Event lowMemory{};
    lowMemory.type = SDL_APP_LOWMEMORY;
    Push(lowMemory);
    auto events = Pump();
    EXPECT_EQ(seen, (std::vector<std::string>{"blur", "pause", "resume", "focus", "low"}));
    // The press held when the window lost the input is let go, so it does not stay down.
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[1].type, Type::Up);
    EXPECT_FALSE(Application::quitRequested());
    Window(SDL_WINDOWEVENT_CLOSE);
    Pump();
    EXPECT_TRUE(Application::quitRequested());
    // Without this the flag set by the close event would also satisfy the check after SDL_QUIT.
    Application::ClearQuit();
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    Push(quit);
    Pump();
    EXPECT_TRUE(Application::quitRequested());
}

TEST_F(SdlInputTest, DeviceInfoDescribesTheWindow) {
    const DeviceInfo& d = Application::device();
    EXPECT_EQ(d.screenSize, Vec2(800, 960));
    // The canvas at half scale is 540 x 960, and (800 - 540) / 2 leaves 130 on either side.
    EXPECT_EQ(d.safeArea, (Rect{130, 0, 540, 960}));
    EXPECT_GE(d.dpi, 0);
    EXPECT_GT(d.systemMemoryMB, 0);
    EXPECT_FALSE(d.model.empty());
    EXPECT_FALSE(d.systemLanguage.empty());
}

}  // namespace
