/*
 * Times a playback frame by frame against a steady clock and files each duration under the screen
 * the frame began on. Call start before the first lap; the next lap takes off and clears whatever
 * set_aside has added up in the file-wide total.
 */
#include "shell/timings.h"

#include "world/state.h"

#include <algorithm>
#include <cstdio>

namespace shell {

namespace {
std::chrono::steady_clock::duration aside{}; // in the frame under way
} // namespace

void set_aside(std::chrono::steady_clock::duration d) {
    aside += d;
}

void frame_timings::start() {
    last_ = std::chrono::steady_clock::now();
    on_title_ = true;
    aside = {};
}

void frame_timings::lap() {
    using us = std::chrono::duration<double, std::micro>;
    const auto now = std::chrono::steady_clock::now();
    // Clamped at zero, so a frame with more set aside than elapsed counts as 0, not as a negative
    // time.
    const auto spent = std::max(now - last_ - aside, std::chrono::steady_clock::duration{});
    (on_title_ ? title_us_ : play_us_).push_back(us(spent).count());
    if (aside.count() > 0) aside_us_.push_back(us(aside).count());
    aside = {};
    last_ = now;
    // Read after the frame is filed: the frame that leaves the title still counts as title, the
    // next as play.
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
    // Of 40 sorted times this takes index 38. The median below is the upper middle one for an even
    // count: index 2 of 4.
    const double p95 = us[std::min(us.size() - 1, us.size() * 95 / 100)];
    std::snprintf(line, sizeof line, "%s frames: %zu, mean %.0f us, median %.0f us, p95 %.0f us",
                  what, us.size(), sum / static_cast<double>(us.size()), us[us.size() / 2], p95);
    return line;
}

} // namespace

std::string frame_timings::summary() const {
    std::string out = describe("title", title_us_) + "; " + describe("play", play_us_);
    if (!aside_us_.empty()) {
        double sum = 0;
        for (const double u : aside_us_)
            sum += u;
        char line[96];
        std::snprintf(line, sizeof line, "; set aside in %zu frames: mean %.0f us",
                      aside_us_.size(), sum / static_cast<double>(aside_us_.size()));
        out += line;
    }
    return out;
}

} // namespace shell
