/*
 * Collects raw input in a locked queue and keeps a separate per-frame state for polling. The Push
 * methods fill the queue and TakeEvents empties it in one go. BeginFrameState has to run before
 * the frame's Note calls, since it clears what they record, and the Get methods then read the
 * result.
 */
#include "engine/Input.h"

#include <algorithm>
#include <mutex>

namespace engine {

namespace {

struct InputState {
    std::mutex mutex;  // backends may push from another thread
    // Push and TakeEvents lock this queue. The Note and polling methods use the fields below
    // without the mutex, so they must all run on one thread.
    std::vector<Input::RawEvent> queue;
    std::vector<Key> keysThisFrame;
    std::string textThisFrame;
    bool pointerDown = false, pointerUp = false, pointerHeld = false;
    Vec2 pointerPos;
    bool multiTouch = false;
    bool textInput = false;
};

// A local static is built on first use, and C++ makes that thread-safe, so the first push may come
// from another thread.
InputState& S() {
    static InputState s;
    return s;
}

void Push(Input::RawEvent e) {
    std::lock_guard lock(S().mutex);
    S().queue.push_back(std::move(e));
}

}  // namespace

// The initialisers follow RawEvent's field order. Key::Back is only a filler in events that are
// not keys, so check the type before reading the key.
void Input::PushPointerDown(int id, Vec2 p) { Push({RawEvent::Type::Down, id, p, {}, Key::Back, {}}); }
void Input::PushPointerMove(int id, Vec2 p) { Push({RawEvent::Type::Move, id, p, {}, Key::Back, {}}); }
void Input::PushPointerUp(int id, Vec2 p) { Push({RawEvent::Type::Up, id, p, {}, Key::Back, {}}); }
void Input::PushScroll(Vec2 p, Vec2 d) { Push({RawEvent::Type::Scroll, 0, p, d, Key::Back, {}}); }
void Input::PushKeyDown(Key key) { Push({RawEvent::Type::Key, 0, {}, {}, key, {}}); }
void Input::PushText(const std::string& utf8) { Push({RawEvent::Type::Text, 0, {}, {}, Key::Back, utf8}); }

std::vector<Input::RawEvent> Input::TakeEvents() {
    std::lock_guard lock(S().mutex);
    std::vector<RawEvent> out;
    // The swap keeps the lock short; events pushed after it wait for the next call.
    out.swap(S().queue);
    return out;
}

void Input::BeginFrameState() {
    auto& s = S();
    s.keysThisFrame.clear();
    s.textThisFrame.clear();
    // pointerHeld stays, because a press can last over many frames.
    s.pointerDown = s.pointerUp = false;
}

// Repeats are kept, so three Backspaces in one frame give a GetKeyDownCount of 3.
void Input::NoteKey(Key key) { S().keysThisFrame.push_back(key); }
void Input::NoteText(const std::string& text) { S().textThisFrame += text; }
void Input::NotePointer(int, bool down, bool up, Vec2 position) {
    auto& s = S();
    s.pointerPos = position;
    // A press and release within one frame leave both pointerDown and pointerUp set, with
    // pointerHeld false.
    if (down) s.pointerDown = s.pointerHeld = true;
    if (up) {
        s.pointerUp = true;
        s.pointerHeld = false;
    }
}

bool Input::GetKeyDown(Key key) {
    auto& k = S().keysThisFrame;
    return std::find(k.begin(), k.end(), key) != k.end();
}
int Input::GetKeyDownCount(Key key) {
    auto& k = S().keysThisFrame;
    return static_cast<int>(std::count(k.begin(), k.end(), key));
}
bool Input::GetPointerDown() { return S().pointerDown; }
bool Input::GetPointerUp() { return S().pointerUp; }
bool Input::GetPointer() { return S().pointerHeld; }
Vec2 Input::pointerPosition() { return S().pointerPos; }
// Refers to the live buffer, which the next BeginFrameState empties; copy the text to keep it
// longer.
const std::string& Input::typedText() { return S().textThisFrame; }
bool Input::multiTouchEnabled() { return S().multiTouch; }
void Input::SetMultiTouchEnabled(bool on) { S().multiTouch = on; }
void Input::SetTextInputActive(bool on) { S().textInput = on; }
bool Input::textInputActive() { return S().textInput; }

void Input::Reset() {
    auto& s = S();
    std::lock_guard lock(s.mutex);
    s.queue.clear();
    s.keysThisFrame.clear();
    s.textThisFrame.clear();
    s.pointerDown = s.pointerUp = s.pointerHeld = false;
    s.multiTouch = false;
    s.textInput = false;
}

}  // namespace engine
