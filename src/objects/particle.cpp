#include "objects/particle.h"

object_list<particle> particle_list;

void particle::create(float x, float y, float x2, float y2, float hue) {
    auto p = objects::make<particle>();
    p->x = x;
    p->y = y;
    p->x2 = x2;
    p->y2 = y2;
    p->hue = static_cast<int>(hue);
    particle_list.append(std::move(p));
}
