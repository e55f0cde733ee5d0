#include "common/random.h"
#include "objects/bullet.h"
#include "objects/chunk.h"
#include "objects/glyph.h"
#include "objects/player.h"
#include "support/arena.h"
#include "world/state.h"

#include <cmath>
#include <gtest/gtest.h>
#include <vector>

namespace {

using namespace arena;
using harness::rgb;

class Bullets : public arena_test {};
class Glyphs : public arena_test {};

const rgb white{255, 255, 255};

TEST_F(Bullets, NeverHitTheirOwnShipThoughTheyStartOnIt) {
    // Two ships on one spot, both guns ready: each one's bullet starts on both
    // ships and is still within reach of both after its first step.
    auto human = still_human(1000, 1000, 0);
    auto enemy = parked(1000, 1000, 180);
    human->shoot_timer = 0;
    enemy->shoot_timer = 0;
    inject::press(key::space);
    frames(1);
    inject::release(key::space);

    EXPECT_EQ(human->HP, 5) << "hit by the enemy's bullet";
    EXPECT_EQ(enemy->HP, 5) << "hit by the player's bullet";
    EXPECT_TRUE(bullet_list.empty());
    EXPECT_EQ(chunk_list.size(), 6u);
}

struct reach_case {
    float dx, dy; // the target from where the bullet stands after its step
    bool hit;
};

TEST_F(Bullets, HitAShipLessThanSixteenWholePixelsAway) {
    const reach_case cases[] = {
        {15.9f, 0, true},        {16, 0, false},    {0, 15.9f, true},
        {0, -16, false},         {-15.9f, 0, true}, {11.3f, 11.3f, true}, // 15.98
        {11.32f, 11.32f, false},                                          // 16.009
        {-20, 0, false}, // 10 pixels from where the bullet started: it tests after moving
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.dx << ", " << c.dy);
        empty_arena();
        still_human(300, 300);
        auto gunner = parked(2000, 2000);
        auto target = parked(1000 + c.dx, 1000 + c.dy);
        bullet_to(1000, 1000, gunner);
        frames(1);
        EXPECT_EQ(target->HP, c.hit ? 5 : 6);
        EXPECT_EQ(bullet_list.size(), c.hit ? 0u : 1u);
        EXPECT_EQ(chunk_list.size(), c.hit ? 3u : 0u);
    }
}

TEST_F(Bullets, HitEveryShipInReachInOneUpdateEachThrowingItsOwnDebris) {
    still_human(300, 300);
    auto gunner = parked(2000, 2000);
    gunner->hue = 190;
    auto first = parked(1010, 1000);
    auto doomed = parked(1000, 1005, 0, 1);
    auto second = parked(1000, 1012);
    auto beyond = parked(1016, 1000);
    first->hue = 200;
    doomed->hue = 215;
    second->hue = 230;
    beyond->hue = 240;
    bullet_to(1000, 1000, gunner);
    frames(1);

    EXPECT_EQ(first->HP, 5);
    EXPECT_EQ(doomed->HP, 0);
    EXPECT_EQ(second->HP, 5) << "the pass goes on past a ship it destroys";
    EXPECT_EQ(beyond->HP, 6);
    EXPECT_FALSE(player_list.contains(doomed.get()));
    EXPECT_TRUE(bullet_list.empty());
    EXPECT_EQ(gunner->score, 100);

    // In list order: three for the first ship, three for the doomed one and its
    // eleven of destruction, three for the second; all already moved once.
    ASSERT_EQ(chunk_list.size(), 3u + 3u + 11u + 3u);
    struct expect {
        std::size_t at;
        float hue;
    };
    for (const expect e : {expect{0, 200}, expect{3, 215}, expect{17, 230}})
        for (int k = 0; k < 3; ++k) {
            SCOPED_TRACE(testing::Message() << "chunk " << e.at + k);
            const auto c = chunk_list.at(e.at + k);
            EXPECT_EQ(c->radius, 6.0f + static_cast<float>(k));
            EXPECT_EQ(c->hue, e.hue) << "the hit ship's colour, not the gunner's";
            EXPECT_EQ(c->speed, 1.0f);
            EXPECT_EQ(c->life, 59.0f);
            EXPECT_EQ(c->direction, std::floor(c->direction));
            EXPECT_GE(c->direction, 1.0f);
            EXPECT_LE(c->direction, 360.0f);
            EXPECT_NEAR(c->x, 1000 + std::cos(c->direction * 3.14159265358979 / 180), 1e-3);
            EXPECT_NEAR(c->y, 1000 + std::sin(c->direction * 3.14159265358979 / 180), 1e-3);
        }
}

TEST_F(Bullets, ABulletThatMissesIsDrawnInSixtyOneFramesThenGone) {
    still_human(1000, 1000); // the view's corner at (600, 700)
    auto gunner = parked(2200, 2200);
    auto target = parked(1000, 1250);
    frames(1); // the radar puts the view into the origin
    bullet::create(700, 1150, 0, 10, gunner);
    const auto miss = last_of(bullet_list);
    bullet::create(1000 - 7, 1250, 0, 7, gunner);
    const auto hit = last_of(bullet_list);

    // Each frame the streak runs from the new position ten pixels on: row 450
    // of the screen, from x = 100 + 10 k.
    int drawn = 0;
    for (int k = 1; k <= 62; ++k) {
        frames(1);
        if (harness::pixel(105 + 10 * k, 450) == white) ++drawn;
        if (k == 1) {
            EXPECT_EQ(target->HP, 5);
            EXPECT_FALSE(bullet_list.contains(hit.get())) << "a hit ends the bullet at once";
        }
        EXPECT_EQ(bullet_list.contains(miss.get()), k <= 60) << "frame " << k;
    }
    EXPECT_EQ(drawn, 61);
    EXPECT_EQ(miss->x, 700 + 61 * 10.0f) << "61 steps, 610 pixels";
}

struct place_case {
    int x, y, ex, ey;
};

TEST_F(Glyphs, AreKeptInsideTheArenaWhereTheyAreMade) {
    const place_case cases[] = {
        {-5, 2500, 0, 2400},      {2400, 0, 2400, 0}, {-1, -1, 0, 0},
        {2401, 1200, 2400, 1200}, {1, 2399, 1, 2399},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << ", " << c.y);
        const auto g = glyph_at(c.x, c.y);
        EXPECT_EQ(g->x, static_cast<float>(c.ex));
        EXPECT_EQ(g->y, static_cast<float>(c.ey));
        EXPECT_EQ(g->rotation, 10.0f);
        EXPECT_EQ(g->rotation_timer, 0);
    }
}

TEST_F(Glyphs, SpinInSpellsOfOneHundredAndTwentyOneFrames) {
    // Nothing else in the arena draws a random number, so the glyph's two
    // spells take the generator's next two numbers.
    rng::seed(77);
    const int k1 = rng::range(1, 5);
    const int k2 = rng::range(1, 5);
    rng::seed(77);
    const auto g = glyph_at(1500, 1500);

    frames(1);
    EXPECT_EQ(g->rotation, 12.0f);
    EXPECT_EQ(g->rotation_timer, 120);
    EXPECT_EQ(g->add_angle, k1);
    for (int n = 2; n <= 121; ++n) {
        frames(1);
        ASSERT_EQ(g->rotation, 12.0f + static_cast<float>((n - 1) * (2 + k1))) << "update " << n;
        ASSERT_EQ(g->rotation_timer, 121 - n) << "update " << n;
        ASSERT_EQ(g->add_angle, k1);
    }
    EXPECT_EQ(g->rotation, 12.0f + 120.0f * static_cast<float>(2 + k1));
    const float before = g->rotation;
    frames(1); // the 122nd: a new spell, and only the base spin
    EXPECT_EQ(g->rotation, before + 2);
    EXPECT_EQ(g->rotation_timer, 120);
    EXPECT_EQ(g->add_angle, k2);
    frames(1);
    EXPECT_EQ(g->rotation, before + 2 + static_cast<float>(2 + k2));
    EXPECT_EQ(g->x, 1500.0f);
    EXPECT_EQ(g->y, 1500.0f);
}

TEST_F(Glyphs, AreDrawnGreenOnTopAndDarkBelowWhereTheyLie) {
    still_human(1000, 1000); // the view's corner at (600, 700)
    parked(2200, 2200);
    frames(1);
    const auto g = glyph_at(1000, 900); // on screen at (400, 200)
    // One frame left of its spell at no extra spin: the update leaves the
    // pentagon at 18 degrees, its top side level.
    g->rotation = 16;
    g->rotation_timer = 1;
    g->add_angle = 0;
    frames(1);
    ASSERT_EQ(g->rotation, 18.0f);
    EXPECT_EQ(harness::pixel(400, 191), (rgb{15, 183, 36})) << "the side facing up";
    EXPECT_EQ(harness::pixel(405, 206), (rgb{2, 36, 7})) << "a side facing down";
    EXPECT_EQ(harness::pixel(394, 206), (rgb{2, 36, 7})) << "the other side facing down";
    EXPECT_EQ(harness::pixel(400, 180), (rgb{0, 0, 0})) << "above the top corner row";
}

struct pickup_case {
    const char* name;
    int controllable;
    int points;
};

TEST_F(Glyphs, EveryGlyphUnderTwentyFourWholePixelsIsCollectedInOneUpdate) {
    for (const pickup_case c : {pickup_case{"the player", 1, 30}, pickup_case{"an enemy", 0, 0}}) {
        SCOPED_TRACE(c.name);
        empty_arena();
        game::points = 0;
        // The player's ship or an enemy standing at (1023.9, 1000), the other
        // kind far off.
        auto collector = c.controllable == 1 ? still_human(1023.9f, 1000) : parked(1023.9f, 1000);
        if (c.controllable == 1)
            parked(2200, 2200);
        else
            still_human(200, 200);
        const auto a = glyph_at(1000, 1000);   // 23.9
        const auto b = glyph_at(1047, 1000);   // 23.1
        const auto far = glyph_at(1048, 1000); // 24.1
        const auto rim = glyph_at(1024, 1024); // 24.0002
        frames(1);
        EXPECT_FALSE(glyph_list.contains(a.get()));
        EXPECT_FALSE(glyph_list.contains(b.get()));
        EXPECT_TRUE(glyph_list.contains(far.get()));
        EXPECT_TRUE(glyph_list.contains(rim.get()));
        EXPECT_EQ(collector->my_glyphs, 2);
        EXPECT_EQ(collector->score, 30);
        EXPECT_EQ(game::points, c.points);
        frames(1);
        EXPECT_EQ(collector->my_glyphs, 2) << "each glyph counts once";
    }
}

} // namespace
