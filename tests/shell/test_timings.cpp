// The frame timings behind the benchmark's figures (voltrane_replay_frames
// --timings, and the page's ?bench=): time a platform sets aside within a
// frame, the page's hand-over to its canvas and the browser's turn, is left
// out of that frame and counted apart.
#include "shell/timings.h"

#include <chrono>
#include <cstdlib>
#include <gtest/gtest.h>
#include <string>
#include <thread>

namespace {

// The number printed after `label` (a mean in microseconds), or -1.
double figure(const std::string& summary, const std::string& label) {
    const std::size_t at = summary.find(label + " ");
    if (at == std::string::npos) return -1;
    const char* number = summary.c_str() + at + label.size() + 1;
    char* end = nullptr;
    const double v = std::strtod(number, &end);
    if (end == number || std::string(end).rfind(" us", 0) != 0) return -1;
    return v;
}

TEST(FrameTimings, TimeSetAsideIsLeftOutOfItsFrameAndCountedApart) {
    using clock = std::chrono::steady_clock;
    shell::set_aside(std::chrono::seconds(5)); // before the start: not part of any frame
    shell::frame_timings t;
    t.start();
    // The first frame is nothing but 40 ms set aside; the second sets
    // nothing aside and must not be charged the first's.
    const auto from = clock::now();
    std::this_thread::sleep_for(std::chrono::milliseconds(40));
    shell::set_aside(clock::now() - from);
    t.lap();
    t.lap();
    const std::string s = t.summary();
    SCOPED_TRACE(s);
    EXPECT_NE(s.find("title frames: 2,"), std::string::npos);
    // Both frames took next to nothing once the sleep is left out; timed
    // with it, their mean would be 20 ms or more, so that is the bound, and
    // a loaded machine's pauses elsewhere stay well under it.
    EXPECT_GE(figure(s, "title frames: 2, mean"), 0);
    EXPECT_LT(figure(s, "title frames: 2, mean"), 20000);
    EXPECT_NE(s.find("set aside in 1 frames"), std::string::npos);
    EXPECT_GE(figure(s, "set aside in 1 frames: mean"), 40000);
    EXPECT_LT(figure(s, "set aside in 1 frames: mean"), 5000000);
}

TEST(FrameTimings, NothingSetAsideLeavesTheLineAsItWas) {
    shell::frame_timings t;
    t.start();
    t.lap();
    const std::string s = t.summary();
    EXPECT_EQ(s.find("set aside"), std::string::npos) << s;
    EXPECT_NE(s.find("title frames: 1, mean "), std::string::npos) << s;
    EXPECT_NE(s.find("; play frames: none"), std::string::npos) << s;
}

} // namespace
