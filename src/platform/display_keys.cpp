// The keys that belong to the display rather than to the game.
#include "platform/display.h"
#include "platform/sdl_internal.h"

namespace display::internal {
bool switch_key(const SDL_KeyboardEvent& key) {
    const SDL_Keycode k = key.keysym.sym;
    const bool alt_enter =
        (k == SDLK_RETURN || k == SDLK_KP_ENTER) && (key.keysym.mod & KMOD_ALT) != 0;
    if (k != SDLK_F11 && !alt_enter) return false;
    if (!key.repeat) toggle_fullscreen();
    return true;
}
} // namespace display::internal
