/*
 * Checks how enemy ships pick targets, steer and choose again, by stepping whole frames in a
 * hand-set arena. An update that finds change_timer at or below zero makes a choice (ship, glyph,
 * duration, behaviour) without moving; later updates act on it and count the timer down to the
 * next choice. Behaviour 0 chases enemy, 1 flies straight on and 2 seeks glyph_target. A test
 * either lets a fresh ship choose or sets these fields by hand first, so that its first frame
 * already acts. Ships update in creation order, so the order of the setup calls matters.
 */
#include "common/random.h"
#include "objects/glyph.h"
#include "objects/player.h"
#include "support/arena.h"

#include <cmath>
#include <gtest/gtest.h>
#include <set>
#include <vector>

namespace {

using namespace arena;

class Pilots : public arena_test {};

struct offset {
    float dx, dy;
};
struct target_case {
    const char* name;
    std::vector<offset> ships; // in creation order, from the chooser
    int chosen;                // index into ships, -1 for none
};

// Distances are compared as whole pixels: 200.7 and 200.2 both count as 200, so creation order
// decides between them, and 120.9 counts as 120, which is not beyond the limit.
TEST_F(Pilots, ChaseTheNearestShipBeyondOneHundredAndTwentyWholePixels) {
    const target_case cases[] = {
        {"the nearest", {{300, 0}, {0, 150}, {-500, 0}}, 1},
        {"120.9 is 120, too near; 121 is far enough", {{120.9f, 0}, {0, -121}}, 1},
        {"only ships too near", {{120.9f, 0}, {-60, 0}}, -1},
        {"a near one does not hide a farther one", {{50, 0}, {400, 0}}, 1},
        {"a tie goes to the earlier ship, though it is farther", {{200.7f, 0}, {0, 200.2f}}, 0},
        {"the same tie the other way round", {{0, 200.2f}, {200.7f, 0}}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        empty_arena();
        auto chooser = ship(1000, 1000, 0, 0); // a new enemy: its first update chooses
        std::vector<std::shared_ptr<player>> others;
        for (const offset o : c.ships)
            others.push_back(parked(1000 + o.dx, 1000 + o.dy));
        frames(1);
        // With -1 the enemy must still be the null pointer a new ship starts with.
        EXPECT_EQ(chooser->enemy, c.chosen < 0 ? nullptr : others[c.chosen]);
        // The shortest duration that can be drawn is 30, so this shows that a choice was made even
        // when no ship qualified.
        EXPECT_GE(chooser->change_timer, 30.0f);
    }
}

// The wreck is off the list but kept alive by its shared pointers. The only other ship is 100
// pixels away, within the 120 limit, so the choice finds nobody and must leave enemy alone rather
// than clear it.
TEST_F(Pilots, KeepTheirTargetWhenNoShipQualifies) {
    auto wreck = ship(2000, 2000, 0, 0);
    player_list.remove(wreck.get());
    auto chooser = ship(1000, 1000, 0, 0);
    chooser->enemy = wreck;
    parked(1100, 1000);
    frames(1);
    EXPECT_EQ(chooser->enemy, wreck);
}

struct glyph_case {
    const char* name;
    std::vector<std::pair<int, int>> glyphs; // from the chooser at (1000, 1000)
    int chosen;
};

TEST_F(Pilots, SeekTheNearestGlyphAtAnyDistance) {
    const glyph_case cases[] = {
        {"the nearest", {{300, 0}, {0, 50}, {40, 0}}, 2},
        {"however far", {{1399, 1399}}, 0},
        {"a tie goes to the earlier glyph", {{0, 100}, {100, 0}, {-100, 0}}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        empty_arena();
        auto chooser = ship(1000, 1000, 0, 0);
        std::vector<std::shared_ptr<glyph>> glyphs;
        for (const auto& [dx, dy] : c.glyphs)
            glyphs.push_back(glyph_at(1000 + dx, 1000 + dy));
        frames(1);
        EXPECT_EQ(chooser->glyph_target, glyphs[c.chosen]);
    }
}

TEST_F(Pilots, ANewEnemyChoosesInItsFirstUpdateAndActsFromItsSecond) {
    std::set<int> behaviours;
    // Between them these seeds must draw all three behaviours; the set checked after the loop
    // fails if they stop doing so.
    for (const std::uint64_t seed : {1u, 2u, 3u, 13u}) {
        SCOPED_TRACE(seed);
        empty_arena();
        auto target = parked(1600, 1000);
        const auto g = glyph_at(1000, 1600);
        // The hue is drawn when the ship is made, the duration and then the
        // behaviour when it chooses; nothing else draws a number meanwhile.
        rng::seed(seed);
        const int hue = rng::range(1, 60);
        const int duration = rng::range(30, 120);
        const int behavior = rng::range(0, 2);
        // Seeding again replays the sequence, so the ship draws the same three numbers as the
        // calls above, provided they stay in the same order and ranges.
        rng::seed(seed);
        auto fresh = ship(1000, 1000, 0, 0);
        frames(1);
        EXPECT_EQ(fresh->hue, 180.0f + static_cast<float>(hue));
        EXPECT_EQ(fresh->change_timer, static_cast<float>(duration));
        EXPECT_EQ(fresh->behavior, behavior);
        behaviours.insert(behavior);
        EXPECT_EQ(fresh->enemy, target);
        EXPECT_EQ(fresh->glyph_target, g);
        EXPECT_EQ(fresh->x, 1000.0f);
        EXPECT_EQ(fresh->y, 1000.0f);

        frames(1);
        // Roaming flies straight on; chasing the ship ahead turns clockwise
        // (the tie of a target dead ahead), and so does seeking the glyph below.
        EXPECT_EQ(fresh->direction, behavior == 1 ? 0.0f : 3.0f) << "behaviour " << behavior;
        // One step of 5 gives x = 1005 at heading 0 and about 1004.99 at heading 3, so one bound
        // serves both.
        EXPECT_GT(fresh->x, 1004.0f);
        // Roaming uses up two units of the timer per update, the other behaviours one.
        EXPECT_EQ(fresh->change_timer, static_cast<float>(duration - (behavior == 1 ? 2 : 1)));
    }
    EXPECT_EQ(behaviours.size(), 3u) << "the seeds no longer give every behaviour";
}

struct turn_case {
    const char* name;
    float tx, ty; // the target, from a chaser at (1000, 1000) heading 0
    float heading;
};

TEST_F(Pilots, ChasersTurnThreeDegreesTowardsTheNearerSideTiesClockwise) {
    const turn_case cases[] = {
        {"dead ahead", 1300, 1000, 3},
        {"dead behind", 700, 1000, 3},
        {"below, on its right", 1000, 1300, 3},
        {"above, on its left", 1000, 700, 357},
        {"ahead and well to the left", 1300, 950, 357},
        {"a hair to the left: the same whole-pixel distance", 1300, 999.9f, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        empty_arena();
        auto target = parked(c.tx, c.ty);
        auto chaser = parked(1000, 1000, 0);
        chaser->enemy = target;
        // A timer above zero makes the frame act on the enemy set here instead of choosing a new
        // one.
        chaser->change_timer = 10;
        frames(1);
        EXPECT_EQ(chaser->direction, c.heading);
        // One step of 5 along the new heading.
        const double r = c.heading * 3.14159265358979 / 180;
        EXPECT_NEAR(chaser->x, 1000 + 5 * std::cos(r), 1e-3);
        EXPECT_NEAR(chaser->y, 1000 + 5 * std::sin(r), 1e-3);
    }
}

struct duration_case {
    const char* name;
    int behavior;
    float drawn;     // the duration the choice drew
    bool has_target; // a ship or glyph to go after
    int acting;      // updates before the next choice
    int moving;      // of which it moves in
};

// A roamer with 31 drawn goes 31, 29, ... 1, -1 and so acts in 16 updates; with 30 it reaches 0
// after 15. Without a target, chasing and seeking still run down the full duration but stand
// still.
TEST_F(Pilots, BehavioursLastTheirDurationAndRoamingHalfOfIt) {
    const duration_case cases[] = {
        {"chase", 0, 31, true, 31, 31},        {"roam", 1, 31, false, 16, 16},
        {"roam, even", 1, 30, false, 15, 15},  {"seek", 2, 31, true, 31, 31},
        {"chase nobody", 0, 31, false, 31, 0}, {"seek no glyph", 2, 31, false, 31, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        empty_arena();
        auto enemy = parked(1000, 1000, 0);
        if (c.has_target) {
            // The targets are about 1200 pixels off, while 31 steps of 5 cover at most 155, so the
            // ship cannot reach them during the case.
            enemy->enemy = parked(2200, 1000);
            enemy->glyph_target = glyph_at(2200, 1100);
        }
        enemy->behavior = c.behavior;
        enemy->change_timer = c.drawn;
        int moving = 0;
        for (int u = 1; u <= c.acting; ++u) {
            const float x = enemy->x, y = enemy->y;
            frames(1);
            if (enemy->x != x || enemy->y != y) ++moving;
        }
        EXPECT_EQ(moving, c.moving);
        EXPECT_LE(enemy->change_timer, 0.0f);
        const float x = enemy->x, y = enemy->y;
        // The timer has run out, so this update only chooses: the timer is refilled and the
        // position stays as it was.
        frames(1);
        EXPECT_GE(enemy->change_timer, 30.0f) << "chose anew";
        EXPECT_EQ(enemy->x, x) << "without moving";
        EXPECT_EQ(enemy->y, y);
    }
}

TEST_F(Pilots, FlyOnToACollectedGlyphUntilTheyChooseAgain) {
    auto collector = parked(1000, 1300); // updated first: takes the glyph at once
    auto seeker = parked(1000, 1000, 0);
    const auto g = glyph_at(1000, 1300);
    const auto other = glyph_at(400, 400);
    seeker->behavior = 2;
    seeker->glyph_target = g;
    // Five acting updates, then the sixth chooses.
    seeker->change_timer = 5;
    for (int u = 1; u <= 5; ++u) {
        frames(1);
        ASSERT_FALSE(glyph_list.contains(g.get()));
        EXPECT_EQ(seeker->glyph_target, g);
        // The glyph lies straight below, at heading 90; five turns of 3 degrees reach only 15, so
        // the seeker is still turning at the end.
        EXPECT_EQ(seeker->direction, 3.0f * static_cast<float>(u)) << "turning towards it";
    }
    EXPECT_EQ(collector->my_glyphs, 1);
    EXPECT_EQ(g->x, 1000.0f);
    EXPECT_EQ(g->y, 1300.0f);
    frames(1);
    EXPECT_EQ(seeker->glyph_target, other) << "the next choice finds only what is left";
}

TEST_F(Pilots, ChaseTheWreckOfAShipShotDownWhereItFell) {
    auto gunner = parked(2200, 2200);
    auto prey = parked(1000, 1300, 0, 1);
    auto hunter = parked(1000, 1000, 0);
    hunter->enemy = prey;
    // Longer than the six frames run here, so no new choice replaces the prey.
    hunter->change_timer = 20;
    bullet_to(1000, 1300, gunner);
    frames(1);
    ASSERT_FALSE(player_list.contains(prey.get()));
    // The first frame already turned the hunter to 3, so the loop starts at 2 and expects 6, up to
    // 18 in the sixth.
    for (int u = 2; u <= 6; ++u) {
        frames(1);
        EXPECT_EQ(hunter->enemy, prey);
        EXPECT_EQ(hunter->direction, 3.0f * static_cast<float>(u));
    }
    EXPECT_EQ(prey->x, 1000.0f);
    EXPECT_EQ(prey->y, 1300.0f);
}

} // namespace
