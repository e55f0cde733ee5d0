/*
 * Turns key presses, releases and a window close into events on SDL's queue, where they are read
 * like real input. The key functions all go through push_key and differ only in event type, key
 * code and repeat flag.
 */
#include "dev/inject.h"

#include <SDL.h>

namespace inject {
namespace {

SDL_Keycode code_of(key k) {
    switch (k) {
    case key::escape:
        return SDLK_ESCAPE;
    case key::space:
        return SDLK_SPACE;
    case key::z:
        return SDLK_z;
    case key::left:
        return SDLK_LEFT;
    case key::right:
        return SDLK_RIGHT;
    case key::up:
        return SDLK_UP;
    case key::down:
        return SDLK_DOWN;
    }
    return SDLK_UNKNOWN;
}

void push_key(Uint32 type, SDL_Keycode code, Uint8 repeat) {
    SDL_Event ev{};
    ev.type = type;
    ev.key.type = type;
    ev.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    ev.key.repeat = repeat;
    ev.key.keysym.sym = code;
    // Looked up from the key code, so both halves of keysym name the same key.
    ev.key.keysym.scancode = SDL_GetScancodeFromKey(code);
    // SDL copies the event into its queue, so a local is enough.
    SDL_PushEvent(&ev);
}

} // namespace

void press(key k) {
    push_key(SDL_KEYDOWN, code_of(k), 0);
}
void release(key k) {
    push_key(SDL_KEYUP, code_of(k), 0);
}
void repeat(key k) {
    push_key(SDL_KEYDOWN, code_of(k), 1);
}
void press_other() {
    push_key(SDL_KEYDOWN, SDLK_a, 0);
}
void release_other() {
    push_key(SDL_KEYUP, SDLK_a, 0);
}

void close_window() {
    SDL_Event ev{};
    ev.type = SDL_QUIT;
    SDL_PushEvent(&ev);
}

} // namespace inject
