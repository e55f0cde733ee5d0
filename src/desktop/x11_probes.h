#pragma once
// What the display opening asks the X server directly, through the window's
// own connection, where SDL has no question for it. Shared between the
// platform's own files; never included by game code.
struct SDL_Window;

namespace display {
// True when this display can only give OpenGL in software (an X server
// without direct rendering). False on any display other than X11.
bool software_opengl_only(SDL_Window* window);
// Whether a window manager runs on this X display; true on any other display.
bool window_manager_running(SDL_Window* window);
} // namespace display
