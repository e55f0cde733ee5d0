#pragma once
// A piece of debris: a translucent square that flies straight for a while.
#include "world/object_list.h"

struct chunk {
    float x = 0;
    float y = 0;
    float direction = 0;
    float speed = 0;
    float hue = 0;
    float radius = 0;
    float life = 0;

    // Makes a piece of debris and appends it to chunk_list.
    static void create(float x, float y, float direction, float speed, float hue, float radius,
                       float life);
    // Moves, draws and ages the piece, or takes it away once its life is out.
    void update();
    void destroy();
};

extern object_list<chunk> chunk_list;
