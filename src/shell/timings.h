#pragma once
// How long the frames of a playback take, by screen: the benchmark's figures
// for a build that runs no benchmark program of its own (the browser's), and
// the desktop's beside them, measured the same way.
#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

namespace shell {

// Time spent within a frame that is no part of making it, set aside as it is
// spent: a page handing its picture to the canvas and giving the browser its
// turn, which a desktop playing back headless never does. The frame it falls
// in is timed without it, and the time is counted apart (summary).
void set_aside(std::chrono::steady_clock::duration d);

class frame_timings {
  public:
    // Starts the clock for the first frame, which begins on the title screen.
    void start();
    // A frame has ended: its time, less what was set aside in it, counts for
    // the screen it began on.
    void lap();
    // "title frames: N, mean X us, p95 Y us; play frames: ...", and when
    // anything was set aside "; set aside in N frames: mean X us".
    std::string summary() const;

  private:
    std::chrono::steady_clock::time_point last_{};
    bool on_title_ = true; // the screen the frame under way began on
    std::vector<double> title_us_, play_us_, aside_us_;
};

} // namespace shell
