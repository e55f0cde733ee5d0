// The computer's pilots, and the waves of ships they fly.
#include "common/geometry.h"
#include "common/random.h"
#include "objects/glyph.h"
#include "objects/player.h"
#include "world/state.h"

void player::chase(float tx, float ty) {
    // Probe a step to either side and turn towards the nearer probe. Whole-pixel
    // distances tie for a target dead ahead or behind: the tie turns clockwise.
    const cos_sin right = dcos_sin(direction - 90), left = dcos_sin(direction + 90);
    const float Rx = static_cast<float>(x + right.c * speed);
    const float Ry = static_cast<float>(y + right.s * speed);
    const float Lx = static_cast<float>(x + left.c * speed);
    const float Ly = static_cast<float>(y + left.s * speed);
    if (point_distance(Rx, Ry, tx, ty) < point_distance(Lx, Ly, tx, ty))
        direction -= 3;
    else
        direction += 3;
    const cos_sin ahead = dcos_sin(direction);
    x = static_cast<float>(x + ahead.c * speed);
    y = static_cast<float>(y + ahead.s * speed);
}

void player::roam() {
    direction += add_angle;
    const cos_sin ahead = dcos_sin(direction);
    x = static_cast<float>(x + ahead.c * speed);
    y = static_cast<float>(y + ahead.s * speed);
    // On top of the pilot step's own count: roaming lasts half as long.
    change_timer -= 1;
}

void player::select_target() {
    int nearest = 100000;
    player_list.for_each([&](const std::shared_ptr<player>& i) {
        const int distance = point_distance(x, y, i->x, i->y);
        if (distance < nearest && i.get() != this && distance > 120) {
            enemy = i;
            nearest = distance;
        }
    });
}

void player::select_glyph() {
    int nearest = 100000;
    glyph_list.for_each([&](const std::shared_ptr<glyph>& g) {
        const int distance = point_distance(x, y, g->x, g->y);
        if (distance < nearest) {
            glyph_target = g;
            nearest = distance;
        }
    });
}

void player::make_level() {
    for (int i = 0; i < 19; ++i) {
        const int x = rng::range(1, game::arena_size);
        const int y = rng::range(1, game::arena_size);
        create(static_cast<float>(x), static_cast<float>(y), 0, 6, 0);
        const int gx = rng::range(1, game::arena_size);
        const int gy = rng::range(1, game::arena_size);
        glyph::create(gx, gy);
    }
}
