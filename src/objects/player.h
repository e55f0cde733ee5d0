#pragma once
// A ship: the player's own (controllable = 1) and every enemy share this record
// and the one update that runs for both, branching on `controllable`.
#include "world/object_list.h"

#include <cstdint>
#include <memory>

struct glyph;

struct player : std::enable_shared_from_this<player> {
    float x = 0;
    float y = 0;
    float direction = 0;
    std::int32_t HP = 0;
    std::int32_t controllable = 0;
    float speed = 5.0f;
    std::int32_t score = 0;
    float hue = 0;
    std::int32_t invincable = 100;
    std::int32_t missle_count = 0;
    std::int32_t my_glyphs = 0;
    std::shared_ptr<player> enemy;
    std::int32_t behavior_timer = 0;
    std::shared_ptr<glyph> glyph_target;
    float add_angle = 0;
    float change_timer = 0;
    std::int32_t behavior = 0;
    std::int32_t shoot_timer = 100;

    // Makes a ship and appends it to player_list.
    static void create(float x, float y, float direction, std::int32_t HP,
                       std::int32_t controllable);

    // One frame of the ship: draws it where it stands, collects glyphs, lets its
    // pilot act, fires, bounces off the walls and leaves an exhaust trace.
    void update();
    // The player's arrow keys: turn, throttle, one step along the heading.
    void player_input();
    // The hull, in the colour the caller has set.
    void draw_body();
    // Puts a ship that crossed a wall back on it, heading mirrored.
    void snap_borders();
    // Collects every glyph within reach.
    void glyph_collision();
    // Enemy pilot: turn 3 degrees towards the point and step.
    void chase(float tx, float ty);
    // Enemy pilot: step straight ahead.
    void roam();
    // Enemy pilot: the nearest other ship more than 120 pixels away.
    void select_target();
    // Enemy pilot: the nearest glyph.
    void select_glyph();
    // A new wave: 19 enemy ships and 19 glyphs anywhere in the arena.
    static void make_level();
    // Shot down: scatters the glyphs carried and a burst of debris, then leaves
    // the arena (the player's own ship ends the game instead).
    void destroy();

    // A ship out of player_list is never updated again, so where its pilot was
    // heading can no longer matter; letting go here keeps two ships that chase
    // each other from keeping each other alive once both are gone.
    void left_list() {
        enemy.reset();
        glyph_target.reset();
    }
};

extern object_list<player> player_list;
