#pragma once
// Shared between the platform's own files; never included by game code.
#include <SDL.h>

#include <cstdint>
#include <vector>

namespace raster {
class canvas;
class target;
} // namespace raster

namespace display::internal {
// The renderer that shows the frame (none off-screen).
SDL_Renderer* renderer();
// The frame the game draws into, 800 x 600 in memory; null while the display
// is closed.
raster::canvas* frame();
// The same, asked for to draw on: a frame is then under way until the next
// present.
raster::canvas* frame_to_draw_on();
// Shows the frame as it is now, scaled to the window, without pacing (the
// pause screen, the kept picture).
void show_frame();
// The whole output as the frame is shown on it now, bars and all, read back
// from the renderer before it is presented (empty off-screen).
std::vector<std::uint32_t> shown_frame();
// True from the first drawing of a frame until it is presented: the picture in
// the making is not the one on the screen.
bool frame_under_way();
// The frame's life, for the display that shows it: made black as the display
// opens, dropped as it closes, and presented (nothing under way any more).
void make_frame();
void drop_frame();
void frame_presented();
} // namespace display::internal

namespace draw::internal {
// Sets the drawing state the display opens with.
void apply_defaults();
// Draws whatever drawing is still held back to be sent together; due before a
// present or a read of the pixels.
void flush();
// Sends every drawing to `t` instead of the display's frame (nullptr: back to
// the frame). The tests and the benchmark give SDL's own renderer the very
// same calls this way.
void redirect(raster::target* t);
} // namespace draw::internal

struct image_data {
    std::vector<std::uint32_t> pixels; // ARGB8888, width to a row; black made transparent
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
    std::vector<std::uint32_t> atlas_pixels; // ARGB8888: white, the coverage as alpha
    int atlas_w = 0, atlas_h = 0;
    int ascender = 0; // from the top of the line down to the baseline
    glyph_box glyphs[128];
};
