// The whole benchmark: music decode, start-up against a bare SDL program,
// peak memory, idle CPU, the busy and title frames against SDL's own cost, and
// the busy frame by glyph count. Prints; asserts nothing.
//
//   SDL_AUDIODRIVER=dummy xvfb-run -a -s '-screen 0 800x600x24' build/release/voltrane_bench [RUNS]
//   build/release/voltrane_bench frames [N]     the frame figures alone, headless
//   build/release/voltrane_bench scale [N]      the busy frame by glyphs and by ships, the title
//                                               by debris (1, 10, 100 x), headless
//   SDL_AUDIODRIVER=dummy xvfb-run ... voltrane_bench startup [RUNS]   the start-up figures alone
//   valgrind --tool=callgrind --toggle-collect=counted_frame build/release/voltrane_bench count
//       GLYPHS [N]                              N busy frames to count instructions of (0 glyphs:
//                                               the game's own)
#include "frame_bench.h"
#include "keepsake_bench.h"
#include "platform/assets.h"
#include "platform/audio.h"
#include "watch_bench.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/resource.h>
#include <unistd.h>

namespace {

using clk = std::chrono::steady_clock;
double ms_since(clk::time_point t) {
    return std::chrono::duration<double, std::milli>(clk::now() - t).count();
}

} // namespace

int main(int argc, char** argv) {
    // "child game|bare ...": one of the processes the start-up figures come from.
    if (argc > 1 && std::string(argv[1]) == "child") return first_frame_child(argc, argv);
    // "frames [N]": only the frame figures, headless.
    if (argc > 1 && std::string(argv[1]) == "frames")
        return frame_bench(argc > 2 ? std::atoi(argv[2]) : 600);
    // "scale [N]": the busy frame by the number of glyphs, headless.
    if (argc > 1 && std::string(argv[1]) == "scale")
        return scale_bench(argc > 2 ? std::atoi(argv[2]) : 300,
                           argc > 3 ? std::strtoul(argv[3], nullptr, 10) : 0);
    // "count GLYPHS [N]": N busy frames for callgrind to count, untimed.
    if (argc > 2 && std::string(argv[1]) == "count")
        return count_bench(std::strtoul(argv[2], nullptr, 10), argc > 3 ? std::atoi(argv[3]) : 100);
    // "record [N]": what keeping every game as a recording costs, headless.
    if (argc > 1 && std::string(argv[1]) == "record")
        return keepsake_bench(argc > 2 ? std::atoi(argv[2]) : 3600);
    // "watch RECORDING": what watching it costs: memory kept and jumps.
    if (argc > 2 && std::string(argv[1]) == "watch") return watch_bench(argv[2]);
    // "startup [RUNS]": the music decode and start-up figures, without the frames.
    const bool startup_only = argc > 1 && std::string(argv[1]) == "startup";
    if (startup_only) {
        --argc;
        ++argv;
    }
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    asset_store::register_embedded();
    const auto ogg = asset_store::open("incbin::Music.ogg");

    double one = 1e9, split = 1e9;
    for (int i = 0; i < runs; ++i) {
        audio::pcm a, b;
        auto t = clk::now();
        audio::decode_ogg(ogg, a);
        one = std::min(one, ms_since(t));
        t = clk::now();
        audio::decode_ogg_split(ogg, b);
        split = std::min(split, ms_since(t));
    }
    std::printf("music decode, one thread:   %8.1f ms (best of %d)\n", one, runs);
    std::printf("music decode, split:        %8.1f ms (best of %d)\n", split, runs);

    // Start-up, memory and idle CPU, in fresh processes of this program.
    char self[4096] = {};
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0) return 1;
    if (first_frame_bench(self, runs, 10.0) != 0) return 1;
    if (startup_only) return 0;
    if (frame_bench(600) != 0) return 1;
    return scale_bench(300);
}
