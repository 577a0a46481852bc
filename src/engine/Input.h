#pragma once
// Pointer and key input. Backends (and tests) push raw events; the event system turns them into
// pointer events on the objects under the pointer at the start of the next frame, and the frame's key
// state can be polled (GetKeyDown) during that frame.
#include <string>
#include <vector>

#include "engine/Math.h"

namespace engine {

class GameObject;

enum class Key { Back, Backspace, Return, Left, Right, Home, End, Delete, Tab, Space, F1, F2, F3, F12 };

struct PointerEventData {
    int pointerId = 0;
    Vec2 position;       // screen (logical canvas pixels, y up)
    Vec2 pressPosition;
    Vec2 delta;          // since the previous event of this pointer
    Vec3 worldPosition;  // the position seen through the main camera
    GameObject* pointerPress = nullptr;  // the object that took the press
    GameObject* pointerDrag = nullptr;
    bool dragging = false;
    bool eligibleForClick = true;
    Vec2 scrollDelta;
};

class Input {
public:
    // Raw events (backend side).
    static void PushPointerDown(int pointerId, Vec2 screen);
    static void PushPointerMove(int pointerId, Vec2 screen);
    static void PushPointerUp(int pointerId, Vec2 screen);
    static void PushScroll(Vec2 screen, Vec2 delta);
    static void PushKeyDown(Key key);
    static void PushText(const std::string& utf8);

    // Polling (game side), valid during the frame the events were processed in.
    static bool GetKeyDown(Key key);
    // How many times the key went down this frame (a text field deletes once per Backspace).
    static int GetKeyDownCount(Key key);
    static bool GetBackKeyDown() { return GetKeyDown(Key::Back); }
    static bool GetPointerDown();  // any pointer went down this frame
    static bool GetPointerUp();
    static bool GetPointer();      // a pointer is held
    static Vec2 pointerPosition();
    static const std::string& typedText();  // text typed this frame

    // Only the first pointer counts while multi-touch is off (the default).
    static bool multiTouchEnabled();
    static void SetMultiTouchEnabled(bool on);
    // While a text field is being edited, Backspace edits text instead of acting as the back key.
    static void SetTextInputActive(bool on);
    static bool textInputActive();

    static void Reset();

    // Event-system side.
    struct RawEvent {
        enum class Type { Down, Move, Up, Scroll, Key, Text } type;
        int pointerId = 0;
        Vec2 position;
        Vec2 delta;
        Key key = Key::Back;
        std::string text;
    };
    static std::vector<RawEvent> TakeEvents();
    static void BeginFrameState();
    static void NoteKey(Key key);
    static void NoteText(const std::string& text);
    static void NotePointer(int pointerId, bool down, bool up, Vec2 position);
};

}  // namespace engine
