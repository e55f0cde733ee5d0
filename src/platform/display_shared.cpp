// What the desktop's display and the browser's do alike: reading the frame in
// memory, and the keys that belong to the display rather than to the game.
#include "platform/display.h"
#include "platform/sdl_internal.h"

#include "draw/raster.h"

#include <algorithm>

namespace display {

std::vector<std::uint32_t> read_pixels() {
    std::vector<std::uint32_t> px(static_cast<std::size_t>(width) * height);
    const raster::canvas* frame = internal::frame();
    if (!frame) return px;
    draw::internal::flush();
    std::copy_n(frame->pixels(), px.size(), px.begin());
    return px;
}

std::uint32_t read_pixel(int x, int y) {
    const raster::canvas* frame = internal::frame();
    if (!frame || x < 0 || y < 0 || x >= width || y >= height) return 0;
    draw::internal::flush();
    return frame->pixels()[static_cast<std::size_t>(y) * width + x];
}

namespace internal {
bool switch_key(const SDL_KeyboardEvent& key) {
    const SDL_Keycode k = key.keysym.sym;
    const bool alt_enter =
        (k == SDLK_RETURN || k == SDLK_KP_ENTER) && (key.keysym.mod & KMOD_ALT) != 0;
    if (k != SDLK_F11 && !alt_enter) return false;
    if (!key.repeat) toggle_fullscreen();
    return true;
}
} // namespace internal

} // namespace display
