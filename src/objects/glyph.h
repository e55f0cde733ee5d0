#pragma once
// A collectible glyph: a small green pentagon spinning on the spot.
#include "objects/object_list.h"

struct glyph {
    float x = 0;
    float y = 0;
    float rotation = 0;
    int rotation_timer = 0;
    int add_angle = 1;

    // Makes a glyph at the position, kept inside the arena, and appends it to glyph_list.
    static void create(int x, int y);
};

extern object_list<glyph> glyph_list;
