// Frame pacing and the refresh measurement, driven by made-up times: what they
// decide, never how long anything really takes.
#include "desktop/pacer.h"

#include <gtest/gtest.h>
#include <vector>

namespace {

using pacing::ns;
using verdict = pacing::refresh_probe::verdict;

constexpr ns ms(double v) {
    return static_cast<ns>(v * 1'000'000);
}
const ns period = pacing::frames(1); // 16.667 ms

// A game on the software timer: each frame takes `work` to make, then waits
// for the time the timer gives and wakes `late` after it. Returns the times
// the frames were shown.
struct run {
    pacing::frame_timer timer;
    ns clock;
    std::vector<ns> shown;
    explicit run(ns start) : timer(start), clock(start) {}
    void frames(int n, ns work, ns late = 0) {
        for (int i = 0; i < n; ++i) {
            clock += work;
            const ns at = timer.due(clock);
            ASSERT_GE(at, clock) << "a frame shown before it was ready";
            if (at > clock) clock = at + late;
            shown.push_back(clock);
        }
    }
};

TEST(FramePacing, KeepsTheMeanPeriodWhenWakeUpsComeLate) {
    // Waking up to half a millisecond after each deadline, as a sleeping
    // process does, must not stretch the period: the deadlines stay put.
    run r(ms(5000));
    for (int i = 0; i < 600; ++i)
        r.frames(1, ms(2), ms(0.05 + 0.45 * (i % 7) / 6.0));
    const double mean = static_cast<double>(r.shown.back() - r.shown[1]) / (r.shown.size() - 2);
    EXPECT_NEAR(mean, 1e6 * 1000.0 / 60.0, 1e6 * 1000.0 / 60.0 * 0.002);
    // Every frame still comes a whole period after the one before, give or
    // take the wake-up.
    for (std::size_t i = 2; i < r.shown.size(); ++i) {
        EXPECT_GT(r.shown[i] - r.shown[i - 1], period - ms(0.5)) << "frame " << i;
        EXPECT_LT(r.shown[i] - r.shown[i - 1], period + ms(0.5)) << "frame " << i;
    }
}

TEST(FramePacing, ShowsTheFirstFrameAtOnceAndNeverCatchesUp) {
    run r(ms(1000));
    r.frames(1, 0);
    EXPECT_EQ(r.shown[0], ms(1000)); // the first frame is due at once
    r.frames(10, ms(1));

    // One frame takes 100 ms (six frames' worth): it is shown as soon as it
    // is ready, and the frames after it come one period apart again, not in a
    // burst that makes up for the lost time.
    const ns before = r.shown.back();
    r.frames(1, ms(100));
    EXPECT_EQ(r.shown.back(), before + ms(100));
    const std::size_t stall = r.shown.size() - 1;
    r.frames(20, ms(1));
    for (std::size_t i = stall + 1; i < r.shown.size(); ++i)
        EXPECT_GE(r.shown[i] - r.shown[i - 1], period - 1) << (i - stall) << " frames after";

    // A frame a little late is no different: no later frame comes early.
    r.frames(1, period + ms(2));
    const std::size_t late = r.shown.size() - 1;
    r.frames(5, ms(1));
    for (std::size_t i = late + 1; i < r.shown.size(); ++i)
        EXPECT_GE(r.shown[i] - r.shown[i - 1], period - 1) << (i - late) << " frames after";
}

TEST(FramePacing, AVsyncDisplayThatStopsWaitingIsHeldToOneFrame) {
    // A present that took a whole refresh: no hold.
    EXPECT_EQ(pacing::vsync_hold(ms(100), ms(100) + period), ms(100) + period);
    EXPECT_EQ(pacing::vsync_hold(ms(100), ms(110)), ms(110));
    // One that came straight back: not before a frame after the last.
    EXPECT_EQ(pacing::vsync_hold(ms(100), ms(100.2)), ms(100) + period);
    EXPECT_EQ(pacing::vsync_hold(ms(100), ms(107.9)), ms(100) + period);
}

// Feeds a probe presents that each took the given time, starting 5 ms after it
// began (the first present, untimed). Returns the verdict and when it came.
struct outcome {
    verdict v;
    ns at;
    int presents;
};
outcome probe(const std::vector<double>& took_ms, double then_ms) {
    const ns start = ms(1000);
    pacing::refresh_probe p(start);
    ns t = start + ms(5);
    int n = 1;
    verdict v = p.presented(t);
    for (std::size_t i = 0; v == verdict::undecided; ++i, ++n) {
        t += ms(i < took_ms.size() ? took_ms[i] : then_ms);
        v = p.presented(t);
        if (t - start > ms(5000)) break;
    }
    return {v, t - start, n};
}

TEST(RefreshMeasurement, ThreeEvenPresentsInARowMeanSixtyHertz) {
    struct {
        const char* what;
        std::vector<double> took;
        double then;
        verdict v;
        int presents; // including the untimed first one
    } cases[] = {
        {"steady 60 Hz", {}, 16.667, verdict::sixty_hz, 4},
        {"the edges of 16 +/- 1 ms count", {15.0, 17.0, 15.0}, 99, verdict::sixty_hz, 4},
        {"just outside them does not",
         {14.9, 16.7, 16.7, 17.1, 16.7, 16.7},
         16.7,
         verdict::sixty_hz,
         8},
        {"two good, one bad, then three good",
         {16.7, 16.7, 30, 16.7, 16.7},
         16.7,
         verdict::sixty_hz,
         7},
        // A window still settling: twenty uneven presents, then the display
        // shows its rhythm well inside the second.
        {"uneven at first",
         {3, 40, 2, 33, 5, 1, 50, 8, 3, 25, 2, 2, 30, 12, 1, 45, 4, 3, 20, 6},
         16.667,
         verdict::sixty_hz,
         24},
    };
    for (const auto& c : cases) {
        const outcome o = probe(c.took, c.then);
        EXPECT_EQ(o.v, c.v) << c.what;
        EXPECT_EQ(o.presents, c.presents) << c.what;
        EXPECT_LT(o.at, ms(1000)) << c.what;
    }
}

TEST(RefreshMeasurement, OtherDisplaysAreKnownOnlyAfterAWholeSecond) {
    struct {
        const char* what;
        double took;
    } cases[] = {
        {"120 Hz", 8.333}, {"144 Hz", 6.944}, {"50 Hz", 20.0},
        {"75 Hz", 13.333}, {"30 Hz", 33.333}, {"no wait at all", 0.3},
    };
    for (const auto& c : cases) {
        const outcome o = probe({}, c.took);
        EXPECT_EQ(o.v, verdict::other) << c.what;
        EXPECT_GE(o.at, ms(1000)) << c.what << ": gave up early";
        EXPECT_LT(o.at, ms(1000) + ms(c.took) + 1) << c.what << ": measured too long";
    }
    // Sixty hertz found late in the second still counts; just after it, not.
    std::vector<double> uneven(47, 20.0); // 5 + 47 * 20 = 945 ms
    EXPECT_EQ(probe(uneven, 16.667).v, verdict::sixty_hz);
    uneven.push_back(20.0); // the third even present would end at 1015 ms
    EXPECT_EQ(probe(uneven, 16.667).v, verdict::other);
}

} // namespace
