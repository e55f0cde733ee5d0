#pragma once
// The game's one random generator: PCG32, which gives the same numbers from
// every compiler and standard library, so a seeded game plays the same
// everywhere.
#include <cstdint>

namespace rng {
// Seeds the game's one random generator.
void seed(std::uint64_t s);
// A uniform whole number from the inclusive range, the bounds in either order.
int range(int a, int b);
// The generator's whole state, read without drawing a number (replays compare it).
std::uint64_t state();
// Puts the generator back in a state read by state(): a kept game taken back
// draws the very numbers it drew the first time.
void set_state(std::uint64_t s);
} // namespace rng
