/*
 * Flies and draws one square of debris. create() sets its course, look and life once and puts it
 * in chunk_list; update() then counts the life down and finally takes it out.
 */
#include "objects/chunk.h"

#include "common/geometry.h"
#include "draw/draw.h"
#include "draw/hsv.h"

void chunk::create(float x, float y, float direction, float speed, float hue, float radius,
                   float life) {
    auto c = objects::make<chunk>();
    c->x = x;
    c->y = y;
    c->direction = direction;
    c->speed = speed;
    c->hue = hue;
    c->radius = radius;
    c->life = life;
    chunk_list.append(std::move(c));
}

void chunk::update() {
    // A life of 60 gives 60 drawn updates; the 61st only removes the piece.
    if (life > 0) {
        // It moves before it is drawn: the first square is already one step out.
        const cos_sin ahead = dcos_sin(direction);
        x = static_cast<float>(x + ahead.c * speed);
        y = static_cast<float>(y + ahead.s * speed);
        setHSV(hue, 0.8f, 250);
        draw::set_alpha(0.5f);
        // The radius is half a side: 8 gives a 16 by 16 square centred on (x, y).
        draw::rect(x - radius, y - radius, 2 * radius, 2 * radius);
        life -= 1;
    } else {
        destroy();
    }
}

void chunk::destroy() {
    chunk_list.remove(this);
}
