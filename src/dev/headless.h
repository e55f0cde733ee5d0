#pragma once
// The whole game started the way the tests and tools run it: SDL's dummy
// video and audio drivers (unless the environment names others), the game's
// own off-screen 800 x 600 frame, no pacing, and the random numbers seeded
// from a fixed clock value so that the same input gives the same game.
#include <cstdint>
#include <string>

namespace dev {

// Takes the game to its first title frame's doorstep, as shell::startup does;
// on failure `error` says why and nothing is left open. The music is decoded
// and played only when asked for.
bool start_headless(std::uint64_t clock, bool music, std::string& error);

} // namespace dev
