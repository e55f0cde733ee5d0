#include "platform/keys.h"

#include "platform/sdl_internal.h"

namespace keys {
namespace {

constexpr int key_count = 7;
bool held[key_count] = {};
wait_hook on_wait = nullptr;

int index_of(SDL_Keycode code) {
    switch (code) {
    case SDLK_ESCAPE:
        return static_cast<int>(key::escape);
    case SDLK_SPACE:
        return static_cast<int>(key::space);
    case SDLK_z:
        return static_cast<int>(key::z);
    case SDLK_LEFT:
        return static_cast<int>(key::left);
    case SDLK_RIGHT:
        return static_cast<int>(key::right);
    case SDLK_UP:
        return static_cast<int>(key::up);
    case SDLK_DOWN:
        return static_cast<int>(key::down);
    default:
        return -1;
    }
}

bool is_close(const SDL_Event& ev) {
    return ev.type == SDL_QUIT ||
           (ev.type == SDL_WINDOWEVENT && ev.window.event == SDL_WINDOWEVENT_CLOSE);
}

// Applies one event to the key table; a repeated key-down is the system's
// auto-repeat, not a press. Returns true for a fresh press of any key.
bool apply(const SDL_Event& ev) {
    if (is_close(ev)) throw window_closed{};
    if (ev.type == SDL_KEYDOWN && !ev.key.repeat) {
        if (int i = index_of(ev.key.keysym.sym); i >= 0) held[i] = true;
        return true;
    }
    if (ev.type == SDL_KEYUP) {
        if (int i = index_of(ev.key.keysym.sym); i >= 0) held[i] = false;
    }
    return false;
}

// Takes in everything the system has delivered since the last look.
void take_in(bool keep_keys) {
    if (!SDL_WasInit(SDL_INIT_EVENTS)) return;
    SDL_PumpEvents();
    SDL_Event ev;
    while (SDL_PeepEvents(&ev, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0) {
        if (keep_keys)
            apply(ev);
        else if (is_close(ev))
            throw window_closed{};
    }
}

} // namespace

bool down(key k) {
    take_in(true);
    return held[static_cast<int>(k)];
}

void flush() {
    take_in(false);
    for (bool& h : held)
        h = false;
}

void wait_for_key() {
    flush();
    if (on_wait) on_wait();
    if (!SDL_WasInit(SDL_INIT_EVENTS)) return;
    SDL_Event ev;
    for (;;) {
        if (SDL_WaitEvent(&ev) == 0) return; // the event system broke down: do not hang
        if (apply(ev)) return;
    }
}

void reset() {
    for (bool& h : held)
        h = false;
}

void set_wait_hook(wait_hook hook) {
    on_wait = hook;
}

} // namespace keys
