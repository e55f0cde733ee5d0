#include "draw/draw.h"
#include "objects/arena.h"
#include "platform/display.h"
#include "platform/keys.h"
#include "shell/pause_screen.h"
#include "shell/shell.h"
#include "shell/title.h"
#include "shell/view.h"
#include "world/state.h"

#ifdef __EMSCRIPTEN__
#include <emscripten/emscripten.h>
#endif

namespace shell {

void start_game() {
    game::mode = game::mode_play;
    chunk_list.clear(); // the title screen's debris goes
    // The first game of a run uses the ships made at start-up; later games
    // find the arena emptied by game_reset and get a new set.
    if (player_list.empty()) create_ships_and_glyphs();
}

void game_reset() {
    game::clear_arena();
    game::viewx = 0;
    game::viewy = 0;
    game::kills = 0;
    game::points = 0;
    keys::flush();
    draw::set_origin(0, 0);
}

frame_result title_frame() {
    keys::set_in_play(false);
    draw::clear();
    if (keys::down(key::escape)) return frame_result::exit;
    if (keys::down(key::up) || keys::down(key::down)) {
        game::selection = game::selection == 0 ? 1.0f : 0.0f;
        keys::flush(); // one toggle per press, and nothing else counts this frame
    }
    if (keys::down(key::space) || keys::down(key::z)) {
        if (game::selection == 0)
            start_game();
        else if (game::selection == 1)
            return frame_result::exit;
    }
    spawn_title_chunk();
    chunk_list.pass([](const std::shared_ptr<chunk>& c) { c->update(); });
    draw_title_screen();
    keys::drop_pause_request(); // only play pauses
    display::present();
    return frame_result::go_on;
}

namespace {

// The game stands still on the frame just presented, with "Paused" over it,
// until the player resumes or abandons; the music plays on. Nothing runs and
// no key is asked for meanwhile, so the game goes on exactly where it stopped:
// an abandon is Escape held in the key table, which the next frame's Escape
// check sees as it would in play.
void pause_play() {
    struct kept_while_paused {
        ~kept_while_paused() { pause_screen::release(); }
    } kept;
    pause_screen::show(game::title_font);
    while (keys::wait_while_paused() == keys::pause_event::redraw)
        pause_screen::show(game::title_font);
}

} // namespace

// The parts of a play frame that can never wait: no key is waited for and no
// frame presented in them. (The ships' and the shots' passes can end the game,
// and the game-over screen waits for a key.) The page waits through Asyncify,
// which puts a check after each call in every function that might be on the
// stack during a wait, and takes any call through a pointer (a destructor, the
// C library's printing) to lead to one. These functions are left out of it by
// name (web/CMakeLists.txt): inlined into play_frame, their hundreds of
// updates and draws would each pay the checks. The page exports them, which
// keeps them whole: the optimiser that runs on the linked program knows
// nothing of noinline, and puts a function with one caller into its caller.
#ifdef __EMSCRIPTEN__
#define VOLTRANE_KEPT_APART [[gnu::noinline]] EMSCRIPTEN_KEEPALIVE
#else
#define VOLTRANE_KEPT_APART
#endif
namespace never_waits {

VOLTRANE_KEPT_APART void particles() {
    particle_list.pass([](const std::shared_ptr<particle>& p) { p->update(); });
}

VOLTRANE_KEPT_APART void glyphs_debris_radar_and_hud() {
    glyph_list.pass([](const std::shared_ptr<glyph>& g) { g->update(); });
    chunk_list.pass([](const std::shared_ptr<chunk>& c) { c->update(); });
    draw_radar();
    draw_hud();
}

} // namespace never_waits

void play_frame() {
    keys::set_in_play(true);
    draw::clear();
    if (keys::down(key::escape)) {
        game::mode = game::mode_title;
        game_reset(); // the frame still runs to its end, over empty lists
    }
    draw_grid_and_border();
    // Each update both advances and draws its object, so the order of the
    // passes is the order of the layers on screen.
    never_waits::particles();
    player_list.pass([](const std::shared_ptr<player>& s) { s->update(); });
    bullet_list.pass([](const std::shared_ptr<bullet>& b) { b->update(); });
    never_waits::glyphs_debris_radar_and_hud();
    // A pause asked for during the frame begins once it is finished: the
    // frame is kept before it is shown, while its pixels are sure to be there.
    const bool pause = game::mode == game::mode_play && keys::pause_requested();
    keys::drop_pause_request();
    if (pause) pause_screen::keep_frame();
    display::present();
    if (pause) pause_play();
}

namespace {
// The loop tests Escape once before the first title frame and again each time a
// play loop has ended; the title loop passes straight on to play without it.
bool escape_test_at_start = true;
} // namespace

frame_result step() {
    keys::set_in_play(game::mode == game::mode_play);
    if (escape_test_at_start) {
        escape_test_at_start = false;
        if (keys::down(key::escape)) return frame_result::exit;
    }
    if (game::mode == game::mode_title) return title_frame();
    play_frame();
    if (game::mode != game::mode_play) escape_test_at_start = true;
    return frame_result::go_on;
}

void restart_loop() {
    escape_test_at_start = true;
}

bool escape_test_due() {
    return escape_test_at_start;
}

void set_escape_test_due(bool due) {
    escape_test_at_start = due;
}

int main_loop() {
    try {
        while (step() == frame_result::go_on) {
        }
        return 0;
    } catch (const keys::window_closed&) {
        return 0; // closing the window ends the game at once, nothing saved
    }
}

} // namespace shell
