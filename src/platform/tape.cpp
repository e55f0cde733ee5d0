// The tape: the changes of the key table handed to a recorder, and changes fed
// back in place of the keyboard's during playback.
#include "platform/tape.h"

#include "platform/keys.h"
#include "platform/keys_internal.h"
#include "platform/sdl_internal.h"

#include <algorithm>
#include <deque>

namespace keys {
namespace {

struct state {
    std::uint64_t query_count = 0;
    change_hook on_change = nullptr;
    bool playing = false;
    std::deque<change> fed;
};
state s;

} // namespace

static_assert(sizeof(tape_position::held) == internal::key_count * sizeof(bool),
              "a kept position holds every key of the table");

namespace internal {

bool from_tape() {
    return s.playing;
}

void count_query() {
    ++s.query_count;
}

void note(int code, bool down) {
    if (s.on_change) s.on_change(change{s.query_count, code, down});
}

bool take_in_tape() {
    take_in_watching();
    bool pressed = false;
    while (!s.fed.empty() && s.fed.front().query <= s.query_count) {
        const change c = s.fed.front();
        s.fed.pop_front();
        if (c.code >= 0 && c.code < key_count) {
            keys_table.taped[c.code] = c.down;
            settle();
        } else {
            note(c.code, c.down);
        }
        pressed = pressed || c.down;
    }
    return pressed;
}

} // namespace internal

std::uint64_t queries() {
    return s.query_count;
}

void record(change_hook hook) {
    s.on_change = hook;
    s.query_count = 0;
}

void play() {
    s.playing = true;
    s.fed.clear();
    s.query_count = 0;
    drop_pause_request();
    // The tape takes over from what the game sees now.
    internal::key_table& t = internal::keys_table;
    std::copy(std::begin(t.held), std::end(t.held), std::begin(t.taped));
}

void feed(const change& c) {
    s.fed.push_back(c);
}

std::size_t unplayed() {
    return s.fed.size();
}

void stop_playing() {
    s.playing = false;
    s.fed.clear();
    // The keys the tape left down stay down until the keyboard lets them go.
    internal::key_table& t = internal::keys_table;
    std::copy(std::begin(t.taped), std::end(t.taped), std::begin(t.keyboard));
    std::fill(std::begin(t.taped), std::end(t.taped), false);
}

tape_position position() {
    tape_position p;
    p.queries = s.query_count;
    std::copy(std::begin(internal::keys_table.taped), std::end(internal::keys_table.taped),
              std::begin(p.held));
    return p;
}

void resume_at(const tape_position& p) {
    s.fed.clear();
    s.query_count = p.queries;
    // The table as the game saw it then, noted as no change: the game saw it
    // already, the first time.
    internal::key_table& t = internal::keys_table;
    std::copy(std::begin(p.held), std::end(p.held), std::begin(t.taped));
    std::copy(std::begin(p.held), std::end(p.held), std::begin(t.held));
}

void linger(int milliseconds) {
    if (!SDL_WasInit(SDL_INIT_EVENTS)) return;
    const Uint64 until = SDL_GetTicks64() + static_cast<Uint64>(milliseconds);
    while (SDL_GetTicks64() < until) {
        internal::take_in_watching();
        SDL_Delay(10);
    }
}

} // namespace keys
