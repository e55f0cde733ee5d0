#pragma once
// Records the renderer calls the game's drawing layer makes, and replays them
// straight to SDL: the benchmark's measure of what SDL alone costs for the very
// calls a frame makes. The calls are intercepted at link time (the linker's
// --wrap), so the game's code is measured exactly as it ships.
#include <cstddef>

namespace sdl_trace {

enum class mode {
    pass,   // call SDL, record nothing
    record, // call SDL and record the call
    skip,   // record nothing and leave SDL out: the game's own work alone
};
void set_mode(mode m);

// Forgets what was recorded.
void clear();
// Issues every recorded call again, straight to SDL, in order.
void replay();
// Calls recorded since the last clear().
std::size_t calls();

} // namespace sdl_trace
