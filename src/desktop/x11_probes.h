#pragma once
// What the display opening asks the X server directly, through the window's
// own connection, where SDL has no question for it. Shared between the
// platform's own files; never included by game code.
#include <cstdint>
#include <vector>

struct SDL_Window;

namespace display {
// True when this display can only give OpenGL in software (an X server
// without direct rendering). False on any display other than X11.
bool software_opengl_only(SDL_Window* window);
// Whether a window manager runs on this X display; true on any other display.
bool window_manager_running(SDL_Window* window);
// What the X server shows in the window now, 0xRRGGBB row by row, the
// window's whole size (tests: the picture that reached the screen). Empty on
// any other display or when it cannot be read.
std::vector<std::uint32_t> window_picture(SDL_Window* window);
// Fills the window with one colour on the X server, behind SDL's back (tests:
// another window passing over the game's). False on any other display.
bool paint_window(SDL_Window* window, std::uint32_t rgb);
} // namespace display
