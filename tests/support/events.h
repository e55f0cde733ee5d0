#pragma once
// Events pushed into SDL's queue as the system would deliver them, for the
// keyboard layer's next look at it.
#include <SDL.h>

namespace harness {

// A key going down or up; `repeat` marks the system's auto-repeat of a key
// held down.
inline void push_key(SDL_EventType type, SDL_Keycode code, Uint8 repeat = 0) {
    SDL_Event ev{};
    ev.type = type;
    ev.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    ev.key.repeat = repeat;
    ev.key.keysym.sym = code;
    SDL_PushEvent(&ev);
}

// Something happening to the window (SDL_WINDOWEVENT_FOCUS_LOST, ...).
inline void push_window(Uint8 what) {
    SDL_Event ev{};
    ev.type = SDL_WINDOWEVENT;
    ev.window.event = what;
    SDL_PushEvent(&ev);
}

} // namespace harness
