/*
 * Takes SDL events one at a time through Handle and passes them on as pointer, scroll, key and
 * text input or as application notices. Positions go through the letterbox first, so what is
 * pushed is in logical coordinates. The translator remembers which pointers are down and where
 * they last were, so that moves and releases without a matching press are dropped and losing focus
 * can lift everything still held. Focus and pause are remembered too, so only changes are
 * reported.
 */
#include "engine/backend/sdl/Events.h"

#include "engine/Application.h"

namespace engine::sdl {

// Leaves *out untouched when it returns false, so a caller must test the result before reading the
// key.
bool EventTranslator::MapKey(SDL_Keycode key, Key* out) {
    switch (key) {
        case SDLK_ESCAPE:
        case SDLK_AC_BACK: *out = Key::Back; return true;
        case SDLK_BACKSPACE: *out = Key::Backspace; return true;
        case SDLK_RETURN:
        case SDLK_KP_ENTER: *out = Key::Return; return true;
        case SDLK_LEFT: *out = Key::Left; return true;
        case SDLK_RIGHT: *out = Key::Right; return true;
        case SDLK_HOME: *out = Key::Home; return true;
        case SDLK_END: *out = Key::End; return true;
        case SDLK_DELETE: *out = Key::Delete; return true;
        case SDLK_TAB: *out = Key::Tab; return true;
        case SDLK_SPACE: *out = Key::Space; return true;
        case SDLK_F1: *out = Key::F1; return true;
        case SDLK_F2: *out = Key::F2; return true;
        case SDLK_F3: *out = Key::F3; return true;
        case SDLK_F12: *out = Key::F12; return true;
        default: return false;
    }
}

void EventTranslator::Focus(bool focused) {
    // focused_ starts as true, so a focus-gained event at startup reports nothing.
    if (focused == focused_) return;  // window systems repeat themselves
    focused_ = focused;
    // The releases are pushed before the application hears of the lost focus.
    if (!focused) ReleaseAll();
    Application::NotifyFocus(focused);
}

void EventTranslator::Pause(bool paused) {
    // Minimising and entering the background both end up here; when both come, the second changes
    // nothing and is not reported again.
    if (paused == paused_) return;
    paused_ = paused;
    Application::NotifyPause(paused);
}

// A pointer held when the window loses the input would otherwise stay down for ever.
void EventTranslator::ReleaseAll() {
    if (mouseHeld_) {
        mouseHeld_ = false;
        Input::PushPointerUp(0, mousePosition_);
    }
    // The last known position serves as the place of release, since no event supplies one. Once
    // the map is cleared, a late motion or up event for these fingers finds no entry and is
    // ignored.
    for (auto& [finger, state] : fingers_) Input::PushPointerUp(state.first, state.second);
    fingers_.clear();
}

// Gives a new finger the lowest free pointer id and records it. With the mouse held, the first
// finger gets 1; with fingers on 0 and 1, lifting the first frees 0 for the next finger down.
int EventTranslator::FingerDown(SDL_FingerID finger) {
    // The first finger is the pointer (id 0) unless the mouse holds it; the others count up from 1.
    auto taken = [&](int id) {
        if (id == 0 && mouseHeld_) return true;
        for (auto& [f, state] : fingers_)
            if (state.first == id) return true;
        return false;
    };
    int id = 0;
    while (taken(id)) ++id;
    // The position is only a placeholder; Handle stores the real one straight after this returns.
    fingers_[finger] = {id, {}};
    return id;
}

void EventTranslator::Handle(const SDL_Event& e, const Letterbox& box) {
    switch (e.type) {
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            // The mouse's back button is the phone's back key (pressed once, on the way down).
            if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_X1) {
                if (e.type == SDL_MOUSEBUTTONDOWN) Input::PushKeyDown(Key::Back);
                break;
            }
            // Touches arrive as finger events too; their mouse copies would press twice.
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
            Vec2 p = box.ToLogical({static_cast<float>(e.button.x), static_cast<float>(e.button.y)});
            mousePosition_ = p;
            // The held flag pairs each press with one release: a button-up that follows ReleaseAll
            // finds it false and pushes nothing.
            if (e.type == SDL_MOUSEBUTTONDOWN && !mouseHeld_) {
                mouseHeld_ = true;
                Input::PushPointerDown(0, p);
            } else if (e.type == SDL_MOUSEBUTTONUP && mouseHeld_) {
                mouseHeld_ = false;
                Input::PushPointerUp(0, p);
            }
            break;
        }
        case SDL_MOUSEMOTION: {
            if (e.motion.which == SDL_TOUCH_MOUSEID || !mouseHeld_) break;  // hovering means nothing on a phone
            mousePosition_ = box.ToLogical({static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)});
            Input::PushPointerMove(0, mousePosition_);
            break;
        }
        case SDL_MOUSEWHEEL: {
            if (e.wheel.which == SDL_TOUCH_MOUSEID) break;
            // The precise values keep the fractions of a step that smooth wheels and touchpads
            // report.
            float dx = e.wheel.preciseX, dy = e.wheel.preciseY;
            // A flipped wheel reports its amounts with opposite signs, so both are negated to give
            // one direction for all devices.
            if (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) dx = -dx, dy = -dy;
            Vec2 at{static_cast<float>(e.wheel.mouseX), static_cast<float>(e.wheel.mouseY)};
            Input::PushScroll(box.ToLogical(at), {dx, dy});
            break;
        }
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            // SDL can make touch events out of mouse events; the mouse cases above already handle
            // those presses.
            if (e.tfinger.touchId == SDL_MOUSE_TOUCHID) break;  // the mouse's own copies
            // Finger positions are fractions of the window.
            Vec2 p = box.ToLogical({e.tfinger.x * static_cast<float>(box.windowWidth),
                                    e.tfinger.y * static_cast<float>(box.windowHeight)});
            auto it = fingers_.find(e.tfinger.fingerId);
            if (e.type == SDL_FINGERDOWN) {
                // A second down for a finger already held would take another id and leave the
                // first one pressed.
                if (it != fingers_.end()) break;
                int id = FingerDown(e.tfinger.fingerId);
                fingers_[e.tfinger.fingerId].second = p;
                Input::PushPointerDown(id, p);
            } else if (it != fingers_.end()) {
                // Stored before the push, so that ReleaseAll can lift the finger where it was last
                // seen.
                it->second.second = p;
                if (e.type == SDL_FINGERMOTION) {
                    Input::PushPointerMove(it->second.first, p);
                } else {
                    Input::PushPointerUp(it->second.first, p);
                    // Erased only after the push, which still reads the pointer id through the
                    // iterator.
                    fingers_.erase(it);
                }
            }
            break;
        }
        case SDL_KEYDOWN: {
            Key key;
            // Keys without a mapping stop here; the characters they type arrive separately as
            // SDL_TEXTINPUT.
            if (!MapKey(e.key.keysym.sym, &key)) break;
            if (e.key.repeat) {
                // Held keys repeat only while they edit text; a held Escape is one back press.
                bool editing = key == Key::Backspace || key == Key::Delete || key == Key::Left || key == Key::Right;
                // Holding Backspace in a text field keeps deleting, while holding Return gives one
                // press even there.
                if (!editing || !Input::textInputActive()) break;
            }
            Input::PushKeyDown(key);
            break;
        }
        case SDL_TEXTINPUT: Input::PushText(e.text.text); break;
        case SDL_WINDOWEVENT:
            switch (e.window.event) {
                case SDL_WINDOWEVENT_FOCUS_GAINED: Focus(true); break;
                case SDL_WINDOWEVENT_FOCUS_LOST: Focus(false); break;
                case SDL_WINDOWEVENT_MINIMIZED: Pause(true); break;
                // A minimised window may come back restored or maximised, and either ends the
                // pause.
                case SDL_WINDOWEVENT_RESTORED:
                case SDL_WINDOWEVENT_MAXIMIZED: Pause(false); break;
                case SDL_WINDOWEVENT_CLOSE: Application::Quit(); break;
                default: break;
            }
            break;
        case SDL_APP_WILLENTERBACKGROUND: Pause(true); break;
        case SDL_APP_DIDENTERFOREGROUND: Pause(false); break;
        case SDL_APP_LOWMEMORY: Application::NotifyLowMemory(); break;
        case SDL_APP_TERMINATING:
        case SDL_QUIT: Application::Quit(); break;
        default: break;
    }
}

}  // namespace engine::sdl
