#pragma once
// The router: what the keys and events that are not the game's do, in play, in
// a pause, in the wait after a game and while a recording plays back alike.
#include <SDL.h>

namespace router {

// Who drives the game as an event comes.
enum class scene {
    // The player: the game's keys go into the key table, and pause requests
    // are taken (play, a flush, a pause, a wait for a key).
    live,
    // A recording (keys::play): the player only watches, and their Escape or a
    // pad's Back stops the playback.
    watching,
};

// What an event means beside the game's keys.
struct verdict {
    // The router's alone: the key table never sees it and it ends no wait
    // (F11, Alt+Enter, F12, M, and their repeats).
    bool taken = false;
    // P, the Pause key, or a pad's Start in play: a request for a pause, or
    // the end of one. Never while watching.
    bool pause_key = false;
    // The window wants its picture again (exposed, resized, restored).
    bool redraw = false;
};

// Does what the event asks beside the game: switches between full-screen and
// a window, takes a screenshot, mutes or unmutes the music, asks for a pause
// (those keys, and the window losing the focus, minimised or hidden, while
// live). Throws keys::window_closed when the window closes, and while
// watching, on the player's Escape or a pad's Back.
verdict route(const SDL_Event& ev, scene where);

// Whether Escape or a pad's Back on the title screen reaches the game, which
// ends there on it (the default). A page turns it off: browsers take Escape to
// leave full screen, and a page must not end on a key pressed for that. It is
// then the router's alone outside play, so no recording holds it either.
void set_escape_on_title(bool reaches_game);

// What the viewer of a recording asks for, beside leaving it.
enum class watch_ask {
    pause,  // P or Space: stop or go on
    right,  // Right or '.': a step while stopped, further on while playing
    left,   // Left: further back
    faster, // Up
    slower, // Down
    start,  // Home
    click,  // the mouse's button or a touch, at (x, y) on the picture
};
struct watch_request {
    watch_ask what;
    int x = 0, y = 0; // the picture's pixels, for a click
};
// The requests made while watching since the last call, one at a time, oldest
// first; false when there are none left.
bool next_watch_request(watch_request& out);
// Forgets the requests not yet taken.
void drop_watch_requests();

} // namespace router
