#pragma once
// A bullet: a short white streak that flies straight for 61 updates and hurts
// every ship but the one that fired it.
#include "world/object_list.h"

#include <cstdint>
#include <memory>

struct player;

struct bullet {
    float x = 0;
    float y = 0;
    float speed = 0;
    float direction = 0;
    std::int32_t life = 60;
    // Keeps the firing ship's record alive after it is shot down: its bullets
    // still fly, hit and credit their kills to it.
    std::shared_ptr<player> parent;

    // Makes a bullet fired by `parent` and appends it to bullet_list.
    static void create(float x, float y, float direction, float speed,
                       std::shared_ptr<player> parent);
    // Moves, draws and ages the bullet, and hits every ship within reach.
    void update();
    void destroy();
};

extern object_list<bullet> bullet_list;
