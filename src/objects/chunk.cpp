#include "objects/chunk.h"

object_list<chunk> chunk_list;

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
