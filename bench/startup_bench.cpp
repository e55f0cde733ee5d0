// Start-up figures: music decode (one thread and split), other assets, display
// open, first presented frame, and peak memory. Prints; asserts nothing.
//
//   build/release/voltrane_bench            (uses the display; run under a desktop or xvfb-run)
//   SDL_VIDEODRIVER=dummy build/release/voltrane_bench
#include "frame_bench.h"
#include "platform/assets.h"
#include "platform/audio.h"
#include "platform/display.h"
#include "platform/draw.h"
#include "shell/shell.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/resource.h>

namespace {

using clk = std::chrono::steady_clock;
double ms_since(clk::time_point t) {
    return std::chrono::duration<double, std::milli>(clk::now() - t).count();
}

} // namespace

int main(int argc, char** argv) {
    // "frames [N]": only the frame figures, headless.
    if (argc > 1 && std::string(argv[1]) == "frames")
        return frame_bench(argc > 2 ? std::atoi(argv[2]) : 600);
    // "scale [N]": the busy frame by the number of glyphs, headless.
    if (argc > 1 && std::string(argv[1]) == "scale")
        return scale_bench(argc > 2 ? std::atoi(argv[2]) : 300,
                           argc > 3 ? std::strtoul(argv[3], nullptr, 10) : 0);
    const int runs = argc > 1 ? std::atoi(argv[1]) : 3;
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

    // The real start-up, up to and including the first presented title frame.
    const auto t0 = clk::now();
    shell::startup_options opt;
    std::string error;
    if (!shell::startup(opt, error)) {
        std::fprintf(stderr, "start-up failed: %s\n", error.c_str());
        return 1;
    }
    const double ready = ms_since(t0);
    shell::title_frame();
    const double first = ms_since(t0);
    std::printf("display:                    %s\n", display::describe().c_str());
    std::printf("start-up to main loop:      %8.1f ms\n", ready);
    std::printf("first frame presented:      %8.1f ms  = %.2f x one-thread decode (goal <= 0.70)\n",
                first, first / one);

    // Pacing on the title screen: the period the player sees, and what it costs.
    const int frames = 180;
    rusage before{}, after{};
    getrusage(RUSAGE_SELF, &before);
    const auto tp = clk::now();
    double worst = 0;
    for (int i = 0; i < frames; ++i) {
        const auto tf = clk::now();
        shell::title_frame();
        worst = std::max(worst, ms_since(tf));
    }
    const double total = ms_since(tp);
    getrusage(RUSAGE_SELF, &after);
    auto cpu_ms = [](const rusage& r) {
        return (r.ru_utime.tv_sec + r.ru_stime.tv_sec) * 1000.0 +
               (r.ru_utime.tv_usec + r.ru_stime.tv_usec) / 1000.0;
    };
    std::printf("title frames, paced:        %8.3f ms mean period over %d frames (1000/60 = "
                "16.667), longest %.2f ms\n",
                total / frames, frames, worst);
    std::printf("CPU while on the title:     %8.1f %% of one core (music playing)\n",
                100.0 * (cpu_ms(after) - cpu_ms(before)) / total);
    shell::shutdown();

    // Display open and the other assets alone, without the music in the way.
    {
        const auto t = clk::now();
        display::options dopt;
        if (!display::open(dopt, error)) {
            std::fprintf(stderr, "display: %s\n", error.c_str());
            return 1;
        }
        const double open_ms = ms_since(t);
        const auto t2 = clk::now();
        image a = load_image(asset_store::open("incbin::arrow.png"));
        image g = load_image(asset_store::open("incbin::grid_point.png"));
        image s = load_image(asset_store::open("incbin::ship_image.png"));
        font f1 = load_font(asset_store::open("incbin::1900805.ttf"), 32);
        font f2 = load_font(asset_store::open("incbin::arial.ttf"), 14);
        const double assets_ms = ms_since(t2);
        std::printf("display open (+ refresh):   %8.1f ms (pacing: %s)\n", open_ms,
                    display::pacing_mode());
        std::printf("images and fonts:           %8.1f ms\n", assets_ms);
        a = {};
        g = {};
        s = {};
        f1 = {};
        f2 = {};
        display::close();
    }

    rusage ru{};
    getrusage(RUSAGE_SELF, &ru);
    std::printf("peak RSS:                   %8.1f MB\n", ru.ru_maxrss / 1024.0);
    return frame_bench(600);
}
