#include "objects/player.h"

#include "common/geometry.h"
#include "common/random.h"
#include "draw/draw.h"
#include "draw/hsv.h"
#include "objects/bullet.h"
#include "objects/glyph.h"
#include "objects/particle.h"
#include "platform/keys.h"
#include "world/state.h"

void player::create(float x, float y, float direction, std::int32_t HP, std::int32_t controllable) {
    auto p = objects::make<player>();
    // Enemies keep this hue for life; the player's ship takes its own colour
    // in every update.
    p->hue = 180.0f + static_cast<float>(rng::range(1, 60));
    p->x = x;
    p->y = y;
    p->direction = direction;
    p->HP = HP;
    p->controllable = controllable;
    p->speed = 5.0f;
    player_list.append(std::move(p));
}

void player::update() {
    if (invincable > 0)
        invincable -= 1;
    else
        invincable = 0;
    setHSV(hue, 0.8f, 250);
    // Everything this update draws, and the glyphs it collects, belong to where
    // the ship stood before it moves; the bullets test the new position.
    const float oldx = x;
    const float oldy = y;
    draw_body();
    if (my_glyphs > 0) {
        setHSV(green_hue, 0.8f, 250);
        draw::ellipse(x - 2, y - 2, 4, 4);
    }
    setHSV(hue, 0.8f, 250);
    const float w = static_cast<float>(HP) / 6 * 32;
    draw::rect(x - w / 2, y - 16, w, 3);
    glyph_collision();

    if (controllable == 1) {
        hue = 340;
        game::viewx = x - 400;
        game::viewy = y - 300;
        // Alone in the arena: the next wave is appended behind this ship, so it
        // first moves in the next frame.
        if (player_list.size() < 2) make_level();
        player_input();
        if ((keys::down(key::z) || keys::down(key::space)) && shoot_timer == 0) {
            bullet::create(x, y, direction, 10.0f, shared_from_this());
            shoot_timer = 10;
        }
        shoot_timer -= 1;
        if (shoot_timer < 0) shoot_timer = 0;
    } else {
        // The enemy's gun fires straight ahead whatever its pilot does.
        if (shoot_timer == 0) {
            bullet::create(x, y, direction, 7.0f, shared_from_this());
            shoot_timer = 30;
        }
        shoot_timer -= 1;
        if (change_timer > 0) {
            if (behavior == 0 && enemy) chase(enemy->x, enemy->y);
            if (behavior == 1) roam();
            if (behavior == 2 && glyph_target) chase(glyph_target->x, glyph_target->y);
            change_timer -= 1;
        } else {
            // Choosing takes the whole update: the ship stands still meanwhile.
            select_glyph();
            select_target();
            change_timer = static_cast<float>(rng::range(30, 120));
            behavior = rng::range(0, 2);
        }
    }

    while (direction < 0)
        direction += 360;
    while (direction > 360)
        direction -= 360;
    draw::set_alpha(1.0f);
    // After the wrap, so a bounce may leave the heading outside 0..360 until
    // the next update brings it back.
    snap_borders();
    particle::create(oldx, oldy, x, y, hue);
}

void player::player_input() {
    if (keys::down(key::left)) direction -= 3;
    if (keys::down(key::right)) direction += 3;
    if (keys::down(key::up)) speed += 0.1f;
    if (keys::down(key::down)) speed -= 0.1f;
    if (speed > 6) speed = 6;
    if (speed < 0) speed = 0;
    const cos_sin ahead = dcos_sin(direction);
    x = static_cast<float>(x + ahead.c * speed);
    y = static_cast<float>(y + ahead.s * speed);
}

void player::draw_body() {
    draw::set_alpha(0.9f);
    draw::set_rotation(direction);
    draw::image(game::ship_image, x, y);
    draw::set_rotation(0);
}
