// The key table: the keyboard's and the pads' keys as the game sees them,
// and the queries that read it.
#include "platform/keys.h"

#include "platform/keys_internal.h"
#include "platform/router.h"
#include "platform/sdl_internal.h"
#include "platform/tape.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace keys {

namespace internal {
key_table keys_table;
} // namespace internal

namespace {

using internal::key_count;
internal::key_table& table = internal::keys_table;

// The controls of a pad that stand in for a key, as bits of pad::holds.
enum pad_source : std::uint8_t {
    dpad = 1,
    stick = 2,
    south = 4,   // A
    trigger = 8, // the right one
    back = 16,
    start = 32, // outside play only
};

// The left stick and the right trigger count as pressed past 40 % of their
// travel and as let go again below 30 %. The dead zone swallows a worn stick's
// drift and a thumb resting on it; the gap between the two keeps a stick held
// near the edge from chattering between pressed and released.
constexpr int press_at = 13107;     // 40 % of 32767
constexpr int release_below = 9830; // 30 % of 32767

bool past(bool was, int amount) {
    return was ? amount >= release_below : amount >= press_at;
}

struct pad {
    SDL_GameController* controller = nullptr;
    SDL_JoystickID id = -1;
    std::uint8_t holds[key_count] = {}; // pad_source bits per key
    // Where the stick and the trigger physically are (pushed or pulled past the
    // dead zone), apart from holds: a flush forgets what they hold, but a stick
    // still pushed must come back and be pushed again to press anew, as a key
    // must be released.
    bool out_left = false, out_right = false, out_up = false, out_down = false;
    bool pulled = false;
};

struct state {
    // The pads, sources of the key table (keys_internal.h) beside the keyboard
    // and the tape. A change of the table is noted only when the keys its
    // sources hold together change, so Left held on the keyboard and on the
    // d-pad together stays down until both let go.
    std::vector<pad> pads;

    wait_hook on_wait = nullptr;
    wait_hook on_pause_wait = nullptr;
};
state s;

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

constexpr int escape_i = static_cast<int>(key::escape);
constexpr int space_i = static_cast<int>(key::space);
constexpr int left_i = static_cast<int>(key::left);
constexpr int right_i = static_cast<int>(key::right);
constexpr int up_i = static_cast<int>(key::up);
constexpr int down_i = static_cast<int>(key::down);

bool combined(int i) {
    if (internal::from_tape()) return table.taped[i];
    if (table.keyboard[i]) return true;
    return std::any_of(s.pads.begin(), s.pads.end(), [i](const pad& p) { return p.holds[i] != 0; });
}

void forget() {
    for (int i = 0; i < key_count; ++i)
        table.held[i] = table.keyboard[i] = table.taped[i] = false;
    for (pad& p : s.pads)
        std::fill(std::begin(p.holds), std::end(p.holds), std::uint8_t{0});
}

pad* pad_of(SDL_JoystickID id) {
    for (pad& p : s.pads)
        if (p.id == id) return &p;
    return nullptr;
}

// SDL announces every pad it has a mapping for: those plugged in when it
// starts, and any plugged in later.
void open_pad(int device_index) {
    if (!SDL_IsGameController(device_index)) return;
    if (pad_of(SDL_JoystickGetDeviceInstanceID(device_index))) return;
    SDL_GameController* c = SDL_GameControllerOpen(device_index);
    if (!c) return;
    pad p;
    p.controller = c;
    p.id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(c));
    s.pads.push_back(p);
}

// Unplugged: whatever it held is let go.
void close_pad(SDL_JoystickID id) {
    const auto it =
        std::find_if(s.pads.begin(), s.pads.end(), [id](const pad& p) { return p.id == id; });
    if (it == s.pads.end()) return;
    SDL_GameControllerClose(it->controller);
    s.pads.erase(it);
}

// How an event is taken in.
enum class intake {
    keep,   // into the key table, each change noted at once
    flush,  // the table is about to be forgotten: only what is physically held
    paused, // into the key table, noted by the next query
};

// What one event was.
struct taken {
    int press = -1; // a fresh press: the key's index, or other_key
    router::verdict routed;
};

void hold(std::uint8_t& bits, std::uint8_t source, bool down, intake how) {
    if (!down)
        bits = static_cast<std::uint8_t>(bits & ~source);
    else if (how != intake::flush)
        bits = static_cast<std::uint8_t>(bits | source);
}

// A stick axis or the trigger moved: a press where it leaves the dead zone, a
// release where it comes back.
void axis(pad& p, const SDL_ControllerAxisEvent& a, intake how, taken& t) {
    auto move = [&](bool& out, int amount, int key_i, std::uint8_t source) {
        const bool now = past(out, amount);
        if (now == out) return;
        out = now;
        hold(p.holds[key_i], source, now, how);
        if (now) t.press = key_i;
    };
    const int v = a.value;
    switch (a.axis) {
    case SDL_CONTROLLER_AXIS_LEFTX:
        move(p.out_left, -v, left_i, stick);
        move(p.out_right, v, right_i, stick);
        break;
    case SDL_CONTROLLER_AXIS_LEFTY:
        move(p.out_up, -v, up_i, stick);
        move(p.out_down, v, down_i, stick);
        break;
    case SDL_CONTROLLER_AXIS_TRIGGERRIGHT:
        move(p.pulled, v, space_i, trigger);
        break;
    default:
        break;
    }
}

// The key a pad's button stands for, and as which of the pad's sources.
struct binding {
    int key_i = -1;
    std::uint8_t source = 0;
};

binding binding_of(Uint8 b) {
    switch (b) {
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
        return {left_i, dpad};
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
        return {right_i, dpad};
    case SDL_CONTROLLER_BUTTON_DPAD_UP:
        return {up_i, dpad};
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
        return {down_i, dpad};
    case SDL_CONTROLLER_BUTTON_A:
        return {space_i, south};
    case SDL_CONTROLLER_BUTTON_BACK:
        return {escape_i, back};
    case SDL_CONTROLLER_BUTTON_START:
        return {space_i, start};
    default:
        return {};
    }
}

void button(pad& p, const SDL_ControllerButtonEvent& b, intake how, taken& t) {
    const bool down = b.state == SDL_PRESSED;
    // In play Start pauses (the router says so); on the title screen it
    // chooses, as Space does. Its release lets go of Space wherever it was
    // pressed.
    if (t.routed.pause_key) {
        t.press = other_key;
        return;
    }
    const binding k = binding_of(b.button);
    if (k.key_i >= 0) hold(p.holds[k.key_i], k.source, down, how);
    if (down) t.press = k.key_i >= 0 ? k.key_i : other_key;
}

// Applies one of the game's events to the key table's sources; a repeated
// key-down is the system's auto-repeat, not a press.
void to_table(const SDL_Event& ev, intake how, taken& t) {
    switch (ev.type) {
    case SDL_KEYDOWN:
        if (ev.key.repeat) break;
        if (const int i = index_of(ev.key.keysym.sym); i >= 0) {
            if (how != intake::flush) table.keyboard[i] = true;
            t.press = i;
        } else {
            t.press = other_key;
        }
        break;
    case SDL_KEYUP:
        if (const int i = index_of(ev.key.keysym.sym); i >= 0) table.keyboard[i] = false;
        break;
    case SDL_CONTROLLERDEVICEADDED:
        open_pad(ev.cdevice.which);
        break;
    case SDL_CONTROLLERDEVICEREMOVED:
        close_pad(ev.cdevice.which);
        break;
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP:
        if (pad* p = pad_of(ev.cbutton.which)) button(*p, ev.cbutton, how, t);
        break;
    case SDL_CONTROLLERAXISMOTION:
        if (pad* p = pad_of(ev.caxis.which)) axis(*p, ev.caxis, how, t);
        break;
    default:
        break;
    }
}

// Applies one event: the router does what is not the game's, and the rest
// goes to the key table. A key of the router's own ends no wait; P and Pause
// do, as keys the game does not use.
taken apply(const SDL_Event& ev, intake how) {
    taken t;
    t.routed = router::route(ev, router::scene::live);
    if (!t.routed.taken) to_table(ev, how, t);
    if (how == intake::keep) internal::settle();
    return t;
}

// Takes in everything the system has delivered since the last look.
void take_in(intake how) {
    if (internal::from_tape()) {
        internal::take_in_tape();
        return;
    }
    // What changed while the game was paused is noted here, by the first query
    // to see it.
    if (how == intake::keep) internal::settle();
    if (!SDL_WasInit(SDL_INIT_EVENTS)) return;
    SDL_PumpEvents();
    SDL_Event ev;
    while (SDL_PeepEvents(&ev, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0)
        apply(ev, how);
}

} // namespace

namespace internal {

// Brings the table in line with its sources. Only a real change is noted: a
// press of a key already down, or the release of one already up, leaves the
// game seeing what it saw.
void settle() {
    for (int i = 0; i < key_count; ++i) {
        const bool now = combined(i);
        if (table.held[i] == now) continue;
        table.held[i] = now;
        note(i, now);
    }
}

// During playback the system's events still arrive: the router does with
// them what it does in play, and pads are kept track of as they come and go.
// The game's keys are the tape's.
void take_in_watching() {
    if (!SDL_WasInit(SDL_INIT_EVENTS)) return;
    SDL_PumpEvents();
    SDL_Event ev;
    while (SDL_PeepEvents(&ev, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0) {
        router::route(ev, router::scene::watching);
        if (ev.type == SDL_CONTROLLERDEVICEADDED) open_pad(ev.cdevice.which);
        if (ev.type == SDL_CONTROLLERDEVICEREMOVED) close_pad(ev.cdevice.which);
    }
}

} // namespace internal

bool down(key k) {
    internal::count_query();
    take_in(intake::keep);
    return table.held[static_cast<int>(k)];
}

void flush() {
    internal::count_query();
    take_in(intake::flush);
    forget();
}

void wait_for_key() {
    internal::count_query();
    // The tape's press for this wait comes after the flush, as the real one does.
    if (internal::from_tape())
        internal::take_in_watching();
    else
        take_in(intake::flush);
    forget();
    if (s.on_wait) s.on_wait();
    if (internal::from_tape()) {
        if (internal::take_in_tape()) return;
        throw tape_ended{};
    }
    if (!SDL_WasInit(SDL_INIT_EVENTS)) return;
    SDL_Event ev;
    for (;;) {
        if (SDL_WaitEvent(&ev) == 0) return; // the event system broke down: do not hang
        const taken t = apply(ev, intake::keep);
        if (t.press < 0) continue;
        // A press of a key the game uses is on the tape as that key going
        // down; any other press must be there too, to end the wait on playback.
        if (t.press >= key_count || !table.held[t.press]) internal::note(other_key, true);
        return;
    }
}

void reset() {
    forget();
    std::erase_if(s.pads, [](const pad& p) {
        return !SDL_WasInit(SDL_INIT_GAMECONTROLLER) ||
               SDL_GameControllerFromInstanceID(p.id) != p.controller;
    });
}

void set_wait_hook(wait_hook hook) {
    s.on_wait = hook;
}

namespace {

// The next event, sleeping until there is one. SDL's own wait looks for
// events every millisecond once a joystick is attached; a pause does not need
// answering that fast, and ten naps a second less than that cost next to
// nothing.
bool next_event(SDL_Event& ev) {
    if (SDL_NumJoysticks() <= 0) return SDL_WaitEventTimeout(&ev, 1000) == 1;
    SDL_PumpEvents();
    if (SDL_PeepEvents(&ev, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0) return true;
    SDL_Delay(10);
    return false;
}

} // namespace

pause_event wait_while_paused() {
    drop_pause_request();
    if (!SDL_WasInit(SDL_INIT_EVENTS)) return pause_event::resume;
    for (;;) {
        if (s.on_pause_wait) s.on_pause_wait();
        SDL_Event ev;
        if (!next_event(ev)) continue;
        const taken t = apply(ev, intake::paused);
        drop_pause_request(); // losing the focus again while paused asks for nothing new
        if (t.routed.pause_key) return pause_event::resume;
        if (t.press == escape_i) return pause_event::abandon;
        if (t.routed.redraw) return pause_event::redraw;
    }
}

void set_pause_hook(wait_hook hook) {
    s.on_pause_wait = hook;
}

} // namespace keys
