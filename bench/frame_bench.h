#pragma once
#include <cstddef>
// Busy play frame and title frame against SDL's own cost of the same calls.
int frame_bench(int frames);
// The busy play frame with 19, 200, 2000 and 20 000 glyphs in the arena.
// `only`: just that count (19, 200, 2000 or 20000) when not 0.
int scale_bench(int frames, std::size_t only = 0);
// `frames` busy frames, untimed, with the arena topped up to `glyphs` glyphs
// between them (0: the game's own), each played by counted_frame(): for
// valgrind --tool=callgrind --toggle-collect=counted_frame, whose instruction
// count divided by `frames` is one frame's.
int count_bench(std::size_t glyphs, int frames);
void counted_frame(int f);
// First frame against a bare SDL program's, start-up phases, peak memory and
// idle CPU, each measured in a fresh process: this program run again as
// "child game|bare".
int first_frame_bench(const char* self, int runs, double idle_seconds);
int first_frame_child(int argc, char** argv);
