#pragma once
// The picture of a paused game: the frame play stopped on, kept as it was, with
// "Paused" over it. It leaves the drawing state exactly as it found it, so the
// first frame after the pause is drawn as it would have been without one.
struct font;

namespace pause_screen {

// Keeps the frame drawn so far. Call it before the frame is presented, while
// the frame is the one play stopped on.
void keep_frame();
// Shows the kept frame with "Paused" over it, written in `f`.
void show(const font& f);
// Lets the kept frame go.
void release();

} // namespace pause_screen
