#include "common/random.h"
#include "draw/draw.h"
#include "objects/arena.h"
#include "platform/assets.h"
#include "platform/audio.h"
#include "platform/display.h"
#include "platform/keys.h"
#include "platform/system.h"
#include "shell/scores.h"
#include "shell/shell.h"
#include "world/state.h"

#include <chrono>
#include <cstdio>

namespace shell {
namespace {

// Start-up's work that the first frame on the screen does not wait for.
struct left_for_later {
    bool music = false;
    bool starting = false; // startup() has not returned yet
    bool failed = false;   // the music's stream could not be read
} later;

// Decoding the music is the longest step of start-up: only its first seconds
// are waited for here, the rest follows in the background while the game
// runs, on threads that would otherwise compete with the display's start.
void start_music() {
    audio::pending_decode music(asset_store::open("incbin::Music.ogg"));
    game::song = music.playable();
    later.failed = !game::song;
    if (game::song)
        audio::play_looping(game::song);
    else if (!later.starting) // too late to fail the start: the game plays on silent
        std::fprintf(stderr, "voltrane: the embedded music could not be decoded\n");
}

// With a window: once the first frame is shown. Off-screen: as the display
// opens.
void once_shown() {
    platform::start_gamepads();
    if (later.music) start_music();
    later.music = false;
}

} // namespace

void create_ships_and_glyphs() {
    player::create(640, 640, 90, 6, 1);
    player::make_level();
}

bool startup(const startup_options& opt, std::string& error) {
    const auto began = std::chrono::steady_clock::now();
    auto mark = [&](const char* step) {
        if (opt.phases)
            opt.phases->emplace_back(step, std::chrono::duration<double, std::milli>(
                                               std::chrono::steady_clock::now() - began)
                                               .count());
    };
    // The embedded files, known by name.
    asset_store::register_embedded();
    audio::set_muted(opt.muted); // from the first sample
    later = {opt.music, true, false};

    // The object lists (player_list, particle_list, bullet_list, glyph_list,
    // chunk_list) exist empty from the start; empty them in case a previous
    // run in this process left something behind.
    game::clear_arena();

    if (!platform::start(error)) return false;
    mark("platform started");

    // Opening the display hides the pointer and resets the drawing state:
    // clear colour black, colour white, alpha 1, origin (0, 0), rotation 0.
    display::options dopt;
    dopt.headless = opt.headless;
    dopt.pacing = !opt.headless;
    dopt.screen = opt.screen;
    dopt.once_shown = &once_shown;
    if (!display::open(dopt, error)) return false;
    mark("display opened");

    game::score_table.fill(0);
    game::mode = game::mode_title;
    game::viewx = game::viewy = 0;
    game::points = game::kills = 0;

    // Alpha blending is set by the display for the whole run, and every image
    // is drawn about its centre.
    game::arrow = load_image(asset_store::open("incbin::arrow.png"));
    game::grid_image = load_image(asset_store::open("incbin::grid_point.png"));
    game::ship_image = load_image(asset_store::open("incbin::ship_image.png"));
    game::title_font = load_font(asset_store::open("incbin::1900805.ttf"), game::title_font_size);
    game::font2 = load_font(asset_store::open("incbin::arial.ttf"), game::font2_size);
    if (!game::arrow.data || !game::grid_image.data || !game::ship_image.data ||
        !game::title_font.data || !game::font2.data || later.failed) {
        error = "the game's embedded assets could not be decoded";
        shutdown();
        return false;
    }
    draw::set_font(game::title_font);
    mark("images and fonts");

    rng::seed(opt.clock ? *opt.clock : clock_ms::now());

    for (int i = 0; i < 20; ++i)
        game::score_table[static_cast<std::size_t>(i)] = 0;

    create_ships_and_glyphs();

    load_scores();

    mark("ships, glyphs and score table");
    game::turn_angle = 0;
    game::selection = 0;
    keys::reset();
    restart_loop();
    later.starting = false;
    return true;
}

void shutdown() {
    later = {};
    game::clear_arena();
    audio::stop();
    game::song.reset();
    game::arrow = {};
    game::grid_image = {};
    game::ship_image = {};
    draw::set_font({});
    game::title_font = {};
    game::font2 = {};
    display::close();
    platform::stop();
}

} // namespace shell
