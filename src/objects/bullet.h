#pragma once
// A bullet: a short white streak that flies straight for 60 updates.
#include "objects/object_list.h"

#include <memory>

struct player;

struct bullet {
    float x = 0;
    float y = 0;
    float speed = 0;
    float direction = 0;
    int life = 60;
    std::shared_ptr<player> parent;

    // Makes a bullet fired by `parent` and appends it to bullet_list.
    static void create(float x, float y, float direction, float speed,
                       std::shared_ptr<player> parent);
};

extern object_list<bullet> bullet_list;
