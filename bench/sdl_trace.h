#pragma once
// Records the primitives the game's drawing layer hands its rasterizer, and
// replays them to SDL's software renderer with the very calls the drawing
// layer made to SDL before the game drew for itself: the benchmark's measure
// of what SDL costs for the same frame. The game's code is measured exactly
// as it ships; only where its drawing goes is switched.
#include <cstddef>

namespace sdl_trace {

enum class mode {
    pass,   // drawn into the game's frame, nothing recorded
    record, // drawn into the game's frame and recorded
    skip,   // drawn nowhere: the game's own work alone
};
void set_mode(mode m);

// Forgets what was recorded.
void clear();
// Draws every recorded primitive again with SDL's software renderer on an
// 800 x 600 surface, in order, and waits for SDL to finish.
void replay();
// Primitives recorded since the last clear().
std::size_t calls();
// Hands the frame to SDL as a window would be given it: copied into a
// streaming texture (of a software renderer off-screen).
void hand_over();
// Lets SDL's renderers go (before the display closes).
void release();

} // namespace sdl_trace
