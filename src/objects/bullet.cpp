#include "objects/bullet.h"

#include "ships/player.h"

object_list<bullet> bullet_list;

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
