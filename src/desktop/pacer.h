#pragma once
// The decisions behind frame pacing, apart from any real clock: the display
// feeds them times on the monotonic clock and sleeps or presents as they say,
// so that they can be checked with made-up times.
#include <cstdint>

namespace pacing {

// Nanoseconds on the monotonic clock.
using ns = std::int64_t;

// One frame at 60 per second: 1000/60 ms = 50'000'000 / 3 ns.
constexpr ns frame_num = 50'000'000;
constexpr ns frame_den = 3;
// Start of frame n of a schedule, n frames after its base: computed from the
// count rather than summed, so no rounding accumulates and the mean is exact.
constexpr ns frames(std::int64_t n) {
    return n * frame_num / frame_den;
}

// The software timer for a display that does not wait for the vertical blank.
// Frames are due at base + n * 1000/60 ms. A frame that is ready early waits
// for its moment; a frame that is late is shown at once and the schedule
// starts afresh from it, so lost time is never made up by hurrying the frames
// after it.
class frame_timer {
  public:
    // The first frame is due at `now`.
    explicit frame_timer(ns now) : base_(now) {}
    // A frame is ready at `now`: returns when to show it (`now` itself when it
    // is late). Waking a little after the returned time does not move the
    // schedule, which keeps the mean period exact.
    ns due(ns now);

  private:
    ns base_;
    std::int64_t frame_ = -1; // frame `frame_ + 1` is the next one due
};

// On a display that waits for the vertical blank, a present that comes back
// much sooner than a frame means the waiting stopped (a minimised or covered
// window): the next frame must then still not come sooner than one frame after
// the last. Returns when the frame presented at `now` may be followed.
ns vsync_hold(ns last_present, ns now);

// Decides whether the display refreshes at 60 Hz from the times its presents
// come back, for up to one second: three presents in a row that each take 16
// ms, give or take 1 ms, make it a 60 Hz display; uneven presents before that
// count for nothing. The first present is not timed: it also waits for the
// window to appear.
class refresh_probe {
  public:
    enum class verdict { undecided, sixty_hz, other };
    explicit refresh_probe(ns start) : start_(start) {}
    // A present came back at `now`.
    verdict presented(ns now);
    // Intervals shorter than this mean the present did not wait at all.
    static constexpr ns no_wait = 8'000'000;

  private:
    ns start_;
    ns last_ = 0;
    bool timing_ = false;
    int in_row_ = 0;
};

// The monotonic clock, and sleeping until a moment on it (never spinning; a
// wake-up may come a fraction of a millisecond late).
ns now();
void sleep_until(ns t);

} // namespace pacing
