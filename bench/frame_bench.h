#pragma once
// Busy play frame and title frame against SDL's own cost of the same calls.
int frame_bench(int frames);
