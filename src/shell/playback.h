#pragma once
// Playback: a recording played again on the game, checked against its digests.
#include "shell/replay.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace replay {

struct playback {
    std::uint32_t frames = 0;              // frames played
    std::uint32_t digests_checked = 0;     // digests of the recording found equal
    std::optional<std::uint32_t> diverged; // the first frame that went another way
    std::string why;                       // how, when it diverged
    bool stopped = false;                  // the viewer left (window closed, Escape)
    std::vector<digest_mark> digests;      // those this playback computed
};

// Told after each frame a playback has played, with its number (from 1).
using frame_hook = void (*)(std::uint32_t frame);

// Plays `r` back on the game that shell::startup has just started with the
// clock value r.seed, until the recording's last frame, the first divergence
// or the viewer leaving, whichever comes first. The keyboard is the
// recording's for that time. `after_frame`, when given, is told after each
// frame, the frame's picture still in place.
playback play_back(const recording& r, frame_hook after_frame = nullptr);

// Plays `r` back as play_back does and says what it showed, in the words
// every build prints it in, so that the desktop's and the browser's can be
// compared line for line:
//   frame 1 22127babb5a02e7f          the picture of each frame (shell::picture_digest)
//   digest 60 1f0c39a2d4e5b677        the digests the playback computed
//   scores 900 150 0 ...              the high-score table it left
//   played 10800 frames, 180 digests as recorded[, DIVERGED]
// With `timed`, the pictures make way for how long the frames took on each
// screen (shell::frame_timings::summary), one line.
struct report {
    std::string text;
    bool diverged = false;
};
report play_back_and_report(const recording& r, bool timed);

} // namespace replay
