// The router: one place that decides what each key or event that is not the
// game's does, whoever drives the game at the time.
#include "platform/router.h"

#include "platform/audio.h"
#include "platform/display.h"
#include "platform/keys.h"
#include "platform/screenshot.h"

#include <deque>
#include <optional>

namespace router {
namespace {

struct state {
    bool in_play = false;
    bool pause_asked = false;
    bool escape_on_title = true;
    std::deque<watch_request> watch_asked;
};
state s;

bool is_close(const SDL_Event& ev) {
    return ev.type == SDL_QUIT ||
           (ev.type == SDL_WINDOWEVENT && ev.window.event == SDL_WINDOWEVENT_CLOSE);
}

// F11, or Alt+Enter with either Alt and either Enter: the display's switch
// between full-screen and a window.
bool is_switch(const SDL_Keysym& k) {
    const bool alt_enter =
        (k.sym == SDLK_RETURN || k.sym == SDLK_KP_ENTER) && (k.mod & KMOD_ALT) != 0;
    return k.sym == SDLK_F11 || alt_enter;
}

bool wants_redraw(const SDL_Event& ev) {
    if (ev.type == SDL_RENDER_TARGETS_RESET || ev.type == SDL_RENDER_DEVICE_RESET) return true;
    if (ev.type != SDL_WINDOWEVENT) return false;
    switch (ev.window.event) {
    case SDL_WINDOWEVENT_EXPOSED:
    case SDL_WINDOWEVENT_SHOWN:
    case SDL_WINDOWEVENT_RESTORED:
    case SDL_WINDOWEVENT_MAXIMIZED:
    case SDL_WINDOWEVENT_SIZE_CHANGED:
        return true;
    default:
        return false;
    }
}

// The keys of the keyboard the router answers itself. Held, the system
// repeats them: a repeat switches, saves and mutes nothing more.
bool own_key(const SDL_KeyboardEvent& key) {
    const SDL_Keysym& k = key.keysym;
    if (is_switch(k)) {
        if (!key.repeat) display::toggle_fullscreen();
        return true;
    }
    if (k.sym == SDLK_F12) {
        // A keepsake: it never reaches the table or a recording.
        if (!key.repeat) screenshot::take();
        return true;
    }
    if (k.sym == SDLK_m) {
        // The music's switch changes nothing the game sees.
        if (!key.repeat) audio::set_muted(!audio::muted());
        return true;
    }
    return false;
}

// The keys and the pad's buttons that ask for a pause: P and Pause anywhere,
// a pad's Start in play only (elsewhere it stands in for Space).
bool pause_key(const SDL_Event& ev) {
    if (ev.type == SDL_KEYDOWN)
        return !ev.key.repeat && (ev.key.keysym.sym == SDLK_p || ev.key.keysym.sym == SDLK_PAUSE);
    return ev.type == SDL_CONTROLLERBUTTONDOWN &&
           ev.cbutton.button == SDL_CONTROLLER_BUTTON_START && s.in_play;
}

// A page's tab put behind another is hidden, as is a window on another
// desktop: the game must not play on unseen.
bool out_of_sight(const SDL_Event& ev) {
    return ev.type == SDL_WINDOWEVENT && (ev.window.event == SDL_WINDOWEVENT_FOCUS_LOST ||
                                          ev.window.event == SDL_WINDOWEVENT_MINIMIZED ||
                                          ev.window.event == SDL_WINDOWEVENT_HIDDEN);
}

// Escape or a pad's Back: the player's way out of watching a recording, and
// out of the game on the title screen.
bool is_escape(const SDL_Event& ev) {
    if (ev.type == SDL_KEYDOWN) return !ev.key.repeat && ev.key.keysym.sym == SDLK_ESCAPE;
    return ev.type == SDL_CONTROLLERBUTTONDOWN && ev.cbutton.button == SDL_CONTROLLER_BUTTON_BACK;
}

// A key or a click that asks something of a watched recording. The picture
// is the renderer's logical 800 x 600, so a click comes in its pixels
// whatever the window's size; a touch comes as a fraction of the surface.
std::optional<watch_request> watch_request_of(const SDL_Event& ev) {
    // A touch comes once as itself, and SDL makes up a click from it too.
    if (ev.type == SDL_MOUSEBUTTONDOWN && ev.button.button == SDL_BUTTON_LEFT &&
        ev.button.which != SDL_TOUCH_MOUSEID)
        return watch_request{watch_ask::click, ev.button.x, ev.button.y};
    if (ev.type == SDL_FINGERDOWN)
        return watch_request{watch_ask::click, static_cast<int>(ev.tfinger.x * 800),
                             static_cast<int>(ev.tfinger.y * 600)};
    if (ev.type != SDL_KEYDOWN || ev.key.repeat) return std::nullopt;
    switch (ev.key.keysym.sym) {
    case SDLK_p:
    case SDLK_SPACE:
    case SDLK_PAUSE:
        return watch_request{watch_ask::pause};
    case SDLK_RIGHT:
    case SDLK_PERIOD:
        return watch_request{watch_ask::right};
    case SDLK_LEFT:
        return watch_request{watch_ask::left};
    case SDLK_UP:
        return watch_request{watch_ask::faster};
    case SDLK_DOWN:
        return watch_request{watch_ask::slower};
    case SDLK_HOME:
        return watch_request{watch_ask::start};
    default:
        return std::nullopt;
    }
}

} // namespace

void set_escape_on_title(bool reaches_game) {
    s.escape_on_title = reaches_game;
}

bool next_watch_request(watch_request& out) {
    if (s.watch_asked.empty()) return false;
    out = s.watch_asked.front();
    s.watch_asked.pop_front();
    return true;
}

void drop_watch_requests() {
    s.watch_asked.clear();
}

verdict route(const SDL_Event& ev, scene where) {
    if (is_close(ev)) throw keys::window_closed{};
    verdict v;
    v.redraw = wants_redraw(ev);
    if (ev.type == SDL_KEYDOWN && own_key(ev.key)) {
        v.taken = true;
        return v;
    }
    if (where == scene::watching) {
        // Whoever recorded the game paused it or not; the playback asks for
        // no pause of its own.
        if (is_escape(ev)) throw keys::window_closed{};
        if (const auto ask = watch_request_of(ev)) s.watch_asked.push_back(*ask);
        return v;
    }
    if (!s.in_play && !s.escape_on_title && is_escape(ev)) {
        v.taken = true;
        return v;
    }
    v.pause_key = pause_key(ev);
    if (v.pause_key || out_of_sight(ev)) s.pause_asked = true;
    return v;
}

} // namespace router

namespace keys {

void set_in_play(bool playing_now) {
    router::s.in_play = playing_now;
}

bool pause_requested() {
    return router::s.pause_asked;
}

void drop_pause_request() {
    router::s.pause_asked = false;
}

} // namespace keys
