/*
 * Draws a trail segment that stays where it was made and fades as its life runs out.
 */
#include "objects/particle.h"

#include "draw/draw.h"
#include "draw/hsv.h"

void particle::create(float x, float y, float x2, float y2, float hue) {
    auto p = objects::make<particle>();
    p->x = x;
    p->y = y;
    p->x2 = x2;
    p->y2 = y2;
    p->hue = static_cast<std::int32_t>(hue);
    particle_list.append(std::move(p));
}

void particle::update() {
    if (life > 0) {
        setHSV(static_cast<float>(hue), 0.8f, 250);
        // Runs from 60/60 down to 1/60; the 61st update only removes.
        draw::set_alpha(static_cast<float>(life) / 60);
        draw::line(x, y, x2, y2);
        life -= 1;
    } else {
        particle_list.remove(this);
    }
}
