// What watching a recording costs, headless: the recording played through
// unseen (as a jump forward into frames never reached plays them), the memory
// the states kept on the way hold, and how long jumps take to show their
// frame, near the end above all, where a long recording is slowest to reach
// from its start. Prints; asserts nothing.
#include "watch_bench.h"

#include "dev/headless.h"
#include "platform/files.h"
#include "shell/replay.h"
#include "shell/shell.h"
#include "shell/watching.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <malloc.h>
#include <string>
#include <vector>

namespace {

using clk = std::chrono::steady_clock;
double ms_since(clk::time_point t) {
    return std::chrono::duration<double, std::milli>(clk::now() - t).count();
}

// What the program holds on its heap, in bytes (glibc's count).
std::size_t heap_bytes() {
    return mallinfo2().uordblks;
}

struct jump_times {
    double least = 1e18, most = 0;
    std::vector<double> all;
    void add(double ms) {
        least = std::min(least, ms);
        most = std::max(most, ms);
        all.push_back(ms);
    }
    double median() {
        std::sort(all.begin(), all.end());
        return all.empty() ? 0 : all[all.size() / 2];
    }
};

} // namespace

int watch_bench(const char* recording_path) {
    replay::recording r;
    std::string error;
    if (!replay::load(recording_path, r, error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    files::scratch_folder folder;
    if (!folder.enter("voltrane-watch-bench-", error) ||
        !dev::start_headless(r.seed, false, error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    const std::uint64_t last = r.frames_to_play();
    std::printf("recording: %llu frames (%.1f minutes)\n", static_cast<unsigned long long>(last),
                static_cast<double>(last) / 3600.0);
    int status = 0;
    {
        const std::size_t heap_before = heap_bytes();
        replay::watcher w(r);
        auto t = clk::now();
        // A jump to the last frame from the start: every frame played, all
        // but the last unseen, every digest checked, a state kept every ten
        // seconds.
        w.go_to(last);
        const double through = ms_since(t);
        const std::size_t heap_after = heap_bytes();
        if (w.result().diverged) {
            std::printf("DIVERGED in frame %u: %s\n", static_cast<unsigned>(*w.result().diverged),
                        w.result().why.c_str());
            status = 1;
        }
        std::printf(
            "to the end from the start: %.0f ms, %.0f frames/s unseen, %u digests checked\n",
            through, static_cast<double>(last) * 1000.0 / through,
            static_cast<unsigned>(w.result().digests_checked));
        std::printf("kept states: %zu (one every %u frames), %.1f kB counted, heap grew %.1f kB "
                    "(%.1f kB a state)\n",
                    w.kept_count(), replay::watcher::keep_every,
                    static_cast<double>(w.kept_bytes()) / 1024.0,
                    static_cast<double>(heap_after - heap_before) / 1024.0,
                    static_cast<double>(heap_after - heap_before) / 1024.0 /
                        static_cast<double>(w.kept_count()));

        // Jumps back and forth within the last ten minutes, each to a frame
        // as far from the state before it as can be (the one before the next
        // state) and to frames at random places.
        jump_times near_end, anywhere;
        const std::uint64_t ten_minutes = 36000;
        const std::uint64_t from = last > ten_minutes ? last - ten_minutes : 1;
        std::uint64_t x = 12345;
        for (int i = 0; i < 40; ++i) {
            x = x * 6364136223846793005ULL + 1442695040888963407ULL;
            constexpr std::uint64_t every = replay::watcher::keep_every;
            const std::uint64_t kept_at = (from + (x >> 33) % (last - from + 1)) / every * every;
            const std::uint64_t worst = std::min(last, kept_at + every);
            t = clk::now();
            w.go_to(worst);
            near_end.add(ms_since(t));
            const std::uint64_t any = 1 + (x >> 20) % last;
            t = clk::now();
            w.go_to(any);
            anywhere.add(ms_since(t));
        }
        std::printf("jump near the end (the last ten minutes, the furthest from a kept state): "
                    "median %.1f ms, least %.1f, most %.1f\n",
                    near_end.median(), near_end.least, near_end.most);
        std::printf("jump anywhere: median %.1f ms, least %.1f, most %.1f\n", anywhere.median(),
                    anywhere.least, anywhere.most);
        if (w.result().diverged && status == 0) {
            std::printf("DIVERGED after a jump, in frame %u: %s\n",
                        static_cast<unsigned>(*w.result().diverged), w.result().why.c_str());
            status = 1;
        }
    }
    shell::shutdown();

    // Watching from the start at normal speed: each frame shown, then five
    // milliseconds of reading ahead, as the window does; ten seconds of it.
    std::filesystem::remove("scores.dat");
    if (!dev::start_headless(r.seed, false, error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    {
        replay::watcher w(r);
        const auto t = clk::now();
        for (int i = 0; i < 600 && !w.ended(); ++i) {
            w.play_next();
            w.read_ahead(~0u, clk::now() + std::chrono::milliseconds(5));
        }
        const double ms = ms_since(t);
        const double per_second = static_cast<double>(w.result().frames) / 10.0;
        std::printf("reading ahead while watching at 1x: %u frames reached after 10 s of "
                    "watching (%.0f ms of work), %.0f frames a second: the whole recording "
                    "read in %.0f s of watching\n",
                    static_cast<unsigned>(w.result().frames), ms, per_second,
                    static_cast<double>(last) / per_second);
        const auto j = clk::now();
        w.go_to(w.result().frames);
        std::printf("then a jump to the furthest frame reached: %.1f ms\n", ms_since(j));
    }
    shell::shutdown();
    return status;
}
