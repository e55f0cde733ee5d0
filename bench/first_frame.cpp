// The first frame of the game against the first frame of a bare SDL program
// that opens the same display and presents one black frame, each in a fresh
// process of its own (this program started again), turn about; and against a
// plain one-thread libvorbisfile decode of the music into an ordinary vector.
// The game's process also reports its start-up phases, its peak resident
// memory once the music is wholly decoded, and its CPU use while it sits on
// the title screen. Prints; asserts nothing.
#include "draw/frame.h"
#include "frame_bench.h"

#include "platform/assets.h"
#include "platform/audio.h"
#include "platform/display.h"
#include "shell/shell.h"
#include "world/state.h"

#include <SDL.h>
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

using clk = std::chrono::steady_clock;
double ms_between(clk::time_point a, clk::time_point b) {
    return std::chrono::duration<double, std::milli>(b - a).count();
}

double cpu_ms() {
    rusage r{};
    getrusage(RUSAGE_SELF, &r);
    return (r.ru_utime.tv_sec + r.ru_stime.tv_sec) * 1000.0 +
           (r.ru_utime.tv_usec + r.ru_stime.tv_usec) / 1000.0;
}

// The high-water mark of this process's own resident memory. Not getrusage:
// across an exec its maximum keeps that of the process before, here the
// benchmark's own, which spawned this one.
double peak_rss_mb() {
    std::FILE* f = std::fopen("/proc/self/status", "r");
    if (!f) return 0;
    char line[256];
    double kb = 0;
    while (std::fgets(line, sizeof line, f))
        if (std::strncmp(line, "VmHWM:", 6) == 0) kb = std::atof(line + 6);
    std::fclose(f);
    return kb / 1024.0;
}

// ---- The children ----------------------------------------------------------------------------

// What a bare SDL program does to show its first frame, on the same display
// and the same way: a full-screen window, or, where no window manager runs
// (full-screen is a state only a window manager grants), a borderless window
// over the whole screen, as the game opens it there; and on the renderer the
// game chose for this display, with the same hints, so that it is the least
// that opening this display costs.
int bare_child(bool software, bool cover, double idle_seconds) {
    const auto t0 = clk::now();
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    if (!std::getenv("SDL_VIDEODRIVER") && (!wayland || !*wayland))
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11,kmsdrm");
    if (software) SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (SDL_Init(SDL_INIT_VIDEO) != 0) return 1;
    SDL_Rect screen{0, 0, frame::width, frame::height};
    if (cover) SDL_GetDisplayBounds(0, &screen);
    SDL_Window* w = SDL_CreateWindow("bare", screen.x, screen.y, screen.w, screen.h,
                                     cover ? SDL_WINDOW_BORDERLESS : SDL_WINDOW_FULLSCREEN);
    if (!w) return 1;
    SDL_Renderer* r = SDL_CreateRenderer(w, -1, software ? SDL_RENDERER_SOFTWARE : 0);
    if (!r) return 1;
    SDL_SetRenderDrawColor(r, 0, 0, 0, 255);
    SDL_RenderClear(r);
    SDL_RenderPresent(r);
    const auto t1 = clk::now();
    std::printf("first_frame %.3f\n", ms_between(t0, t1));
    // Then clearing and presenting at 60 frames a second, as idle as an SDL
    // program can be: the reference for the game's idle title screen.
    if (idle_seconds > 0) {
        const double c0 = cpu_ms();
        const auto w0 = clk::now();
        for (int frame = 1; ms_between(w0, clk::now()) < idle_seconds * 1000; ++frame) {
            SDL_PumpEvents();
            SDL_RenderClear(r);
            SDL_RenderPresent(r);
            const auto due = w0 + std::chrono::microseconds(frame * 16667);
            if (clk::now() < due) SDL_Delay(static_cast<Uint32>(ms_between(clk::now(), due)));
        }
        std::printf("idle_cpu %.3f\n", 100.0 * (cpu_ms() - c0) / ms_between(w0, clk::now()));
    }
    std::fflush(stdout);
    SDL_DestroyRenderer(r);
    SDL_DestroyWindow(w);
    SDL_Quit();
    return 0;
}

// The game from nothing to its first title frame, then a while on the title
// screen as a player would leave it.
int game_child(double idle_seconds) {
    const auto t0 = clk::now();
    std::vector<std::pair<const char*, double>> phases;
    shell::startup_options opt;
    opt.phases = &phases;
    std::string error;
    if (!shell::startup(opt, error)) {
        std::fprintf(stderr, "start-up failed: %s\n", error.c_str());
        return 1;
    }
    const auto ready = clk::now();
    shell::title_frame();
    const auto t1 = clk::now();
    std::printf("first_frame %.3f\n", ms_between(t0, t1));
    double last = 0;
    for (const auto& [name, at] : phases) {
        std::printf("phase %.3f %s\n", at - last, name);
        last = at;
    }
    std::printf("phase %.3f first title frame drawn and shown\n", ms_between(ready, t1));
    std::printf("renderer %s\n", display::describe().c_str());
    // The music and the gamepads start as the second frame is presented, in
    // the time it waits for its turn.
    shell::title_frame();
    std::printf("music_start %.3f\n", ms_between(t0, clk::now()));
    // The decode goes on in the background meanwhile; the memory it takes is
    // part of the peak.
    if (game::song) game::song->wait();
    std::printf("music_whole %.3f\n", ms_between(t0, clk::now()));
    // On the title screen, untouched: what the game costs a machine it is left on.
    for (int i = 0; i < 60; ++i) // the falling debris at its steady amount
        shell::title_frame();
    const double c0 = cpu_ms();
    const auto w0 = clk::now();
    while (ms_between(w0, clk::now()) < idle_seconds * 1000)
        shell::title_frame();
    const double wall = ms_between(w0, clk::now());
    std::printf("idle_cpu %.3f\n", 100.0 * (cpu_ms() - c0) / wall);
    std::printf("peak_rss %.3f\n", peak_rss_mb());
    std::fflush(stdout);
    shell::shutdown();
    return 0;
}

// ---- The parent ------------------------------------------------------------------------------

struct report {
    std::map<std::string, double> values;
    std::vector<std::pair<std::string, double>> phases;
    std::string renderer;
};

// Runs this program again with `args` and reads what it prints.
bool run_child(const std::string& self, std::vector<std::string> args, report& out) {
    int fds[2];
    if (pipe(fds) != 0) return false;
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_adddup2(&fa, fds[1], 1);
    posix_spawn_file_actions_addclose(&fa, fds[0]);
    std::vector<char*> argv{const_cast<char*>(self.c_str())};
    for (auto& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    const int err = posix_spawn(&pid, self.c_str(), &fa, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&fa);
    close(fds[1]);
    if (err != 0) {
        close(fds[0]);
        return false;
    }
    std::string text;
    char buf[4096];
    for (ssize_t n; (n = read(fds[0], buf, sizeof buf)) > 0;)
        text.append(buf, static_cast<std::size_t>(n));
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t end = std::min(text.find('\n', at), text.size());
        const std::string line = text.substr(at, end - at);
        at = end + 1;
        const std::size_t sp = line.find(' ');
        if (sp == std::string::npos) continue;
        const std::string key = line.substr(0, sp), rest = line.substr(sp + 1);
        if (key == "renderer") {
            out.renderer = rest;
        } else if (key == "phase") {
            const std::size_t sp2 = rest.find(' ');
            out.phases.emplace_back(rest.substr(sp2 + 1), std::atof(rest.c_str()));
        } else {
            out.values[key] = std::atof(rest.c_str());
        }
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

double median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// The reference decode: what a program that only wants the samples does.
double plain_decode_ms() {
    const auto bytes = asset_store::open("incbin::Music.ogg");
    struct source {
        std::span<const unsigned char> b;
        std::size_t pos = 0;
    } src{bytes};
    ov_callbacks cb{};
    cb.read_func = [](void* p, std::size_t size, std::size_t n, void* s) -> std::size_t {
        auto* in = static_cast<source*>(s);
        const std::size_t want = std::min(size * n, in->b.size() - in->pos);
        std::memcpy(p, in->b.data() + in->pos, want);
        in->pos += want;
        return size ? want / size : 0;
    };
    cb.seek_func = [](void* s, ogg_int64_t off, int whence) -> int {
        auto* in = static_cast<source*>(s);
        const auto base = whence == SEEK_SET   ? 0
                          : whence == SEEK_CUR ? static_cast<ogg_int64_t>(in->pos)
                                               : static_cast<ogg_int64_t>(in->b.size());
        if (base + off < 0 || base + off > static_cast<ogg_int64_t>(in->b.size())) return -1;
        in->pos = static_cast<std::size_t>(base + off);
        return 0;
    };
    cb.tell_func = [](void* s) -> long { return static_cast<long>(static_cast<source*>(s)->pos); };
    const auto t0 = clk::now();
    OggVorbis_File vf;
    if (ov_open_callbacks(&src, &vf, nullptr, 0, cb) != 0) return 0;
    std::vector<char> pcm;
    char chunk[4096];
    int link = 0;
    for (long n; (n = ov_read(&vf, chunk, sizeof chunk, 0, 2, 1, &link)) > 0;)
        pcm.insert(pcm.end(), chunk, chunk + n);
    ov_clear(&vf);
    return ms_between(t0, clk::now());
}

} // namespace

int first_frame_child(int argc, char** argv) {
    const std::string what = argc > 2 ? argv[2] : "";
    if (what == "bare")
        return bare_child(argc > 3 && std::string(argv[3]) == "software",
                          argc > 4 && std::string(argv[4]) == "cover",
                          argc > 5 ? std::atof(argv[5]) : 0.0);
    if (what == "game") return game_child(argc > 3 ? std::atof(argv[3]) : 5.0);
    return 2;
}

int first_frame_bench(const char* self, int runs, double idle_seconds) {
    asset_store::register_embedded();
    std::vector<double> plain;
    for (int i = 0; i < runs; ++i)
        plain.push_back(plain_decode_ms());

    std::vector<double> game_first, bare_first, rss, idle, bare_idle, whole, music_start;
    std::map<std::string, std::vector<double>> phase_times;
    std::vector<std::string> phase_order;
    std::string renderer;
    for (int i = 0; i < runs; ++i) {
        report g;
        if (!run_child(self, {"child", "game", std::to_string(i == 0 ? idle_seconds : 0.5)}, g)) {
            std::fprintf(stderr, "the game's start-up failed\n");
            return 1;
        }
        game_first.push_back(g.values["first_frame"]);
        rss.push_back(g.values["peak_rss"]);
        whole.push_back(g.values["music_whole"]);
        music_start.push_back(g.values["music_start"]);
        if (i == 0) idle.push_back(g.values["idle_cpu"]);
        renderer = g.renderer;
        for (const auto& [name, ms] : g.phases) {
            if (!phase_times.count(name)) phase_order.push_back(name);
            phase_times[name].push_back(ms);
        }
        report b;
        const bool software =
            renderer.rfind("software", 0) == 0 || renderer.rfind("window surface", 0) == 0;
        const bool cover = renderer.find("borderless window") != std::string::npos;
        if (!run_child(self,
                       {"child", "bare", software ? "software" : "default",
                        cover ? "cover" : "fullscreen",
                        std::to_string(i == 0 ? idle_seconds : 0.0)},
                       b)) {
            std::fprintf(stderr, "the bare SDL program failed\n");
            return 1;
        }
        bare_first.push_back(b.values["first_frame"]);
        if (i == 0) bare_idle.push_back(b.values["idle_cpu"]);
    }
    const double gf = median(game_first), bf = median(bare_first), pd = median(plain);
    std::printf("start-up, each in a fresh process, median of %d (display: %s)\n", runs,
                renderer.c_str());
    for (const auto& name : phase_order)
        std::printf("  %-44s %8.1f ms\n", name.c_str(), median(phase_times[name]));
    std::printf("  %-44s %8.1f ms = %.2f x the bare SDL program's (goal <= 1.15)\n",
                "game: first frame presented", gf, gf / bf);
    std::printf("  %-44s %8.1f ms\n", "bare SDL program: first black frame presented", bf);
    std::printf("  %-44s %8.1f ms = %.2f x the game's first frame\n",
                "plain one-thread libvorbisfile decode", pd, pd / gf);
    std::printf("  %-44s %8.1f ms after start\n", "game: second frame shown, music playing",
                median(music_start));
    std::printf("  %-44s %8.1f ms after start\n", "game: music wholly decoded", median(whole));
    std::printf("  %-44s %8.1f MiB (goal <= 45)\n", "game: peak resident memory",
                *std::max_element(rss.begin(), rss.end()));
    const double gi = idle.empty() ? 0.0 : idle[0], bi = bare_idle.empty() ? 0.0 : bare_idle[0];
    std::printf("  %-44s %8.1f %% of a core over %.0f s = %.2f x the bare program's (goal <= 2)\n",
                "game: CPU while idle on the title screen", gi, idle_seconds, bi > 0 ? gi / bi : 0);
    std::printf("  %-44s %8.1f %% of a core\n", "bare SDL program clearing at 60 fps", bi);
    return 0;
}
