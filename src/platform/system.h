#pragma once
// Start and end of the platform, and its clock: the small services the game
// takes from its machine.
#include <cstdint>
#include <string>

namespace clock_ms {
// Milliseconds of wall-clock time since the epoch (different on every run).
std::uint64_t now();
} // namespace clock_ms

namespace platform {
// Starts the platform's events and gamepads, once for the run: a second call
// does nothing more. False, with the reason in `error`, when it cannot start.
bool start(std::string& error);
// Ends what start began (at exit); harmless when nothing was started.
void stop();
} // namespace platform
