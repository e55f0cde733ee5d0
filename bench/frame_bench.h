#pragma once
#include <cstddef>
// Busy play frame and title frame against SDL's own cost of the same calls.
int frame_bench(int frames);
// The busy play frame with 19, 200, 2000 and 20 000 glyphs in the arena.
// `only`: just that count (19, 200, 2000 or 20000) when not 0.
int scale_bench(int frames, std::size_t only = 0);
