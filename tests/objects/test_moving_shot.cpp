// The player's gun fires after the ship's move: a shot leaves from where the
// ship now stands, along the heading it now has, not from where the update
// found it.
#include "objects/bullet.h"
#include "support/arena.h"

#include <gtest/gtest.h>

namespace {

class MovingShot : public arena::arena_test {};

TEST_F(MovingShot, TheBulletLeavesFromWhereTheShipStandsAfterItsMove) {
    // At speed 5 along +x, turning right by 3 degrees in this very update:
    // both the new place and the new heading must carry into the shot.
    const auto s = arena::place_human(1000, 1000, 0, 5);
    arena::parked(arena::far_corner, arena::far_corner);
    s->shoot_timer = 0; // the gun is ready
    inject::press(key::space);
    inject::press(key::right);
    frame();
    inject::release(key::right);
    inject::release(key::space);

    ASSERT_EQ(s->direction, 3.0f);
    ASSERT_GT(s->x, 1004.9f); // it moved
    ASSERT_GT(s->y, 1000.2f);
    std::shared_ptr<bullet> shot;
    bullet_list.for_each([&](const std::shared_ptr<bullet>& b) {
        if (b->parent == s) shot = b;
    });
    ASSERT_TRUE(shot);
    EXPECT_EQ(shot->direction, 3.0f);
    EXPECT_EQ(shot->speed, 10.0f);
    // Made at the ship's new place, then one step of 10 in the bullets' pass of
    // the same frame: the ship's step of 5 and the bullet's step of 10, taken
    // along the same heading from (1000, 1000), put the bullet at three times
    // the ship's offset.
    EXPECT_NEAR(shot->x - 1000, 3 * (s->x - 1000), 1e-3);
    EXPECT_NEAR(shot->y - 1000, 3 * (s->y - 1000), 1e-3);
}

} // namespace
