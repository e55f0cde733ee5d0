#pragma once
// Shared between the platform's own files; never included by game code.
#include <SDL.h>

#include <cstdint>
#include <vector>

namespace display::internal {
// The renderer that shows the frame (none off-screen).
SDL_Renderer* renderer();
// The game's window (none off-screen).
SDL_Window* window();
// The whole output as the frame is shown on it now, bars and all, read back
// from the renderer before it is presented; on the window-surface path, what
// the X server shows once the frame is put on the screen (empty off-screen).
std::vector<std::uint32_t> shown_frame();
} // namespace display::internal
