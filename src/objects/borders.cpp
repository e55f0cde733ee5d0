// The arena's walls and glyph pickup, run by every ship's update.
#include "common/geometry.h"
#include "objects/glyph.h"
#include "objects/player.h"
#include "world/state.h"

#include <vector>

namespace {
constexpr float arena = game::arena_size;
} // namespace

void player::snap_borders() {
    // Each wall on its own, so a ship crossing a corner takes both mirrors.
    if (x < 0) {
        x = 0;
        direction = 180 - direction;
        add_angle = 0;
    }
    if (y < 0) {
        y = 0;
        direction = 360 - direction;
        add_angle = 0;
    }
    if (x > arena) {
        x = arena;
        direction = 180 - direction;
        add_angle = 0;
    }
    if (y > arena) {
        y = arena;
        direction = 360 - direction;
        add_angle = 0;
    }
}

void player::glyph_collision() {
    // The glyphs in reach are picked out first and then collected one by one:
    // collecting only takes glyphs out of the list, and what each adds does
    // not depend on the order.
    static std::vector<glyph*> found;
    glyph::near(x, y, 24, found);
    for (glyph* g : found) {
        if (point_distance(x, y, g->x, g->y) < 24) {
            g->destroy();
            if (controllable == 1) game::points += 15;
            score += 15;
            my_glyphs += 1;
        }
    }
}
