#pragma once
// One segment of a ship's exhaust trail, fading out over 60 frames.
#include "world/object_list.h"

#include <cstdint>

struct particle {
    float x = 0;
    float y = 0;
    float x2 = 0;
    float y2 = 0;
    std::int32_t hue = 0;
    std::int32_t life = 60;

    // Makes a trail segment from (x, y) to (x2, y2) and appends it to particle_list.
    static void create(float x, float y, float x2, float y2, float hue);
    // Draws the segment, fainter each frame, and leaves once it has faded.
    void update();
};

extern object_list<particle> particle_list;
