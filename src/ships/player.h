#pragma once
// A ship: the player's own (controllable = 1) and every enemy share this record.
#include "objects/object_list.h"

#include <memory>

struct glyph;

struct player {
    float x = 0;
    float y = 0;
    float direction = 0;
    int HP = 0;
    int controllable = 0;
    float speed = 5.0f;
    int score = 0;
    float hue = 0;
    int invincable = 100;
    int missle_count = 0;
    int my_glyphs = 0;
    std::shared_ptr<player> enemy;
    int behavior_timer = 0;
    std::shared_ptr<glyph> glyph_target;
    float add_angle = 0;
    float change_timer = 0;
    int behavior = 0;
    int shoot_timer = 100;

    // Makes a ship and appends it to player_list.
    static void create(float x, float y, float direction, int HP, int controllable);

    // A ship out of player_list is never updated again, so where its pilot was
    // heading can no longer matter; letting go here keeps two ships that chase
    // each other from keeping each other alive once both are gone.
    void left_list() {
        enemy.reset();
        glyph_target.reset();
    }
};

extern object_list<player> player_list;
