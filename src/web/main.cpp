// The game in a browser page. The page starts it with the words of its address
// as the command line:
//
//   (none)            the game, its scores kept in the browser's storage and
//                     every game recorded (the page keeps the last across visits
//                     and offers the last for download); QUIT ends a run, and
//                     the page's "Play again" starts the next one; a recording
//                     the page is given (chosen, dropped or kept) is watched
//                     there with the watching controls, and then the game
//                     comes back
//   --seed N          the same, the random numbers seeded with N
//   --replay FILE     plays the recording the page put in FILE back as fast as
//                     it can, in a folder of its own, and hands the page the
//                     fingerprint of every frame, the digests and the score
//                     table it left, in the words of shell/playback.h
//   --bench FILE      the same without the fingerprints, timing each frame
//                     instead (the browser's figures for the benchmark)
//   --tape FILE       the same, but as the player's own game: its game overs
//                     enter their scores into the table the browser keeps
//                     (how the browser's test ends games)
#include "platform/files.h"
#include "platform/router.h"
#include "shell/keepsake.h"
#include "shell/playback.h"
#include "shell/replay.h"
#include "shell/run_modes.h"
#include "shell/scores.h"
#include "shell/shell.h"
#include "shell/watching.h"
#include "web/music.h"
#include "world/state.h"

#include <SDL.h>
#include <emscripten.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

// Brings in the JavaScript that SDL's sound needs (web/library.js).
extern "C" void voltrane_sdl_helpers();

namespace {

// The page's own storage keeps the score file, in its 84 bytes as they are, so
// the table outlives the page; another tab of the game may change it at any
// time, which is why it is fetched before each read.
// clang-format off
EM_JS(void, page_fetch_file, (const char* name), {
    var key = "voltrane/" + UTF8ToString(name);
    var kept = null;
    try { kept = window.localStorage.getItem(key); } catch (e) { return; }
    if (kept === null) return;
    // Another page of the site, an extension or a hand edit may have left
    // something that is no base64: it is dropped, as if nothing were kept,
    // and the next game over writes a good table in its place.
    var text;
    try { text = atob(kept); } catch (e) {
        console.warn("voltrane: dropped the stored " + key + ", which could not be read (" + e + ")");
        return;
    }
    var bytes = new Uint8Array(text.length);
    for (var i = 0; i < text.length; ++i) bytes[i] = text.charCodeAt(i);
    FS.writeFile(UTF8ToString(name), bytes);
});

// 1 when the storage took the bytes, 0 when it refused them (none for this
// page, or full): the game then keeps this run's scores to enter them again.
EM_JS(int, page_store_file, (const char* name), {
    var key = "voltrane/" + UTF8ToString(name);
    var bytes = FS.readFile(UTF8ToString(name));
    var text = "";
    for (var i = 0; i < bytes.length; ++i) text += String.fromCharCode(bytes[i]);
    try {
        window.localStorage.setItem(key, btoa(text));
    } catch (e) {
        console.warn("voltrane: the browser's storage refused the scores (" + e + ")");
        return 0;
    }
    return 1;
});

EM_JS(void, page_report, (const char* text), {
    if (Module["onReport"]) Module["onReport"](UTF8ToString(text));
});

// The player chose QUIT: the page offers to play again.
EM_JS(void, page_game_ended, (int status), {
    if (Module["onGameEnded"]) Module["onGameEnded"](status);
});
// clang-format on

constexpr const char* home = "/voltrane";
constexpr const char* kept_games = "/voltrane/games";
constexpr const char* watched = "/voltrane/watched"; // a recording's own score file

void fetch(const std::string& name) {
    if (name == score_file::name) page_fetch_file(name.c_str());
}

bool stored(const std::string& name, std::string& error) {
    if (name != score_file::name || page_store_file(name.c_str()) != 0) return true;
    error = "the browser's storage refused " + name;
    return false;
}

enum class watching { replay, tape, bench };

int watch(const char* path, watching how) {
    const bool own_scores = how == watching::tape;
    replay::recording r;
    std::string error;
    if (own_scores) {
        files::set_mirror({fetch, stored});
    } else if (!files::make_folder(watched, error) || ::chdir(watched) != 0) {
        page_report(("error cannot make a folder to watch in: " + error + "\n").c_str());
        return 1;
    }
    if (!replay::load(path, r, error)) {
        page_report(("error " + error + "\n").c_str());
        return 1;
    }
    shell::startup_options opt;
    opt.headless = true;
    opt.music = false;
    opt.clock = r.seed;
    web_music::set_wanted(false);
    if (!shell::startup(opt, error)) {
        page_report(("error " + error + "\n").c_str());
        return 1;
    }
    const replay::report report = replay::play_back_and_report(r, how == watching::bench);
    shell::shutdown();
    page_report(report.text.c_str());
    return report.diverged ? 1 : 0;
}

// Set by the page's "Play again".
bool again = false;

// The page's word on a recording watched there: how it went.
// clang-format off
EM_JS(void, page_watched, (const char* text), {
    if (Module["onWatched"]) Module["onWatched"](UTF8ToString(text));
});
// clang-format on

// Where the page puts a recording chosen, dropped or kept, for watching.
constexpr const char* chosen = "/voltrane/watch.vrec";
bool watch_wanted = false;

// The recording the viewer chose, watched on the page's canvas with the
// watching controls, in a folder of its own: its game overs keep their scores
// there, never in the player's table.
void watch_in_page() {
    replay::recording r;
    std::string error;
    if (!replay::load(chosen, r, error)) {
        page_watched(("The recording could not be read: " + error).c_str());
        return;
    }
    files::set_mirror({});
    struct back_to_play {
        ~back_to_play() {
            if (::chdir(home) != 0) std::fprintf(stderr, "voltrane: cannot go back to %s\n", home);
            files::set_mirror({fetch, stored});
        }
    } afterwards;
    if (!files::make_folder(watched, error) || ::chdir(watched) != 0) {
        page_watched(("The recording cannot be watched: " + error).c_str());
        return;
    }
    shell::startup_options opt;
    opt.music = false; // the page's to start, as in play
    opt.clock = r.seed;
    if (!shell::startup(opt, error)) {
        page_watched(("The recording cannot be watched: " + error).c_str());
        return;
    }
    const replay::playback p = replay::watch(r);
    shell::shutdown();
    if (p.diverged)
        page_watched(("The recording went another way in frame " + std::to_string(*p.diverged) +
                      ": " + p.why)
                         .c_str());
    else if (!p.stopped)
        page_watched(("Watched all " + std::to_string(p.frames) + " frames, all " +
                      std::to_string(p.digests_checked) + " digests as recorded.")
                         .c_str());
}

} // namespace

extern "C" {
// For the page: whether a game is under way, so that it keeps the runs that
// held one.
EMSCRIPTEN_KEEPALIVE int voltrane_playing() {
    return game::mode == game::mode_play ? 1 : 0;
}
EMSCRIPTEN_KEEPALIVE void voltrane_play_again() {
    again = true;
}
// The page has brought back the games kept in the browser's storage, which
// it does once the title is showing: this run's recording was begun without
// them, so room is made among them now as its start would have made it.
EMSCRIPTEN_KEEPALIVE void voltrane_kept_games_back() {
    keepsake::make_room(kept_games, keepsake::games_kept + 1);
}
// The page has put a recording in place to watch: whatever runs now ends (as
// if its window closed) and the recording plays.
EMSCRIPTEN_KEEPALIVE void voltrane_watch() {
    watch_wanted = true;
    if (!SDL_WasInit(SDL_INIT_EVENTS)) return;
    SDL_Event ev{};
    ev.type = SDL_QUIT;
    SDL_PushEvent(&ev);
}
}

int main(int argc, char** argv) {
    voltrane_sdl_helpers();
    std::string error;
    if (!files::make_folder(home, error) || ::chdir(home) != 0) {
        std::fprintf(stderr, "voltrane: cannot make the game's folder: %s\n", error.c_str());
        return 1;
    }
    shell::startup_options opt;
    // The music is the page's to start: decoded a slice at a time as the title runs.
    opt.music = false;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--replay") == 0) return watch(argv[i + 1], watching::replay);
        if (std::strcmp(argv[i], "--tape") == 0) return watch(argv[i + 1], watching::tape);
        if (std::strcmp(argv[i], "--bench") == 0) return watch(argv[i + 1], watching::bench);
        if (std::strcmp(argv[i], "--seed") == 0)
            opt.clock = std::strtoull(argv[i + 1], nullptr, 10);
    }
    files::set_mirror({fetch, stored});
    // Browsers take Escape to leave full screen: on the title it must not end
    // the page's game, which only QUIT does.
    router::set_escape_on_title(false);
    const auto seed = opt.clock;
    for (;;) {
        if (watch_wanted) {
            watch_wanted = false;
            watch_in_page();
            continue; // and then the game again, from its title
        }
        opt.clock = seed; // a new run is seeded from the clock, unless the address names a seed
        const int status = run_modes::play_and_keep(kept_games, opt);
        if (watch_wanted) continue;
        page_game_ended(status);
        again = false;
        while (!again && !watch_wanted)
            emscripten_sleep(100);
    }
}
