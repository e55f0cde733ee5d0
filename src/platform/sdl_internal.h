#pragma once
// Shared between the platform's own files; never included by game code.
#include <SDL.h>

#include <cstdint>
#include <vector>

namespace display::internal {
// The renderer that shows the frame (none off-screen).
SDL_Renderer* renderer();
// The whole output as the frame is shown on it now, bars and all, read back
// from the renderer before it is presented (empty off-screen).
std::vector<std::uint32_t> shown_frame();
// F11 or Alt+Enter (either Alt, either Enter) switches between full-screen and
// a window, on its first key-down. Returns true for those keys, which belong to
// the display and never to the game.
bool switch_key(const SDL_KeyboardEvent& key);
} // namespace display::internal
