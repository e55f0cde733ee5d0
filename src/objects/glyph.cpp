#include "objects/glyph.h"

#include "common/shapes.h"
#include "platform/draw.h"
#include "platform/system.h"

object_list<glyph> glyph_list;

void glyph::create(int x, int y) {
    auto g = objects::make<glyph>();
    // Only glyphs dropped by a ship wrecked near a wall ever need this.
    if (x < 0) x = 0;
    if (y < 0) y = 0;
    if (x > 2400) x = 2400;
    if (y > 2400) y = 2400;
    g->x = static_cast<float>(x);
    g->y = static_cast<float>(y);
    g->rotation = 10;
    g->rotation_timer = 0;
    glyph_list.append(std::move(g));
}

void glyph::update() {
    // Spells of 120 frames of extra spin, each at its own random speed, with one
    // frame of the base spin alone between them.
    if (rotation_timer > 0) {
        rotation += static_cast<float>(add_angle);
        rotation_timer -= 1;
    } else {
        add_angle = rng::range(1, 5);
        rotation_timer = 120;
    }
    rotation += 2;
    // Polygons turn about the coordinate origin, not their own centre.
    draw::set_rotation(0);
    // Lit from the top of the screen: green facing up, black facing down.
    drawngon(x, y, 5, 16, rotation, 0, 0, 0, 15, 183, 36, 90);
}

void glyph::destroy() {
    glyph_list.remove(this);
}
