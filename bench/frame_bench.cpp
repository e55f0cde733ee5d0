// Frame figures: the busy play frame and the title frame, each timed as the
// game runs it (update, drawing, and the frame handed to SDL) and beside the
// time SDL's software renderer takes to draw the very same primitives
// (recorded as the drawing layer hands them over, replayed to SDL). Also the
// update alone, the full-screen blended box beside one pass over the frame,
// and the heap allocations a frame makes beyond the objects the game creates.
// Prints; asserts nothing.
#include "frame_bench.h"

#include "dev/inject.h"
#include "draw/frame.h"
#include "draw/raster.h"
#include "objects/bullet.h"
#include "objects/chunk.h"
#include "objects/glyph.h"
#include "objects/particle.h"
#include "objects/player.h"
#include "platform/files.h"
#include "platform/keys.h"
#include "sdl_trace.h"
#include "shell/shell.h"
#include "support/sdl_replay.h"
#include "world/state.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <random>
#include <string>
#include <vector>

namespace {
std::size_t allocations = 0;
} // namespace

// Every heap allocation of the process is counted.
void* operator new(std::size_t n) {
    ++allocations;
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc{};
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}

namespace {

using clk = std::chrono::steady_clock;
double us_since(clk::time_point t) {
    return std::chrono::duration<double, std::micro>(clk::now() - t).count();
}

struct stats {
    double median, p99;
};
stats of(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return {v[v.size() / 2], v[std::min(v.size() - 1, v.size() * 99 / 100)]};
}

bool start(std::string& error) {
    shell::startup_options opt;
    opt.headless = true;
    opt.music = false;
    opt.clock = 20261216;
    return shell::startup(opt, error);
}

// The scripted pilot: fire held throughout, turning one way then the other.
void steer(int frame) {
    const int phase = frame % 160;
    if (phase == 0) inject::press(key::left);
    if (phase == 50) inject::release(key::left);
    if (phase == 80) inject::press(key::right);
    if (phase == 130) inject::release(key::right);
    // The player's ship is kept in the fight: the game-over screen would wait
    // for a key.
    if (auto human = player_list.front(); human && human->controllable == 1) human->HP = 6;
}

struct timed {
    // `frame`: update and drawing, the frame made whole (settled) as the
    // window-surface path makes it before SDL shows it; there the frame is
    // drawn straight into the window's surface and nothing is handed over; `hand_over`: the copy
    // into a streaming texture that the scaled and GPU paths add, timed on its own right after;
    // `game` their sum.
    std::vector<double> frame, game, sdl, hand_over;
    std::size_t calls = 0;
};

// Runs 2 x `frames` frames in turns: one as the game runs it, timed, then
// handed to SDL, timed on its own; the next with its primitives recorded on
// the way (untimed, as recording costs), then those replayed to SDL's software
// renderer, timed. Both sides see frames of the same steady game. `between`
// runs after every frame, untimed: the benchmark's own changes to the game
// (objects topped up) are no part of any figure.
template <class Frame, class Between>
timed game_against_sdl(int frames, int first, Frame&& frame, Between&& between) {
    timed t;
    for (int i = 0; i < frames; ++i) {
        auto t0 = clk::now();
        frame(first + 2 * i);
        // The clear's colour goes into the blocks nothing drew on only as the
        // frame is shown: the window-surface path pays that too.
        if (const raster::canvas* f = frame::get()) f->settle();
        const double drawn = us_since(t0);
        t0 = clk::now();
        sdl_trace::hand_over();
        const double handed = us_since(t0);
        t.frame.push_back(drawn);
        t.hand_over.push_back(handed);
        t.game.push_back(drawn + handed);
        between();

        sdl_trace::clear();
        sdl_trace::set_mode(sdl_trace::mode::record);
        frame(first + 2 * i + 1);
        sdl_trace::set_mode(sdl_trace::mode::pass);
        t0 = clk::now();
        sdl_trace::replay();
        t.sdl.push_back(us_since(t0));
        t.calls += sdl_trace::calls();
        between();
    }
    t.calls /= static_cast<std::size_t>(frames);
    return t;
}
template <class Frame> timed game_against_sdl(int frames, int first, Frame&& frame) {
    return game_against_sdl(frames, first, frame, [] {});
}

void print_row(const char* what, const stats& s, const char* note = "") {
    std::printf("  %-36s median %7.0f us   p99 %7.0f us  %s\n", what, s.median, s.p99, note);
}

// One busy play frame per glyph count: the game as it runs, with the arena
// topped up between frames (untimed) to the count, glyphs dropped at random by
// a generator of the benchmark's own; beside it SDL's own cost of the same
// calls. Medians, in microseconds.
struct scaled {
    double frame = 0, hand_over = 0, sdl = 0;
};
// A game under way with the arena topped up to `count` glyphs and `ships`
// enemy ships (0: the game's own), played `warm_up` frames in; then
// `run(first_frame, top_up)`.
template <class Run> bool busy_game(std::size_t count, std::size_t ships, int warm_up, Run&& run) {
    std::string error;
    if (!start(error)) {
        std::fprintf(stderr, "start-up failed: %s\n", error.c_str());
        return false;
    }
    std::mt19937 scatter(static_cast<unsigned>(count + ships));
    std::uniform_int_distribution<int> where(0, 2400);
    std::uniform_int_distribution<int> heading(0, 359);
    // Enemy ships topped up to `ships` (the game's own waves come on top of
    // them); glyphs to `count`.
    auto top_up = [&] {
        while (glyph_list.size() < count)
            glyph::create(where(scatter), where(scatter));
        while (player_list.size() < ships)
            player::create(static_cast<float>(where(scatter)), static_cast<float>(where(scatter)),
                           static_cast<float>(heading(scatter)), 6, 0);
    };
    inject::press(key::space);
    shell::step();
    int frame = 0;
    for (; frame < warm_up; ++frame) {
        steer(frame);
        top_up();
        shell::step();
    }
    run(frame, top_up);
    inject::release(key::space);
    sdl_trace::release();
    shell::shutdown();
    return true;
}

scaled frame_with_glyphs(std::size_t count, int frames, std::size_t ships = 0) {
    scaled m;
    busy_game(count, ships, 300, [&](int first, auto& top_up) {
        const timed t = game_against_sdl(
            frames, first,
            [&](int f) {
                steer(f);
                shell::step();
            },
            top_up);
        m = {of(t.frame).median, of(t.hand_over).median, of(t.sdl).median};
    });
    return m;
}

} // namespace

// One busy frame, update and drawing, nothing else: what callgrind's
// --toggle-collect=counted_frame counts.
__attribute__((noinline)) void counted_frame(int f) {
    steer(f);
    shell::step();
}

namespace {
// The title frame with the falling debris at `times` its own amount: the
// game drops one piece a frame, the benchmark (untimed, between frames, with
// a generator of its own) `times - 1` more.
scaled title_with_debris(int times, int frames, std::size_t& pieces) {
    std::string error;
    if (!start(error)) {
        std::fprintf(stderr, "start-up failed: %s\n", error.c_str());
        return {};
    }
    std::mt19937 g(static_cast<unsigned>(times));
    auto in = [&g](int a, int b) { return std::uniform_int_distribution<int>(a, b)(g); };
    auto more = [&] {
        for (int i = 1; i < times; ++i)
            chunk::create(static_cast<float>(in(1, 800)), 0, 90, static_cast<float>(in(1, 3)),
                          static_cast<float>(in(1, 360)), static_cast<float>(in(1, 14)),
                          static_cast<float>(in(1, 120)));
    };
    for (int i = 0; i < 200; ++i) {
        more();
        shell::step();
    }
    std::size_t seen = 0;
    const timed t = game_against_sdl(
        frames, 0,
        [&](int) {
            shell::step();
            seen += chunk_list.size();
        },
        more);
    pieces = seen / static_cast<std::size_t>(2 * frames);
    sdl_trace::release();
    shell::shutdown();
    return {of(t.frame).median, of(t.hand_over).median, of(t.sdl).median};
}

// The title's veil: a blended box over the whole frame, beside one pass that
// reads and writes every pixel, and SDL's own fill of the same box. The box is
// timed over a frame drawn on everywhere since its clear (every pixel read and
// written), and over one nothing was drawn on (the clear's colour known: only
// written, and the clear itself written nowhere else).
void veil_bench(int rounds) {
    raster::canvas c;
    std::vector<double> box, over_clear, pass, sdl;
    std::vector<raster::fpoint> every_block; // a point in each 32-pixel block
    for (int y = 0; y < raster::height; ++y)
        for (int x = 0; x < raster::width; x += 32)
            every_block.push_back({static_cast<float>(x), static_cast<float>(y)});
    harness::sdl_replay ref;
    const raster::vertex corners[] = {{{0, 0}, {0, 0, 0, 153}},
                                      {{800, 0}, {0, 0, 0, 153}},
                                      {{800, 600}, {0, 0, 0, 153}},
                                      {{0, 600}, {0, 0, 0, 153}}};
    const int fan[] = {0, 1, 2, 0, 2, 3};
    for (int i = 0; i < rounds; ++i) {
        c.clear({200, 100, static_cast<std::uint8_t>(i), 255});
        auto t0 = clk::now();
        c.geometry(corners, fan, true);
        over_clear.push_back(us_since(t0));
        c.clear({200, 100, static_cast<std::uint8_t>(i), 255});
        c.points(every_block, {1, 2, 3, 255});
        t0 = clk::now();
        c.geometry(corners, fan, true);
        box.push_back(us_since(t0));
        std::uint32_t* px = c.pixels();
        const std::uint32_t k = static_cast<std::uint32_t>(i) * 0x010101u;
        t0 = clk::now();
        for (int p = 0; p < raster::width * raster::height; ++p)
            px[p] ^= k;
        pass.push_back(us_since(t0));
        t0 = clk::now();
        ref.geometry(corners, fan, true);
        SDL_RenderFlush(ref.renderer());
        sdl.push_back(us_since(t0));
    }
    const stats b = of(box), o = of(over_clear), p = of(pass), s = of(sdl);
    std::printf("full-screen blended box (the title's veil), %d rounds, loops: %s\n", rounds,
                raster::simd_in_use() == raster::simd::avx2   ? "AVX2"
                : raster::simd_in_use() == raster::simd::sse2 ? "SSE2"
                                                              : "plain C++");
    print_row("the game's rasterizer", b);
    print_row("the same over a frame only cleared", o);
    print_row("one read-modify-write pass", p);
    print_row("SDL's software renderer", s);
    std::printf("  %-36s %.2f x one pass (goal <= 4); SDL %.1f x one pass\n", "ratio",
                b.median / p.median, s.median / p.median);
}

} // namespace

int scale_bench(int frames, std::size_t only) {
    std::printf("busy play frame by glyphs in the arena (20 ships at the start of a game), "
                "update + drawing straight into the frame (the window-surface path: no "
                "hand-over), %d frames each\n",
                frames);
    double base = 0;
    for (std::size_t count : {19u, 200u, 2000u, 20000u}) {
        if (only != 0 && count != only) continue;
        const scaled m = frame_with_glyphs(count, frames);
        if (base == 0) base = m.frame;
        std::printf("  %6zu glyphs   median %7.0f us = %5.2f x the frame with 19 glyphs%s; SDL's "
                    "own cost %6.0f us (game %.2f x); a hand-over would add %.0f us\n",
                    count, m.frame, m.frame / base, count == 2000 ? " (goal <= 1.5)" : "", m.sdl,
                    m.frame / m.sdl, m.hand_over);
        if (count != 19 && only == 0)
            std::printf("  %6s          %7.3f us per glyph beyond the first 19 (goal <= 0.13)\n",
                        "", (m.frame - base) / static_cast<double>(count - 19));
    }
    if (only != 0) return 0;
    // The same busy frame with 1, 10 and 100 times the 20 enemy ships of a
    // game's start (topped up as they are shot down), each ship with its
    // trail, its gun and its pilot's choices.
    std::printf("busy play frame by enemy ships in the arena (19 glyphs to start), update + "
                "drawing (no hand-over), %d frames each\n",
                frames);
    double ships_base = 0;
    for (std::size_t ships : {20u, 200u, 2000u}) {
        const scaled m = frame_with_glyphs(19, frames, ships);
        if (ships_base == 0) ships_base = m.frame;
        std::printf("  %6zu ships    median %7.0f us = %5.2f x the frame with 20 ships; SDL's own "
                    "cost %6.0f us (game %.2f x)",
                    ships, m.frame, m.frame / ships_base, m.sdl, m.frame / m.sdl);
        if (ships != 20)
            std::printf("; %.2f us per ship beyond 20",
                        (m.frame - ships_base) / static_cast<double>(ships - 20));
        std::printf("\n");
    }
    // The title with 1, 10 and 100 times its falling debris.
    std::printf("title frame by falling debris, update + drawing (no hand-over), %d frames each\n",
                frames);
    double title_base = 0;
    std::size_t base_pieces = 0;
    for (int times : {1, 10, 100}) {
        std::size_t pieces = 0;
        const scaled m = title_with_debris(times, frames, pieces);
        if (title_base == 0) {
            title_base = m.frame;
            base_pieces = pieces;
        }
        std::printf("  %3d x debris (%5zu pieces)  median %7.0f us = %5.2f x the 1 x title; "
                    "SDL's own cost %6.0f us (game %.2f x)",
                    times, pieces, m.frame, m.frame / title_base, m.sdl, m.frame / m.sdl);
        if (times != 1)
            std::printf("; %.2f us per piece beyond the title's own",
                        (m.frame - title_base) / static_cast<double>(pieces - base_pieces));
        std::printf("\n");
    }
    return 0;
}

int count_bench(std::size_t glyphs, int frames) {
    // 0: the busy frame of frame_bench, the game's own glyphs and 400 frames in.
    busy_game(glyphs, 0, glyphs == 0 ? 400 : 300, [&](int first, auto& top_up) {
        for (int i = 0; i < frames; ++i) {
            counted_frame(first + i);
            if (glyphs != 0) top_up();
        }
    });
    std::printf("%d busy frames played with %zu glyphs topped up (0: the game's own)\n", frames,
                glyphs);
    return 0;
}

int frame_bench(int frames) {
    // Start in a scratch folder: a game over would write its score file.
    files::scratch_folder scratch;
    std::string error;
    if (!scratch.enter("voltrane-bench-", error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }

    if (!start(error)) {
        std::fprintf(stderr, "start-up failed: %s\n", error.c_str());
        return 1;
    }
    std::printf("frames drawn by the game's rasterizer, off-screen 800x600, %d frames each\n",
                frames);

    // The busy play frame: a game under way, every ship trailing, firing and
    // fighting.
    inject::press(key::space);
    shell::step(); // starts the game, Space held from here on
    int frame = 0;
    for (; frame < 400; ++frame) { // trails at full length, guns firing
        steer(frame);
        shell::step();
    }
    std::size_t particles = 0, ships = 0, bullets = 0, glyphs = 0, chunks = 0;
    const timed play = game_against_sdl(frames, frame, [&](int f) {
        steer(f);
        shell::step();
        particles += particle_list.size();
        ships += player_list.size();
        bullets += bullet_list.size();
        glyphs += glyph_list.size();
        chunks += chunk_list.size();
    });
    frame += 2 * frames;
    const auto n = static_cast<std::size_t>(2 * frames);
    std::printf("busy play frame: on average %zu ships, %zu particles, %zu bullets, %zu glyphs, "
                "%zu chunks, %zu primitives\n",
                ships / n, particles / n, bullets / n, glyphs / n, chunks / n, play.calls);
    const stats game = of(play.game), sdl = of(play.sdl);
    print_row("update + drawing + hand-over (game)", game);
    print_row("  of which the hand-over to SDL", of(play.hand_over));
    print_row("the same drawing on SDL's renderer", sdl);
    std::printf("busy frame: game %.0f us, SDL software renderer %.0f us for the same draw calls, "
                "ratio %.2f x (goal <= 0.5; p99 %.2f x)\n",
                game.median, sdl.median, game.median / sdl.median, game.p99 / sdl.p99);
    std::printf("  %-36s %.1f %% of the 16.67 ms frame (median)\n", "share of the frame",
                100.0 * game.median / 16666.7);
    // Where the window's surface is the frame (the software path at 800 x
    // 600) there is no hand-over: the frame is already where SDL shows it.
    // Timed as such, the update and the drawing alone.
    const stats in_place = of(play.frame);
    std::printf("busy frame drawn straight into the window's surface (no hand-over): %.0f us, "
                "%.2f x SDL's drawing (goal <= 0.5; p99 %.2f x)\n",
                in_place.median, in_place.median / sdl.median, in_place.p99 / sdl.p99);

    // The update alone: the same game with the drawing left out, and the heap
    // allocations it makes beside the objects it creates (each object is one
    // allocation, its list entry another).
    sdl_trace::set_mode(sdl_trace::mode::skip);
    std::vector<double> update;
    const std::size_t allocs0 = allocations, made0 = objects::made_objects();
    for (int i = 0; i < frames; ++i, ++frame) {
        steer(frame);
        const auto t0 = clk::now();
        shell::step();
        update.push_back(us_since(t0));
    }
    const double allocs = static_cast<double>(allocations - allocs0) / frames;
    const double made = static_cast<double>(objects::made_objects() - made0) / frames;
    sdl_trace::set_mode(sdl_trace::mode::pass);
    print_row("update alone (drawing left out)", of(update));
    std::printf(
        "  %-36s %.2f allocations per frame for %.2f objects made (%.2f beyond 2 per object)\n",
        "heap", allocs, made, allocs - 2 * made);
    inject::release(key::space);
    sdl_trace::release();
    shell::shutdown();

    // The title frame: debris, veil, prism, texts and the 20 score rows.
    if (!start(error)) {
        std::fprintf(stderr, "start-up failed: %s\n", error.c_str());
        return 1;
    }
    for (int i = 0; i < 200; ++i) // the falling debris at its steady amount
        shell::step();
    const timed title = game_against_sdl(frames, 0, [](int) { shell::step(); });
    const stats tg = of(title.game), ts = of(title.sdl);
    std::printf("title frame: %zu chunks, %zu primitives\n", chunk_list.size(), title.calls);
    print_row("update + drawing + hand-over (game)", tg);
    print_row("the same drawing on SDL's renderer", ts);
    std::printf("  %-36s %.2f x SDL's own cost (median; p99 %.2f x)\n", "ratio",
                tg.median / ts.median, tg.p99 / ts.p99);
    sdl_trace::release();
    shell::shutdown();
    veil_bench(frames);
    return 0;
}
