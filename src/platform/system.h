#pragma once
// Start and end of the platform, clock and random numbers: the small services
// the game takes from its platform.
#include <cstdint>
#include <string>

namespace clock_ms {
// Milliseconds of wall-clock time since the epoch (different on every run).
std::uint64_t now();
} // namespace clock_ms

namespace rng {
// Seeds the game's one random generator.
void seed(std::uint64_t s);
// A uniform whole number from the inclusive range, the bounds in either order.
int range(int a, int b);
// The generator's whole state, read without drawing a number (replays compare it).
std::uint64_t state();
} // namespace rng

namespace platform {
// Starts the platform's events and gamepads, once for the run: a second call
// does nothing more. False, with the reason in `error`, when it cannot start.
bool start(std::string& error);
// Ends what start began (at exit); harmless when nothing was started.
void stop();
} // namespace platform
