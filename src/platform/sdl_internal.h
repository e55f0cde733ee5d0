#pragma once
// Shared between the platform's own files; never included by game code.
#include <SDL.h>

namespace display::internal {
SDL_Renderer* renderer();
// Counts renderers opened. Closing the display destroys its textures with it, so a
// texture may only be destroyed by hand while its own renderer is still open.
unsigned generation();
// True from the first drawing of a frame until it is presented: the picture in
// the making is not the one on the screen.
bool frame_under_way();
// F11 or Alt+Enter (either Alt, either Enter) switches between full-screen and
// a window, on its first key-down. Returns true for those keys, which belong to
// the display and never to the game.
bool switch_key(const SDL_KeyboardEvent& key);
} // namespace display::internal

// A texture owned by one renderer; safe to release after the display closed.
struct owned_texture {
    SDL_Texture* texture = nullptr;
    unsigned generation = 0;
    owned_texture() = default;
    explicit owned_texture(SDL_Texture* t)
        : texture(t), generation(display::internal::generation()) {}
    owned_texture(const owned_texture&) = delete;
    owned_texture& operator=(const owned_texture&) = delete;
    ~owned_texture() {
        if (texture && display::internal::renderer() &&
            generation == display::internal::generation())
            SDL_DestroyTexture(texture);
    }
};

namespace draw::internal {
// Sets the drawing state the display opens with on the given renderer.
void apply_defaults();
// Hands the renderer whatever drawing is still held back to be sent together;
// due before a present or a read of the pixels.
void flush();
} // namespace draw::internal

struct image_data {
    owned_texture texture;
};

// One glyph of a font's atlas.
struct glyph_box {
    SDL_Rect src{};   // where it lies in the atlas; empty for blank glyphs
    int left = 0;     // from the pen position to the bitmap's left edge
    int top = 0;      // from the baseline up to the bitmap's top edge
    long advance = 0; // 26.6 fixed point
    bool present = false;
};

struct font_data {
    owned_texture atlas;
    int ascender = 0; // from the top of the line down to the baseline
    glyph_box glyphs[128];
};
