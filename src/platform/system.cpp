#include "platform/system.h"

#include <SDL.h>
#include <chrono>

namespace platform {
namespace {
bool started = false;
bool gamepads = false;
} // namespace

bool start(std::string& error) {
    if (started) return true;
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (SDL_Init(SDL_INIT_EVENTS) != 0) {
        error = std::string("cannot start SDL: ") + SDL_GetError();
        return false;
    }
    started = true;
    return true;
}

void start_gamepads() {
    if (!started || gamepads) return;
    gamepads = true;
    // SDL announces the pads already plugged in as it starts. A machine where
    // they cannot be had still plays with the keyboard.
    SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER);
}

void stop() {
    if (started) SDL_Quit();
    started = false;
    gamepads = false;
}

} // namespace platform

namespace clock_ms {

std::uint64_t now() {
    using namespace std::chrono;
    return static_cast<std::uint64_t>(
        duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count());
}

} // namespace clock_ms
