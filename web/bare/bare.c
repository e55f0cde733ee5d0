// The least a page built like the game's can do: SDL's window on the canvas,
// cleared to black and shown once. tests/web/bench.sh times its first frame
// against the game's first title frame, so that the game's start-up is
// measured against what the toolchain, SDL and the browser cost by themselves.
// Both note the time when the browser next draws the page after the picture
// went to the canvas: the moment it can be on the screen.
#include <SDL.h>
#include <emscripten.h>

// clang-format off
EM_JS(void, bare_shown, (void), {
    requestAnimationFrame(function() { window.voltraneFirstFrame = performance.now(); });
})
// clang-format on

int main(void) {
    if (SDL_Init(SDL_INIT_VIDEO) != 0) return 1;
    SDL_Window* window = SDL_CreateWindow("bare", 0, 0, 800, 600, 0);
    SDL_Surface* surface = window ? SDL_GetWindowSurface(window) : NULL;
    if (!surface) return 1;
    SDL_FillRect(surface, NULL, SDL_MapRGB(surface->format, 0, 0, 0));
    SDL_UpdateWindowSurface(window);
    bare_shown();
    return 0;
}
