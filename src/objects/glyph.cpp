#include "objects/glyph.h"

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
