#pragma once
// Turns SDL events into the engine's input and application notifications: the mouse and touch as the
// pointer (in logical canvas coordinates, through the letterbox), the wheel as scroll, keys, typed
// text, focus, minimising, closing and low memory.
#include <SDL.h>

#include <map>

#include "engine/Input.h"
#include "engine/backend/sdl/Letterbox.h"

namespace engine::sdl {

class EventTranslator {
public:
    // box: the letterbox in window coordinates (what mouse and touch positions are given in).
    void Handle(const SDL_Event& event, const Letterbox& box);

    // A key the engine knows, or false (arrow up and down, letters ...). Repeats only matter for keys
    // that edit text.
    static bool MapKey(SDL_Keycode key, Key* out);

    bool mouseHeld() const { return mouseHeld_; }
    int fingersHeld() const { return static_cast<int>(fingers_.size()); }

private:
    void Focus(bool focused);
    void Pause(bool paused);
    void ReleaseAll();
    int FingerDown(SDL_FingerID finger);

    bool mouseHeld_ = false;
    Vec2 mousePosition_;
    std::map<SDL_FingerID, std::pair<int, Vec2>> fingers_;  // finger -> pointer id, last position
    bool focused_ = true;
    bool paused_ = false;
};

}  // namespace engine::sdl
