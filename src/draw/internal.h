#pragma once
// Between the drawing layer and what stands around it: the hosts that load
// pictures and fonts and show the frame, the tests and the benchmark. Game code
// never includes it.
#include "draw/draw.h"
#include "draw/raster.h"

#include <cstdint>
#include <vector>

namespace draw::internal {
// Sets the drawing state the display opens with.
void apply_defaults();
// Draws whatever drawing is still held back to be sent together; due before a
// present or a read of the pixels.
void flush();
// Sends every drawing to `t` instead of the frame (nullptr: back to the
// frame). The tests and the benchmark give SDL's own renderer the very same
// calls this way.
void redirect(raster::target* t);

// A colour worked out only when it is needed: `rule(args)` gives what
// set_color would have been given, and is called, once, by the first drawing
// or query that uses the colour; a set_color before that drops it unused. For
// a shape skipped off screen (drawngon), whose colour costs more to work out
// than to skip, and for every colour given by hue (setHSV).
struct later_color {
    rgb (*rule)(const float* args) = nullptr;
    float args[12] = {};
};
// Returns where the (up to 12) arguments go, written in place by the caller.
float* set_color_later(rgb (*rule)(const float* args));
// Whether the shortcuts are on (set_shortcuts): work kept from earlier
// drawings is used only then, so that turning them off shows it changes nothing.
bool shortcuts_on();
} // namespace draw::internal

struct image_data {
    std::vector<std::uint32_t> pixels; // ARGB8888, width to a row; black made transparent
    std::vector<std::int32_t> lit;     // each row's lit columns (raster::lit_columns)

    // The picture's data, its lit columns found once.
    static std::shared_ptr<image_data> of(std::vector<std::uint32_t> pixels, int width, int height);
};

// One glyph of a font's atlas.
struct glyph_box {
    raster::rect src{}; // where it lies in the atlas; empty for blank glyphs
    int left = 0;       // from the pen position to the bitmap's left edge
    int top = 0;        // from the baseline up to the bitmap's top edge
    long advance = 0;   // 26.6 fixed point
    bool present = false;
    // Where its coverage starts in the font's `coverage`; -1 for none.
    long coverage_at = -1;
};

struct font_data {
    std::vector<std::uint32_t> atlas_pixels; // ARGB8888: white, the coverage as alpha
    int atlas_w = 0, atlas_h = 0;
    // Each glyph's coverage (its atlas pixels' alpha), row after row, one
    // glyph after another; or empty: text is then drawn from the atlas.
    std::vector<std::uint8_t> coverage;
    int ascender = 0; // from the top of the line down to the baseline
    glyph_box glyphs[128];
};
