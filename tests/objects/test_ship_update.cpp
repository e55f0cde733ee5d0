// Ships: creation, the order of the steps of an update and what it draws, the
// heading's wrap and the player's keys, checked on real headless frames.
#include "support/arena.h"
#include "support/known_colours.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <initializer_list>
#include <set>
#include <vector>

namespace {

using arena::black;
using arena::near;
using arena::over_black;
using harness::pixel;
using harness::rgb;

// The colour of a ship's hull outline and bar, at the hull's alpha 0.9, for
// its setHSV(hue, 0.8, 250).
rgb ship_colour(rgb hue_colour) {
    return over_black(hue_colour, 0.9f);
}

class ShipCreation : public harness::game_test {};

TEST_F(ShipCreation, StartUpMakesThePlayerFirstThenNineteenEnemies) {
    ASSERT_EQ(player_list.size(), 20u);
    const auto human = player_list.front();
    EXPECT_EQ(human->controllable, 1);
    EXPECT_EQ(human->x, 640.0f);
    EXPECT_EQ(human->y, 640.0f);
    EXPECT_EQ(human->direction, 90.0f);
    EXPECT_EQ(human->HP, 6);
    for (std::size_t i = 1; i < player_list.size(); ++i) {
        const auto e = player_list.at(i);
        SCOPED_TRACE(i);
        EXPECT_EQ(e->controllable, 0);
        EXPECT_EQ(e->direction, 0.0f);
        EXPECT_EQ(e->HP, 6);
        EXPECT_EQ(e->x, std::trunc(e->x));
        EXPECT_EQ(e->y, std::trunc(e->y));
        EXPECT_GE(std::min(e->x, e->y), 1.0f);
        EXPECT_LE(std::max(e->x, e->y), 2400.0f);
    }
}

TEST_F(ShipCreation, ArgumentsAreTakenAsGivenAndEverythingElseStartsTheSame) {
    struct args {
        float x, y, direction;
        int HP, controllable;
    };
    player_list.clear();
    const std::vector<args> cases{
        {640, 640, 90, 6, 1}, {0, 0, 0, 6, 0}, {-5.5f, 3000, 725, 0, 7}, {2400, 1, -90, 1, 1}};
    for (const args& a : cases)
        player::create(a.x, a.y, a.direction, a.HP, a.controllable);
    ASSERT_EQ(player_list.size(), cases.size());
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const args& a = cases[i];
        const auto s = player_list.at(i); // appended in creation order
        SCOPED_TRACE(i);
        EXPECT_EQ(s->x, a.x);
        EXPECT_EQ(s->y, a.y);
        EXPECT_EQ(s->direction, a.direction); // not wrapped until its first update
        EXPECT_EQ(s->HP, a.HP);
        EXPECT_EQ(s->controllable, a.controllable);
        EXPECT_EQ(s->speed, 5.0f);
        EXPECT_EQ(s->score, 0);
        EXPECT_EQ(s->invincable, 100);
        EXPECT_EQ(s->missle_count, 0);
        EXPECT_EQ(s->my_glyphs, 0);
        EXPECT_EQ(s->enemy, nullptr);
        EXPECT_EQ(s->behavior_timer, 0);
        EXPECT_EQ(s->glyph_target, nullptr);
        EXPECT_EQ(s->add_angle, 0.0f);
        EXPECT_EQ(s->change_timer, 0.0f);
        EXPECT_EQ(s->behavior, 0);
        EXPECT_EQ(s->shoot_timer, 100);
    }
}

TEST_F(ShipCreation, HuesAreEveryWholeNumberFrom181To240AndNothingElse) {
    std::set<float> seen;
    for (int i = 0; i < 3000; ++i) {
        player::create(100, 100, 0, 6, i % 2);
        seen.insert(arena::last_of(player_list)->hue);
        player_list.clear();
    }
    std::set<float> all;
    for (int h = 181; h <= 240; ++h)
        all.insert(static_cast<float>(h));
    EXPECT_EQ(seen, all);
}

class ShipUpdate : public arena::arena_test {};

// Everything a ship draws belongs to where it stood when its update began; the
// move comes later in the update, and the trail segment spans it.
TEST_F(ShipUpdate, HullAndBarStayAtTheOldPositionAndTheTrailSpansTheMove) {
    const auto s = arena::place_human(1000, 1000, 0, 5); // screen (400, 300)
    s->hue = 181;                                        // a creation hue whose colour is known
    arena::parked(arena::far_corner, arena::far_corner);
    frame();
    EXPECT_EQ(s->x, 1005.0f);
    EXPECT_EQ(s->y, 1000.0f);
    // The bar, 32 x 3 with its top 16 above the centre, as the ship stood.
    for (int x : {384, 400, 415})
        EXPECT_TRUE(near(pixel(x, 285), ship_colour(known::hsv_181_250))) << x;
    for (int y : {284, 286})
        EXPECT_TRUE(near(pixel(400, y), ship_colour(known::hsv_181_250))) << y;
    EXPECT_EQ(pixel(383, 285), black);
    EXPECT_EQ(pixel(417, 285), black);
    EXPECT_EQ(pixel(400, 283), black);
    EXPECT_EQ(pixel(400, 287), black);
    // The hull's outline at the very tail of the picture (its leftmost
    // pixels, 14.5 behind the centre) is there; after the move it would be
    // 5 pixels further right.
    EXPECT_NE(pixel(386, 291), black);
    EXPECT_EQ(pixel(384, 291), black);

    // The trail segment: from where the update began to where it ended.
    ASSERT_EQ(particle_list.size(), 2u);
    const auto seg = particle_list.front(); // the player's ship went first
    EXPECT_EQ(seg->x, 1000.0f);
    EXPECT_EQ(seg->y, 1000.0f);
    EXPECT_EQ(seg->x2, 1005.0f);
    EXPECT_EQ(seg->y2, 1000.0f);
    EXPECT_EQ(seg->hue, 340); // the player's colour is set before the trail is left

    // Drawn in the next frame, under where the ship is now; with the ships
    // gone it shows alone: (400, 300) to (405, 300) on the screen, end pixel
    // included, in the player's colour at full alpha.
    player_list.clear();
    frame();
    for (int x = 400; x <= 405; ++x)
        EXPECT_TRUE(near(pixel(x, 300), rgb{250, 49, 116}, 1)) << x;
    EXPECT_EQ(pixel(399, 300), black);
    EXPECT_EQ(pixel(406, 300), black);
}

TEST_F(ShipUpdate, ThePlayerIsDrawnInItsCreationHueOnlyInItsFirstUpdate) {
    const auto s = arena::place_human(1000, 1000, 90, 0);
    const float first_hue = s->hue;
    ASSERT_GE(first_hue, 181.0f);
    ASSERT_LE(first_hue, 240.0f);
    // One of those creation hues, whose colour is known.
    s->hue = 181;
    arena::parked(arena::far_corner, arena::far_corner);
    const rgb first = ship_colour(known::hsv_181_250);
    const rgb later = ship_colour(known::hsv_340_250);
    for (int f = 1; f <= 3; ++f) {
        frame();
        SCOPED_TRACE(f);
        EXPECT_EQ(s->hue, 340.0f);
        EXPECT_TRUE(near(pixel(400, 285), f == 1 ? first : later));
    }
}

TEST_F(ShipUpdate, ShipsAreUpdatedAndDrawnInListOrderTheLaterOnTop) {
    const auto human = arena::place_human(1000, 1000, 0, 0);
    human->hue = 340;
    const auto enemy = arena::ship(1000, 1000, 0, 0);
    enemy->hue = 200;
    frame();
    // The enemy's bar at alpha 0.9 over the player's.
    const rgb under = ship_colour(known::hsv_340_250), top = known::hsv_200_250;
    const int a = static_cast<int>(std::floor(0.9f * 255.0f));
    const rgb both{(top.r * a + under.r * (255 - a)) / 255, (top.g * a + under.g * (255 - a)) / 255,
                   (top.b * a + under.b * (255 - a)) / 255};
    EXPECT_TRUE(near(pixel(400, 285), both, 3));
}

// The heading is brought back into 0..360 once per update, after the pilot
// has turned, and before the walls, whose mirror may leave it outside again
// until the next update.
TEST_F(ShipUpdate, TheHeadingWrapsIntoZeroTo360) {
    const struct {
        float before, after;
    } cases[] = {{-3, 357}, {363, 3}, {360, 360}, {0, 0}, {720.5f, 0.5f}, {-723, 357}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.before);
        arena::empty_arena();
        const auto s = arena::place_human(1200, 1200, c.before, 0);
        arena::parked(arena::far_corner, arena::far_corner);
        frame();
        EXPECT_EQ(s->direction, c.after);
        EXPECT_EQ(s->x, 1200.0f);
        EXPECT_EQ(s->y, 1200.0f);
    }
}

TEST_F(ShipUpdate, TheHeadingWrapsBeforeTheWalls) {
    const auto s = arena::place_human(2, 1000, 200, 5); // 4.7 to the left: into the wall
    arena::parked(arena::far_corner, arena::far_corner);
    frame();
    EXPECT_EQ(s->x, 0.0f);
    EXPECT_EQ(s->direction, -20.0f); // 180 - 200, left for the next update
    const auto seg = particle_list.front();
    EXPECT_EQ(seg->x, 2.0f); // the trail ends on the wall, where the ship was put
    EXPECT_EQ(seg->x2, 0.0f);
    EXPECT_EQ(seg->y2, s->y);
    frame(); // moves along -20, away from the wall, then wraps
    EXPECT_EQ(s->direction, 340.0f);
    EXPECT_GT(s->x, 4.0f);
}

// A heading of 0 points the nose right, 90 down the screen: across the hull,
// 10 pixels ahead of its centre it is narrow (the nose), 10 behind it is wide
// (the tail's two prongs).
TEST_F(ShipUpdate, TheNosePointsAlongTheHeading) {
    const struct {
        float direction;
        int dx, dy;
    } cases[] = {{0, 1, 0}, {90, 0, 1}, {180, -1, 0}, {270, 0, -1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.direction);
        arena::empty_arena();
        arena::place_human(1000, 1000, c.direction, 0); // screen (400, 300)
        arena::parked(arena::far_corner, arena::far_corner);
        frame();
        // Lit pixels on the line across the heading, `along` pixels ahead.
        auto width = [&c](int along) {
            int n = 0;
            for (int across = -12; across <= 12; ++across) {
                const int x = 400 + along * c.dx - across * c.dy;
                const int y = 300 + along * c.dy + across * c.dx;
                if (y > 287 && pixel(x, y) != black) ++n; // the bar ends on row 286
            }
            return n;
        };
        EXPECT_LE(width(10), 6);
        EXPECT_GE(width(-10), 12);
    }
}

// The player's keys, pressed as real key events and held over whole frames.
TEST_F(ShipUpdate, ArrowKeysTurnAndThrottleWithin0To6) {
    // Speed is a 32-bit float and 0.1 is not exact in it: the sums the ship
    // must reach, step by step.
    auto sum = [](float from, float step, int n) {
        for (int i = 0; i < n; ++i)
            from += step;
        return from;
    };
    const float ten_up = sum(5, 0.1f, 10), fifty_down = sum(5, -0.1f, 50);
    ASSERT_LT(ten_up, 6.0f);     // just under the top
    ASSERT_GT(fifty_down, 0.0f); // a hair above standing still
    const struct {
        std::vector<key> held;
        int updates;
        float speed_before;
        float speed, direction;
    } cases[] = {
        {{key::up}, 10, 5, ten_up, 90},
        {{key::up}, 11, 5, 6, 90},
        {{key::up}, 40, 5, 6, 90},
        {{key::down}, 50, 5, fifty_down, 90},
        {{key::down}, 51, 5, 0, 90},
        {{key::down}, 80, 5, 0, 90},
        {{key::left, key::right}, 20, 5, 5, 90},
        {{key::right}, 10, 5, 5, 120},
        {{key::left}, 31, 5, 5, 357},
        {{key::left}, 120, 5, 5, 90}, // a full turn
        {{key::right}, 30, 0, 0, 180},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.updates << " updates of " << c.held.size()
                                          << " keys, first " << static_cast<int>(c.held[0]));
        arena::empty_arena();
        const auto s = arena::place_human(1200, 1200, 90, c.speed_before);
        arena::parked(arena::far_corner, arena::far_corner);
        for (key k : c.held)
            inject::press(k);
        frames(c.updates);
        for (key k : c.held)
            inject::release(k);
        EXPECT_EQ(s->speed, c.speed);
        EXPECT_EQ(s->direction, c.direction);
        if (c.speed_before == 0) { // turning on the spot
            EXPECT_EQ(s->x, 1200.0f);
            EXPECT_EQ(s->y, 1200.0f);
        }
    }
}

TEST_F(ShipUpdate, UpAndDownTogetherLeaveTheSpeedWhereItWas) {
    const auto s = arena::place_human(1200, 1200, 90, 3);
    arena::parked(arena::far_corner, arena::far_corner);
    inject::press(key::up);
    inject::press(key::down);
    frames(30);
    EXPECT_NEAR(s->speed, 3.0f, 1e-5);
    EXPECT_EQ(s->direction, 90.0f);
}

TEST_F(ShipUpdate, TheShipMovesAlongItsNoseAtItsSpeed) {
    const auto s = arena::place_human(1200, 1200, 90, 5);
    arena::parked(arena::far_corner, arena::far_corner);
    frames(4);
    EXPECT_EQ(s->x, 1200.0f); // straight down, no drift
    EXPECT_EQ(s->y, 1220.0f);
    s->direction = 180;
    s->speed = 2.5f;
    frame();
    EXPECT_EQ(s->x, 1197.5f);
    EXPECT_EQ(s->y, 1220.0f);
}

} // namespace
