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
// Starts the platform's events, once for the run: a second call does nothing
// more. False, with the reason in `error`, when it cannot start.
bool start(std::string& error);
// Starts looking for gamepads (after start; once). Looking for them takes a
// millisecond or two that the first frame on the screen need not wait for: a
// pad found then is announced and taken in at the game's next look at its
// keys, as one plugged in later is.
void start_gamepads();
// Ends what start began (at exit); harmless when nothing was started.
void stop();
} // namespace platform
