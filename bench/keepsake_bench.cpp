// What keeping every game as a recording costs a frame: the busy play frame,
// run headless with the recorder writing to a real file and without it, in
// alternating blocks, and the recorder's own calls timed alone. Prints;
// asserts nothing.
#include "keepsake_bench.h"

#include "dev/inject.h"
#include "objects/player.h"
#include "platform/keys.h"
#include "shell/recorder.h"
#include "shell/shell.h"
#include "world/state.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using clk = std::chrono::steady_clock;
double us_since(clk::time_point t) {
    return std::chrono::duration<double, std::micro>(clk::now() - t).count();
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// Turning both ways with the gun firing: key changes every few frames, more
// than a player makes, so that the recording has lines to write.
void steer(int frame) {
    const int phase = frame % 40;
    if (phase == 0) inject::press(key::left);
    if (phase == 10) inject::release(key::left);
    if (phase == 15) inject::press(key::space);
    if (phase == 20) inject::press(key::right);
    if (phase == 30) inject::release(key::right);
    if (phase == 35) inject::release(key::space);
    if (auto human = player_list.front(); human && human->controllable == 1) human->HP = 6;
}

} // namespace

int keepsake_bench(int frames) {
    shell::startup_options opt;
    opt.headless = true;
    opt.music = false;
    opt.clock = 20261216;
    std::string error;
    if (!shell::startup(opt, error)) {
        std::fprintf(stderr, "voltrane_bench: %s\n", error.c_str());
        return 1;
    }
    const std::string path =
        (std::filesystem::temp_directory_path() / "voltrane-bench-keepsake.vrec").string();
    std::FILE* out = std::fopen(path.c_str(), "w");
    if (!out) {
        std::perror(path.c_str());
        shell::shutdown();
        return 1;
    }
    std::vector<double> with, without, calls;
    {
        replay::recorder rec(*opt.clock, out);
        shell::start_game();
        constexpr int block = 60;
        for (int f = 0; f < frames; ++f) {
            steer(f);
            const bool recording = (f / block) % 2 == 0;
            const auto t = clk::now();
            if (recording) {
                const auto c = clk::now();
                rec.begin_frame();
                calls.push_back(us_since(c));
            }
            shell::step();
            if (recording) {
                const auto c = clk::now();
                rec.end_frame(shell::frame_result::go_on);
                calls.back() += us_since(c);
            }
            (recording ? with : without).push_back(us_since(t));
        }
        rec.finish();
    }
    std::fclose(out);
    const auto size = std::filesystem::file_size(path);
    std::filesystem::remove(path);
    shell::shutdown();
    std::printf("recording every game: busy frame %.0f us recorded, %.0f us not (median of %zu "
                "each); the recorder's own calls %.2f us a frame (median), %.1f us at most; "
                "%.1f kB a minute written\n",
                median(with), median(without), with.size(), median(calls),
                calls.empty() ? 0.0 : *std::max_element(calls.begin(), calls.end()),
                static_cast<double>(size) / 1024.0 * 3600.0 / (frames / 2.0));
    return 0;
}
