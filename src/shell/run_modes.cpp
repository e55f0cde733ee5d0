// The ways the program runs a game: played and kept, --record and --replay.
#include "shell/run_modes.h"

#include "common/printable.h"
#include "platform/files.h"
#include "platform/keys.h"
#include "platform/system.h"
#include "shell/keepsake.h"
#include "shell/playback.h"
#include "shell/recorder.h"
#include "shell/watching.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace run_modes {
namespace {

// Runs the game that shell::startup has just started with the clock value
// `seed`, recording it into `rec`, until it exits or its window is closed.
void play_recorded(replay::recorder& rec) {
    try {
        for (;;) {
            rec.begin_frame();
            const shell::frame_result result = shell::step();
            rec.end_frame(result);
            if (result == shell::frame_result::exit) break;
        }
    } catch (const keys::window_closed&) {
    }
    rec.finish();
}

// A new kept recording in `folder` (shell/keepsake.h), or null: a folder that
// cannot be written costs one line on stderr, never the game.
std::FILE* open_kept(const std::string& folder, std::string& path) {
    std::string error;
    std::FILE* out = keepsake::open_new(folder, path, error);
    if (!out)
        std::fprintf(stderr, "voltrane: this game is not kept as a recording (%s)\n",
                     text::printable(error).c_str());
    return out;
}

void close_kept(std::FILE* out, const std::string& path) {
    if (out && std::fclose(out) != 0)
        std::fprintf(stderr, "voltrane: the recording %s could not be written whole\n",
                     text::printable(path).c_str());
}

} // namespace

int record_game(const std::string& path, const std::string& folder, shell::startup_options opt) {
    std::FILE* out = std::fopen(path.c_str(), "w");
    if (!out) {
        std::fprintf(stderr, "voltrane: cannot write the recording %s: %s\n",
                     text::printable(path).c_str(), std::strerror(errno));
        return 1;
    }
    opt.clock = clock_ms::now();
    std::string error;
    if (!shell::startup(opt, error)) {
        std::fprintf(stderr, "voltrane: %s\n", error.c_str());
        std::fclose(out);
        std::remove(path.c_str());
        return 1;
    }
    // Kept like every other game, so the last games are all there whichever
    // way they were started.
    files::file_size_limit_fails_writes();
    std::string kept_path;
    std::FILE* kept = open_kept(folder, kept_path);
    {
        replay::recorder rec(*opt.clock, out);
        if (kept) rec.also_write(kept, kept_path);
        play_recorded(rec);
    }
    shell::shutdown();
    close_kept(kept, kept_path);
    const bool failed = std::ferror(out) != 0;
    if (std::fclose(out) != 0 || failed) {
        std::fprintf(stderr, "voltrane: the recording %s could not be written whole\n",
                     text::printable(path).c_str());
        return 1;
    }
    return 0;
}

int play_and_keep(const std::string& folder, shell::startup_options opt) {
    if (!opt.clock) opt.clock = clock_ms::now();
    std::string error;
    if (!shell::startup(opt, error)) {
        std::fprintf(stderr, "voltrane: %s\n", error.c_str());
        return 1;
    }
    // The recording is written all through the run: a limit on the size of
    // files cuts it short, and must not end the game.
    files::file_size_limit_fails_writes();
    std::string path;
    std::FILE* out = open_kept(folder, path);
    if (!out) {
        // The keepsake is a comfort, never a reason not to play.
        const int status = shell::main_loop();
        shell::shutdown();
        return status;
    }
    {
        replay::recorder rec(*opt.clock, out);
        rec.on_write_failure(path);
        play_recorded(rec);
    }
    shell::shutdown();
    close_kept(out, path);
    return 0;
}

namespace {

// With no display to show it on (no X server, no Wayland, no video driver
// asked for but SDL's dummy), a --replay checks the recording: as fast as the
// machine goes, unseen, saying how far it has got at every tenth.
bool no_display() {
    auto unset = [](const char* name) {
        const char* v = std::getenv(name);
        return !v || !*v;
    };
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    return unset("DISPLAY") && unset("WAYLAND_DISPLAY") &&
           (unset("SDL_VIDEODRIVER") || std::strcmp(driver, "dummy") == 0);
}

replay::playback check(const replay::recording& r) {
    replay::watcher w(r);
    const std::uint64_t total = w.last_frame();
    std::uint64_t tenth = 1;
    try {
        while (!w.ended()) {
            const std::uint64_t until = total * tenth / 10;
            if (until > w.frame()) w.skip(static_cast<std::uint32_t>(until - w.frame()));
            if (w.ended() || tenth == 10) break;
            std::printf("voltrane: checked %u of %llu frames (%llu %%)\n",
                        static_cast<unsigned>(w.frame()), static_cast<unsigned long long>(total),
                        static_cast<unsigned long long>(tenth * 10));
            std::fflush(stdout);
            ++tenth;
        }
    } catch (const keys::window_closed&) {
        replay::playback out = w.result();
        out.stopped = true;
        return out;
    }
    return w.result();
}

} // namespace

int watch_replay(const std::string& path, shell::startup_options opt) {
    replay::recording r;
    std::string error;
    if (!replay::load(path, r, error)) {
        std::fprintf(stderr, "voltrane: %s\n", error.c_str());
        return 1;
    }
    // The replay's game overs save a score table, which must not land on the
    // viewer's own.
    files::scratch_folder place;
    if (!place.enter("voltrane-replay-", error)) {
        std::fprintf(stderr, "voltrane: %s\n", error.c_str());
        return 1;
    }
    opt.clock = r.seed;
    const bool checking = no_display();
    if (checking) {
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        opt.headless = true;
        opt.music = false;
    }
    if (!shell::startup(opt, error)) {
        std::fprintf(stderr, "voltrane: %s\n", error.c_str());
        return 1;
    }
    const replay::playback p = checking ? check(r) : replay::watch(r);
    shell::shutdown();
    const std::string shown = text::printable(path);
    if (p.diverged) {
        std::fprintf(stderr, "voltrane: %s: the replay went another way in frame %u: %s\n",
                     shown.c_str(), static_cast<unsigned>(*p.diverged), p.why.c_str());
        return 1;
    }
    if (!p.stopped)
        std::printf("voltrane: replayed %u frames of %s, all %u digests as recorded\n",
                    static_cast<unsigned>(p.frames), shown.c_str(),
                    static_cast<unsigned>(p.digests_checked));
    return 0;
}

} // namespace run_modes
