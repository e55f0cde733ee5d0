#include "shell/timings.h"

#include "world/state.h"

#include <algorithm>
#include <cstdio>

namespace shell {

void frame_timings::start() {
    last_ = std::chrono::steady_clock::now();
    on_title_ = true;
}

void frame_timings::lap() {
    const auto now = std::chrono::steady_clock::now();
    (on_title_ ? title_us_ : play_us_)
        .push_back(std::chrono::duration<double, std::micro>(now - last_).count());
    last_ = now;
    on_title_ = game::mode == game::mode_title;
}

namespace {

std::string describe(const char* what, std::vector<double> us) {
    char line[160];
    if (us.empty()) {
        std::snprintf(line, sizeof line, "%s frames: none", what);
        return line;
    }
    std::sort(us.begin(), us.end());
    double sum = 0;
    for (const double u : us)
        sum += u;
    const double p95 = us[std::min(us.size() - 1, us.size() * 95 / 100)];
    std::snprintf(line, sizeof line, "%s frames: %zu, mean %.0f us, median %.0f us, p95 %.0f us",
                  what, us.size(), sum / static_cast<double>(us.size()), us[us.size() / 2], p95);
    return line;
}

} // namespace

std::string frame_timings::summary() const {
    return describe("title", title_us_) + "; " + describe("play", play_us_);
}

} // namespace shell
