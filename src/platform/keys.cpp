#include "platform/keys.h"

#include "platform/sdl_internal.h"

#include <deque>

namespace keys {
namespace {

constexpr int key_count = 7;
bool held[key_count] = {};
wait_hook on_wait = nullptr;

std::uint64_t query_count = 0;
change_hook on_change = nullptr;
bool from_tape = false;
std::deque<change> tape;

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

void note(int code, bool down) {
    if (on_change) on_change(change{query_count, code, down});
}

// Only a real change of the table is noted: a press of a key already down, or
// the release of one already up, leaves the game seeing what it saw.
void set(int i, bool down) {
    if (held[i] == down) return;
    held[i] = down;
    note(i, down);
}

void forget() {
    for (bool& h : held)
        h = false;
}

// Applies one event to the key table; a repeated key-down is the system's
// auto-repeat, not a press. Returns true for a fresh press of any key.
bool apply(const SDL_Event& ev) {
    if (is_close(ev)) throw window_closed{};
    if (ev.type == SDL_KEYDOWN && !ev.key.repeat) {
        if (display::internal::switch_key(ev.key)) return false; // full-screen/window
        if (int i = index_of(ev.key.keysym.sym); i >= 0) set(i, true);
        return true;
    }
    if (ev.type == SDL_KEYUP) {
        if (int i = index_of(ev.key.keysym.sym); i >= 0) set(i, false);
    }
    return false;
}

// During playback the system's events still arrive; only leaving counts.
void take_in_watching() {
    if (!SDL_WasInit(SDL_INIT_EVENTS)) return;
    SDL_PumpEvents();
    SDL_Event ev;
    while (SDL_PeepEvents(&ev, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0) {
        if (is_close(ev)) throw window_closed{};
        if (ev.type == SDL_KEYDOWN && !ev.key.repeat && ev.key.keysym.sym == SDLK_ESCAPE)
            throw window_closed{};
    }
}

// Applies the changes fed for the current query. Returns true if one of them
// is a press.
bool take_in_tape() {
    take_in_watching();
    bool pressed = false;
    while (!tape.empty() && tape.front().query <= query_count) {
        const change c = tape.front();
        tape.pop_front();
        if (c.code >= 0 && c.code < key_count)
            set(c.code, c.down);
        else
            note(c.code, c.down);
        pressed = pressed || c.down;
    }
    return pressed;
}

// Takes in everything the system has delivered since the last look.
void take_in(bool keep_keys) {
    if (from_tape) {
        take_in_tape();
        return;
    }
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
    ++query_count;
    take_in(true);
    return held[static_cast<int>(k)];
}

void flush() {
    ++query_count;
    take_in(false);
    forget();
}

void wait_for_key() {
    ++query_count;
    // The tape's press for this wait comes after the flush, as the real one does.
    if (from_tape)
        take_in_watching();
    else
        take_in(false);
    forget();
    if (on_wait) on_wait();
    if (from_tape) {
        if (take_in_tape()) return;
        throw tape_ended{};
    }
    if (!SDL_WasInit(SDL_INIT_EVENTS)) return;
    SDL_Event ev;
    for (;;) {
        if (SDL_WaitEvent(&ev) == 0) return; // the event system broke down: do not hang
        if (apply(ev)) {
            if (index_of(ev.key.keysym.sym) < 0) note(other_key, true);
            return;
        }
    }
}

void reset() {
    forget();
}

void set_wait_hook(wait_hook hook) {
    on_wait = hook;
}

std::uint64_t queries() {
    return query_count;
}

void record(change_hook hook) {
    on_change = hook;
    query_count = 0;
}

void play() {
    from_tape = true;
    tape.clear();
    query_count = 0;
}

void feed(const change& c) {
    tape.push_back(c);
}

std::size_t unplayed() {
    return tape.size();
}

void stop_playing() {
    from_tape = false;
    tape.clear();
}

bool playing() {
    return from_tape;
}

void linger(int milliseconds) {
    if (!SDL_WasInit(SDL_INIT_EVENTS)) return;
    const Uint64 until = SDL_GetTicks64() + static_cast<Uint64>(milliseconds);
    while (SDL_GetTicks64() < until) {
        take_in_watching();
        SDL_Delay(10);
    }
}

} // namespace keys
