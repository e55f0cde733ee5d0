#pragma once
// How long the frames of a playback take, by screen: the benchmark's figures
// for a build that runs no benchmark program of its own (the browser's), and
// the desktop's beside them, measured the same way.
#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

namespace shell {

class frame_timings {
  public:
    // Starts the clock for the first frame, which begins on the title screen.
    void start();
    // A frame has ended: its time counts for the screen it began on.
    void lap();
    // "title frames: N, mean X us, p95 Y us; play frames: ..."
    std::string summary() const;

  private:
    std::chrono::steady_clock::time_point last_{};
    bool on_title_ = true; // the screen the frame under way began on
    std::vector<double> title_us_, play_us_;
};

} // namespace shell
