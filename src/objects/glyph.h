#pragma once
// A collectible glyph: a small green pentagon spinning on the spot.
#include "objects/object_list.h"

#include <cstdint>

struct glyph {
    float x = 0;
    float y = 0;
    float rotation = 0;
    std::int32_t rotation_timer = 0;
    std::int32_t add_angle = 1;

    // Makes a glyph at the position, kept inside the arena, and appends it to glyph_list.
    static void create(int x, int y);
    // Spins and draws the glyph.
    void update();
    // Collected: out of glyph_list.
    void destroy();
};

extern object_list<glyph> glyph_list;
