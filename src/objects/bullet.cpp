/*
 * Flies a bullet and settles what it hits. create() puts it in bullet_list; update() then steps it
 * along its heading, draws it, tests the ships in player_list against the new position and ages
 * it. A kill is credited to the parent.
 */
#include "objects/bullet.h"

#include "common/geometry.h"
#include "common/random.h"
#include "draw/draw.h"
#include "objects/chunk.h"
#include "objects/player.h"
#include "world/state.h"

void bullet::create(float x, float y, float direction, float speed,
                    std::shared_ptr<player> parent) {
    auto b = objects::make<bullet>();
    b->x = x;
    b->y = y;
    b->direction = direction;
    b->speed = speed;
    b->parent = std::move(parent);
    bullet_list.append(std::move(b));
}

void bullet::update() {
    const cos_sin ahead = dcos_sin(direction);
    const double dx = ahead.c * speed;
    const double dy = ahead.s * speed;
    x = static_cast<float>(x + dx);
    y = static_cast<float>(y + dy);
    draw::set_color(255, 255, 255);
    // The streak reaches ahead to where the next update will put the bullet, so successive streaks
    // join end to end.
    draw::line(x, y, static_cast<float>(x + dx), static_cast<float>(y + dy));

    // Every ship in reach is hit, not only the first: the pass goes on.
    player_list.pass([this](const std::shared_ptr<player>& I) {
        if (point_distance(x, y, I->x, I->y) < 16 && I != parent) {
            for (float radius : {6.0f, 7.0f, 8.0f})
                chunk::create(x, y, static_cast<float>(rng::range(1, 360)), 1, I->hue, radius, 60);
            I->HP -= 1;
            if (I->HP < 1) {
                if (parent->controllable == 1) {
                    game::points += 100;
                    game::kills += 1;
                }
                parent->score += 100;
                I->destroy();
            }
            destroy();
        }
    });
    // Tested before the decrement: life 60 is down to 0 after 60 updates, and the 61st still
    // moves, draws and hits.
    if (life < 1) destroy();
    life -= 1;
}

void bullet::destroy() {
    bullet_list.remove(this);
}
