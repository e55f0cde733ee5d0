// Plays the game for a long time with the autopilot, headless and unpaced, and
// watches its memory: through games, deaths, game overs, abandoned games, new
// waves and long stays on the title screen.
//
//   voltrane_soak [--frames N] [--warmup MINUTES] [--seed S] [--pilot-seed S]
//                 [--no-music] [--record FILE]
//
// N frames (216000 by default: an hour at 60 frames per second). Every
// simulated minute it prints a line:
//   rss_kB   resident memory (/proc/self/statm)
//   heap_kB  memory the program holds on its heap: the sanitizer's count of
//            allocated bytes on the sanitizer build, glibc's (mallinfo2)
//            otherwise
//   live     game objects alive at that moment (objects::live_objects)
//   peak     the most alive at once during that minute
//   left     the most objects left over on the title screen after a game in
//            that minute ("-": no such moment): every list is empty then but
//            the title's own debris, so anything else alive outlived the game
//            it belonged to, and would pile up game after game
//   games, quit, waves  games started, abandoned with Escape, new waves so far
//
// It fails (status 1) when the game faults or exits, when objects are left
// over, or when the memory rises after the warm-up minutes more than
// memory_bound_kb above its highest value during them: the heap on every
// build, and the resident memory on a build without the sanitizers. The
// warm-up covers the start (music decode, fonts, the renderer's buffers, the
// allocator's first arenas); after it a sound game only reuses what it has.
//
// On the sanitizer build the resident memory is printed but not held to the
// bound. Freed memory there goes through a quarantine before it is used again
// and is never handed back to the system, and its allocator keeps mapping
// fresh memory for size classes as the quarantine moves through them: over
// the first half hour its resident memory creeps up by some 15 MB while the
// heap the game holds stays within a few hundred kB, and the same game on the
// release build keeps its resident memory within a few kB for the hour.
//
// --record writes the autopilot's game as a recording (shell/recorder.h).
#include "dev/autopilot.h"
#include "dev/headless.h"
#include "objects/chunk.h"
#include "objects/player.h"
#include "shell/recorder.h"
#include "shell/shell.h"
#include "world/object_list.h"
#include "world/state.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <unistd.h>

#if defined(__SANITIZE_ADDRESS__)
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();

// A 16 MB quarantine still holds the last seconds' worth of freed objects, to
// catch late uses of them, and fills within the warm-up; the default 256 MB
// takes most of an hour of play to fill. Memory the allocator gives back to
// the system now and then would make the resident figure jump by megabytes
// from one minute to the next; kept, it shows the highest use so far.
extern "C" const char* __asan_default_options() {
    return "quarantine_size_mb=16:allocator_release_to_os_interval_ms=-1";
}
constexpr bool sanitized = true;
long heap_kb() {
    return static_cast<long>(__sanitizer_get_current_allocated_bytes() / 1024);
}
#else
#include <malloc.h>
constexpr bool sanitized = false;
long heap_kb() {
    const struct mallinfo2 m = mallinfo2();
    return static_cast<long>((m.uordblks + m.hblkhd) / 1024);
}
#endif

namespace {

constexpr long frames_per_minute = 60 * 60;

// How far the memory may still rise after the warm-up. The arena's objects at
// their busiest come to a few hundred kB, and the heap moves by about 150 kB
// from minute to minute with them; a game that kept 100 bytes a frame would
// pass the bound within three minutes, and the leftover objects are counted
// exactly anyway.
constexpr long memory_bound_kb = 1024;

// The highest value during the warm-up, and the highest after it.
struct watch {
    const char* what;
    long warmup = 0, worst = 0, worst_minute = 0;

    void sample(long minute, long warmup_minutes, long kb) {
        if (minute <= warmup_minutes)
            warmup = std::max(warmup, kb);
        else if (kb > worst) {
            worst = kb;
            worst_minute = minute;
        }
    }
    // Says how it went; false when it rose beyond the bound.
    bool report(bool bounded) const {
        if (worst_minute == 0) return true;
        const bool rose = worst > warmup + memory_bound_kb;
        char verdict[64] = "not held to the bound on the sanitizer build";
        if (bounded)
            std::snprintf(verdict, sizeof verdict, "%s the bound of %ld kB",
                          rose ? "beyond" : "within", memory_bound_kb);
        std::printf("%s%s after the warm-up: at most %ld kB (minute %ld), %+ld kB against the "
                    "warm-up's %ld kB, %s\n",
                    bounded && rose ? "FAIL: " : "", what, worst, worst_minute, worst - warmup,
                    warmup, verdict);
        return !(bounded && rose);
    }
};

long resident_kb() {
    std::FILE* f = std::fopen("/proc/self/statm", "r");
    if (!f) return -1;
    long size = 0, resident = 0;
    const int got = std::fscanf(f, "%ld %ld", &size, &resident);
    std::fclose(f);
    if (got != 2) return -1;
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

template <class T> bool number(const char* s, T& v) {
    const std::string_view sv(s);
    const auto [end, ec] = std::from_chars(sv.data(), sv.data() + sv.size(), v);
    return ec == std::errc() && end == sv.data() + sv.size();
}

int usage() {
    std::fprintf(stderr, "usage: voltrane_soak [--frames N] [--warmup MINUTES] [--seed S] "
                         "[--pilot-seed S] [--no-music] [--record FILE]\n");
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    long frames = 216000;
    long warmup_minutes = 2;
    std::uint64_t seed = 1700000000123ULL;
    std::uint64_t pilot_seed = 1;
    bool music = true;
    std::string record_path;
    for (int i = 1; i < argc; ++i) {
        const std::string_view a = argv[i];
        const bool has_value = i + 1 < argc;
        if (a == "--frames" && has_value) {
            if (!number(argv[++i], frames) || frames < 1) return usage();
        } else if (a == "--warmup" && has_value) {
            if (!number(argv[++i], warmup_minutes) || warmup_minutes < 1) return usage();
        } else if (a == "--seed" && has_value) {
            if (!number(argv[++i], seed)) return usage();
        } else if (a == "--pilot-seed" && has_value) {
            if (!number(argv[++i], pilot_seed)) return usage();
        } else if (a == "--record" && has_value) {
            record_path = argv[++i];
        } else if (a == "--no-music") {
            music = false;
        } else {
            return usage();
        }
    }

    std::FILE* record_file = nullptr;
    if (!record_path.empty() && !(record_file = std::fopen(record_path.c_str(), "w"))) {
        std::fprintf(stderr, "cannot write %s: %s\n", record_path.c_str(), std::strerror(errno));
        return 1;
    }

    std::string error;
    if (!dev::start_headless(seed, music, error)) {
        std::fprintf(stderr, "start-up failed: %s\n", error.c_str());
        return 1;
    }

    std::printf("soak: %ld frames (%.1f minutes at 60 per second), seed %llu, pilot seed %llu\n",
                frames, static_cast<double>(frames) / frames_per_minute,
                static_cast<unsigned long long>(seed), static_cast<unsigned long long>(pilot_seed));
    std::printf("%6s %8s %8s %8s %6s %6s %5s %6s %6s %6s\n", "minute", "frame", "rss_kB", "heap_kB",
                "live", "peak", "left", "games", "quit", "waves");
    std::fflush(stdout);

    int status = 0;
    watch rss{"resident memory"}, heap{"heap"};
    long leftover = 0, leftover_frame = 0;
    long title_checks_after_warmup = 0;
    std::size_t peak = 0;
    long left_this_minute = -1; // objects left over on the title screen, -1: not there
    long waves = 0;
    {
        dev::autopilot pilot(pilot_seed);
        std::optional<replay::recorder> rec;
        if (record_file) rec.emplace(seed, record_file);
        std::size_t ships_before = player_list.size();
        for (long f = 1; f <= frames; ++f) {
            pilot.before_step();
            if (rec) rec->begin_frame();
            const shell::frame_result result = shell::step();
            if (rec) rec->end_frame(result);
            if (result == shell::frame_result::exit) {
                std::fprintf(stderr, "soak: the game exited in frame %ld\n", f);
                status = 1;
                break;
            }
            // A wave arrives when the player's ship, alone, brings 19 new ships.
            if (game::mode == 1 && ships_before == 1 && player_list.size() == 20) ++waves;
            ships_before = player_list.size();

            const std::size_t live = objects::live_objects();
            peak = std::max(peak, live);
            if (game::mode == 0 && player_list.empty()) {
                const long left = static_cast<long>(live - chunk_list.size());
                left_this_minute = std::max(left_this_minute, left);
                if (f > warmup_minutes * frames_per_minute) ++title_checks_after_warmup;
                if (left > 0 && leftover == 0) {
                    leftover = left;
                    leftover_frame = f;
                }
            }
            if (f % frames_per_minute == 0 || f == frames) {
                const long minute = (f + frames_per_minute - 1) / frames_per_minute;
                const long rss_kb = resident_kb();
                const long heap_now = heap_kb();
                char left_text[24] = "-";
                if (left_this_minute >= 0)
                    std::snprintf(left_text, sizeof left_text, "%ld", left_this_minute);
                std::printf("%6ld %8ld %8ld %8ld %6zu %6zu %5s %6d %6d %6ld\n", minute, f, rss_kb,
                            heap_now, live, peak, left_text, pilot.games(), pilot.abandoned(),
                            waves);
                std::fflush(stdout);
                rss.sample(minute, warmup_minutes, rss_kb);
                heap.sample(minute, warmup_minutes, heap_now);
                peak = 0;
                left_this_minute = -1;
            }
        }
        if (rec) rec->finish();
    }
    shell::shutdown();
    if (record_file && std::fclose(record_file) != 0) {
        std::fprintf(stderr, "soak: the recording could not be written whole\n");
        status = 1;
    }

    if (leftover > 0) {
        std::printf("FAIL: %ld objects outlived their game (first seen in frame %ld)\n", leftover,
                    leftover_frame);
        status = 1;
    }
    if (!heap.report(true)) status = 1;
    if (!rss.report(!sanitized)) status = 1;
    if (frames > warmup_minutes * frames_per_minute && title_checks_after_warmup == 0) {
        std::printf("FAIL: no game ended after the warm-up, so nothing was checked for "
                    "leftovers\n");
        status = 1;
    }
    if (status == 0) std::printf("soak: passed\n");
    return status;
}
