#include "objects/glyph.h"

#include "common/random.h"
#include "draw/draw.h"
#include "draw/shapes.h"
#include "world/state.h"

#include <algorithm>
#include <cmath>

namespace {
// Glyphs never move, so they are filed by position in a grid over the arena:
// a ship looking for glyphs within its reach looks in a few cells only.
constexpr float cell_size = 32;
constexpr int cells_across = game::arena_size / 32 + 1; // the arena's far edge included

int cell_index(float v) {
    // Outside the arena (a glyph moved by hand) goes to the edge cell.
    const float c = std::floor(v / cell_size);
    if (!(c > 0)) return 0;
    return c < cells_across - 1 ? static_cast<int>(c) : cells_across - 1;
}

// Never destroyed: glyph_list lives in another file, and its last glyphs take
// themselves out of their cells as it empties at exit, whichever of the two
// would otherwise go first.
std::vector<std::vector<glyph*>>& cells() {
    static auto& grid = *new std::vector<std::vector<glyph*>>(cells_across * cells_across);
    return grid;
}
} // namespace

void glyph::file() {
    filed_.cell = cell_index(y) * cells_across + cell_index(x);
    filed_.x = x;
    filed_.y = y;
    cells()[static_cast<std::size_t>(filed_.cell)].push_back(this);
}

void glyph::unfile() {
    if (filed_.cell < 0) return;
    auto& c = cells()[static_cast<std::size_t>(filed_.cell)];
    c.erase(std::find(c.begin(), c.end(), this));
    filed_.cell = -1;
}

void glyph::left_list() {
    unfile();
}

void glyph::near(float x, float y, float reach, std::vector<glyph*>& out) {
    out.clear();
    const int left = cell_index(x - reach), right = cell_index(x + reach);
    const int top = cell_index(y - reach), bottom = cell_index(y + reach);
    for (int row = top; row <= bottom; ++row)
        for (int col = left; col <= right; ++col) {
            const auto& c = cells()[static_cast<std::size_t>(row * cells_across + col)];
            out.insert(out.end(), c.begin(), c.end());
        }
}

void glyph::create(int x, int y) {
    auto g = objects::make<glyph>();
    // Only glyphs dropped by a ship wrecked near a wall ever need this.
    if (x < 0) x = 0;
    if (y < 0) y = 0;
    if (x > game::arena_size) x = game::arena_size;
    if (y > game::arena_size) y = game::arena_size;
    g->x = static_cast<float>(x);
    g->y = static_cast<float>(y);
    g->rotation = 10;
    g->rotation_timer = 0;
    g->file();
    glyph_list.append(std::move(g));
}

void glyph::put_back(std::shared_ptr<glyph> g) {
    g->file();
    glyph_list.append(std::move(g));
}

void glyph::update() {
    if ((x != filed_.x || y != filed_.y) && filed_.cell >= 0) {
        unfile();
        file();
    }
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
    // A pentagon lit from the top of the screen (the light travels straight
    // down): green on the sides facing up, black on those facing down.
    constexpr float sides = 5, radius = 16;
    constexpr float dark_r = 0, dark_g = 0, dark_b = 0;
    constexpr float lit_r = 15, lit_g = 183, lit_b = 36;
    constexpr int light_travels_down = 90;
    drawngon(x, y, sides, radius, rotation, dark_r, dark_g, dark_b, lit_r, lit_g, lit_b,
             light_travels_down);
}

void glyph::destroy() {
    glyph_list.remove(this);
}
