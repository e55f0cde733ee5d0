#include "platform/system.h"

#include <SDL.h>
#include <chrono>

namespace platform {
namespace {
bool started = false;
} // namespace

bool start(std::string& error) {
    if (started) return true;
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (SDL_Init(SDL_INIT_EVENTS) != 0) {
        error = std::string("cannot start SDL: ") + SDL_GetError();
        return false;
    }
    started = true;
    // Gamepads: SDL announces those already plugged in as it starts. A
    // machine where they cannot be had still plays with the keyboard.
    SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER);
    return true;
}

void stop() {
    if (started) SDL_Quit();
    started = false;
}

} // namespace platform

namespace clock_ms {

std::uint64_t now() {
    using namespace std::chrono;
    return static_cast<std::uint64_t>(
        duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count());
}

} // namespace clock_ms
