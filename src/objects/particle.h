#pragma once
// One segment of a ship's exhaust trail, fading out over 60 frames.
#include "objects/object_list.h"

struct particle {
    float x = 0;
    float y = 0;
    float x2 = 0;
    float y2 = 0;
    int hue = 0;
    int life = 60;

    // Makes a trail segment from (x, y) to (x2, y2) and appends it to particle_list.
    static void create(float x, float y, float x2, float y2, float hue);
};

extern object_list<particle> particle_list;
