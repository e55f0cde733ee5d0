/*
 * Works out when frames are shown from the times passed in and the state kept between calls; only
 * the last two functions touch the real clock.
 */
#include "desktop/pacer.h"

#include <cerrno>
#include <time.h>

namespace pacing {

ns frame_timer::due(ns now) {
    const ns deadline = base_ + frames(frame_ + 1);
    if (now < deadline) {
        ++frame_;
        return deadline;
    }
    // The late frame becomes frame 0 of a new schedule, so the next is due at now + 16'666'666 ns.
    base_ = now;
    frame_ = 0;
    return now;
}

ns vsync_hold(ns last_present, ns now) {
    if (now - last_present < refresh_probe::no_wait) return last_present + frames(1);
    return now;
}

refresh_probe::verdict refresh_probe::presented(ns now) {
    constexpr ns second = 1'000'000'000;
    const ns elapsed = now - start_;
    if (elapsed > second) return verdict::other;
    if (timing_) {
        const ns took = now - last_;
        if (took >= 15'000'000 && took <= 17'000'000) {
            if (++in_row_ == 3) return verdict::sixty_hz;
        } else {
            // One interval outside 15 to 17 ms, say 20 ms, restarts the count.
            in_row_ = 0;
        }
    }
    timing_ = true;
    last_ = now;
    // At exactly one second a third good interval has already won above; otherwise time is up.
    return elapsed == second ? verdict::other : verdict::undecided;
}

ns now() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<ns>(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

void sleep_until(ns t) {
    if (t <= 0) return;
    const timespec at{static_cast<time_t>(t / 1'000'000'000), static_cast<long>(t % 1'000'000'000)};
    // An absolute deadline: a signal that interrupts the sleep costs nothing,
    // the same deadline is simply slept to again.
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &at, nullptr) == EINTR) {
    }
}

} // namespace pacing
