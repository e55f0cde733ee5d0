/*
 * Places ships, bullets and glyphs by hand, runs whole frames and checks the lists, counters and
 * pixels that result. Within a frame the ships' pass comes before the bullets' pass, and glyphs
 * are updated after both, which decides what a newly made object has already done when a test
 * looks at it. Tests that predict random results seed the generator, take the numbers in the
 * game's own order, then seed it again before running the frame. The lists and the game counters
 * are global, so cases that need a fresh start call empty_arena() first.
 */
#include "common/random.h"
#include "draw/draw.h"
#include "draw/frame.h"
#include "objects/bullet.h"
#include "objects/chunk.h"
#include "objects/glyph.h"
#include "objects/particle.h"
#include "objects/player.h"
#include "support/arena.h"
#include "world/state.h"

#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <set>
#include <vector>

namespace {

using namespace arena;

class Fight : public arena_test {};

TEST_F(Fight, GunsFireOnTheirOwnTimers) {
    auto human = still_human(640, 640, 90);
    auto enemy = parked(2000, 2000, 0);
    enemy->shoot_timer = 100;  // a new ship's gun
    inject::press(key::space); // held from the ship's first update on
    std::vector<int> human_shots, enemy_shots;
    for (int update = 1; update <= 175; ++update) {
        // The shot at 121 is the last of the first hold. A gun that is ready stays ready, so
        // pressing again at 150 fires in that same update and the rhythm of ten restarts from
        // there: 160, 170.
        if (update == 126) inject::release(key::space);
        if (update == 150) inject::press(key::space); // the gun has long been ready
        // The enemy's shots fall in updates in which it chooses anew.
        const bool choosing = update == 101 || update == 131 || update == 161;
        // A spent timer makes the enemy choose in this update, and it fires in the same one when
        // its gun is ready; 30 updates lie between its shots.
        if (choosing) enemy->change_timer = 0;
        frames(1);
        if (fired_this_frame(human) == 1) human_shots.push_back(update);
        if (fired_this_frame(enemy) == 1) enemy_shots.push_back(update);
        if (update == 101) {
            // Fired on the spot, then one step along the heading in the same frame.
            bullet_list.for_each([&](const std::shared_ptr<bullet>& b) {
                if (b->parent == human) {
                    EXPECT_EQ(b->speed, 10.0f);
                    EXPECT_EQ(b->direction, 90.0f);
                    EXPECT_EQ(b->x, 640.0f);
                    EXPECT_EQ(b->y, 650.0f);
                } else {
                    EXPECT_EQ(b->speed, 7.0f);
                    EXPECT_EQ(b->x, 2007.0f);
                    EXPECT_EQ(b->y, 2000.0f);
                }
            });
        }
        if (choosing) {
            EXPECT_GE(enemy->change_timer, 30.0f) << "it chose in update " << update;
            EXPECT_EQ(enemy->x, 2000.0f);
            // Undo the choice: with no target and a timer that outlasts the test, the ship stays
            // parked until the timer is next set to 0 above.
            enemy->behavior = 0;
            enemy->enemy = nullptr;
            enemy->change_timer = 1000000;
        }
    }
    inject::release(key::space);
    EXPECT_EQ(human_shots, (std::vector<int>{101, 111, 121, 150, 160, 170}));
    EXPECT_EQ(enemy_shots, (std::vector<int>{101, 131, 161}));
    EXPECT_EQ(human->HP, 6);
    EXPECT_EQ(enemy->HP, 6);
}

struct wall_case {
    const char* name;
    float x, y, direction;
    float ex, ey, edirection;
    bool bounced;
};

TEST_F(Fight, WallsPutAShipBackAndMirrorItsHeading) {
    // The side walls turn a heading d into 180 - d, the top and bottom into 360 - d, without
    // bringing it back into range. In a corner the order shows: left comes before top, so 225
    // becomes -45 and then 405; top comes before right, so 315 becomes 45 and then 135; right
    // comes before bottom, so 45 becomes 135 and then 225. A ship exactly on a wall is left alone.
    const wall_case cases[] = {
        {"left", -0.5f, 1000, 170, 0, 1000, 10, true},
        {"left, leaving the heading below 0", -1, 1000, 190, 0, 1000, -10, true},
        {"on the left wall", 0, 1000, 170, 0, 1000, 170, false},
        {"top", 1000, -0.5f, 300, 1000, 0, 60, true},
        {"on the top wall", 1000, 0, 300, 1000, 0, 300, false},
        {"right", 2400.5f, 1000, 10, 2400, 1000, 170, true},
        {"on the right wall", 2400, 1000, 10, 2400, 1000, 10, false},
        {"bottom", 1000, 2400.5f, 80, 1000, 2400, 280, true},
        {"on the bottom wall", 1000, 2400, 80, 1000, 2400, 80, false},
        {"top-left corner, both mirrors", -1, -1, 225, 0, 0, 405, true},
        {"top-right corner, the top first", 2401, -1, 315, 2400, 0, 135, true},
        {"bottom-right corner", 2401, 2401, 45, 2400, 2400, 225, true},
    };
    auto s = parked(1000, 1000);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // One ship serves all cases, so the position, heading and turn that the call may change
        // are set anew.
        s->x = c.x;
        s->y = c.y;
        s->direction = c.direction;
        s->add_angle = 2.5f;
        s->snap_borders();
        EXPECT_EQ(s->x, c.ex);
        EXPECT_EQ(s->y, c.ey);
        EXPECT_EQ(s->direction, c.edirection);
        EXPECT_EQ(s->add_angle, c.bounced ? 0.0f : 2.5f);
        EXPECT_EQ(s->speed, 5.0f);
    }
}

TEST_F(Fight, ABounceLeavesTheHeadingOutOfRangeUntilTheNextUpdate) {
    // Through the top-left corner: both mirrors turn 225 into 405.
    auto human = ship(2, 2, 225, 1);
    // A second ship keeps the player from being alone, which would bring a new wave.
    parked(2000, 2000);
    frames(1);
    EXPECT_EQ(human->x, 0.0f);
    EXPECT_EQ(human->y, 0.0f);
    EXPECT_EQ(human->direction, 405.0f);
    frames(1);
    // The update brings 405 back to 45; a step of five pixels along it adds about 3.54 to x and to
    // y.
    EXPECT_EQ(human->direction, 45.0f);
    EXPECT_GT(human->x, 3.5f);
    EXPECT_GT(human->y, 3.5f);

    // A roaming enemy that was turning flies straight after its bounce.
    auto roamer = parked(2398, 1000, 0);
    roamer->behavior = 1;
    roamer->change_timer = 100;
    // The turn is applied before the bounce, so the ship meets the wall on heading 2, which
    // mirrors to 178. Had the turn survived, the next frame would change the heading again.
    roamer->add_angle = 2;
    frames(1);
    EXPECT_EQ(roamer->x, 2400.0f);
    EXPECT_EQ(roamer->direction, 178.0f);
    EXPECT_EQ(roamer->add_angle, 0.0f);
    frames(1);
    EXPECT_EQ(roamer->direction, 178.0f);
    EXPECT_LT(roamer->x, 2400.0f);
}

// Every way the score, the kill count and a ship's own score change.
enum class event { human_glyph, enemy_glyph, human_kill, human_hit, enemy_kill };
// `points` and `kills` are what the player's totals gain, while `credited_score` is the own score
// of the ship that collected or fired.
struct scoring_case {
    const char* name;
    event what;
    int points, kills, credited_score;
};

TEST_F(Fight, ScoringFollowsWhoCollectedAndWhoFired) {
    const scoring_case cases[] = {
        {"the player collects a glyph", event::human_glyph, 15, 0, 15},
        {"an enemy collects a glyph", event::enemy_glyph, 0, 0, 15},
        {"the player's bullet destroys a ship", event::human_kill, 100, 1, 100},
        {"the player's bullet only damages a ship", event::human_hit, 0, 0, 0},
        {"an enemy's bullet destroys a ship", event::enemy_kill, 0, 0, 100},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        empty_arena();
        // Totals that start above zero tell adding from overwriting, and give the reset at the end
        // something to clear.
        game::points = 400;
        game::kills = 3;
        auto human = still_human(500, 500);
        auto enemy = parked(1500, 1500);
        std::shared_ptr<player> credited;
        switch (c.what) {
        case event::human_glyph:
            glyph_at(500, 510);
            credited = human;
            break;
        case event::enemy_glyph:
            glyph_at(1500, 1490);
            credited = enemy;
            break;
        case event::human_kill:
        case event::human_hit:
            // With one HP the hit destroys the ship; with two it survives, and a mere hit is worth
            // nothing.
            parked(1000, 1000, 0, c.what == event::human_kill ? 1 : 2);
            bullet_to(1000, 1000, human);
            credited = human;
            break;
        case event::enemy_kill:
            parked(1000, 1000, 0, 1);
            bullet_to(1000, 1000, enemy);
            credited = enemy;
            break;
        }
        frames(1);
        EXPECT_EQ(game::points, 400 + c.points);
        EXPECT_EQ(game::kills, 3 + c.kills);
        EXPECT_EQ(credited->score, c.credited_score);
        const auto other = credited == human ? enemy : human;
        EXPECT_EQ(other->score, 0);
    }
    // Abandoning the game clears both counters.
    inject::press(key::escape);
    shell::play_frame();
    inject::release(key::escape);
    EXPECT_EQ(game::points, 0);
    EXPECT_EQ(game::kills, 0);
}

TEST_F(Fight, ABulletOutlivesItsShipAndCreditsTheWreck) {
    auto human = still_human(300, 300);
    auto gunner = parked(1500, 1000, 0, 1);
    auto victim = parked(1535, 1000, 0, 1);
    // The steps take it to 1507, 1514 and 1521; the last is 14 pixels from the victim, within the
    // reach of less than 16.
    bullet::create(1500, 1000, 0, 7, gunner); // reaches the victim in its third step
    bullet_to(1500, 1000, human);             // the gunner goes down in this frame
    frames(1);
    ASSERT_FALSE(player_list.contains(gunner.get()));
    EXPECT_EQ(game::points, 100);
    EXPECT_EQ(game::kills, 1);
    EXPECT_EQ(bullet_list.size(), 1u);
    frames(1);
    EXPECT_TRUE(player_list.contains(victim.get()));
    frames(1);
    EXPECT_FALSE(player_list.contains(victim.get())) << "the orphaned bullet still kills";
    // The bullet's parent pointer and the one in this test refer to the same ship, so the credit
    // can be read here after the ship has left the list.
    EXPECT_EQ(gunner->score, 100) << "credited to the wreck's record";
    EXPECT_EQ(gunner->x, 1500.0f);
    EXPECT_EQ(game::points, 100) << "an enemy's kill, though the player shot the enemy down";
    EXPECT_EQ(game::kills, 1);
}

struct scatter_case {
    const char* name;
    float x, y;
    int glyphs;
    std::vector<std::pair<float, float>> at;
};

TEST_F(Fight, AWreckDropsItsGlyphsOnACircleAndBurstsIntoElevenChunks) {
    // Glyphs are aimed 32 pixels from the wreck and their coordinates lose the fraction: 1000.75 +
    // 32 gives 1032, 1000.75 - 32 gives 968. The angle between them is in whole degrees, 360 / 7 =
    // 51, so the last of seven stands at 306 degrees, (1019, 974). Against the left wall, -32 is
    // raised to 0.
    const scatter_case cases[] = {
        {"none", 1000.75f, 1000.75f, 0, {}},
        {"one, to the right", 1000.75f, 1000.75f, 1, {{1032, 1000}}},
        {"four, a quarter turn apart",
         1000.75f,
         1000.75f,
         4,
         {{1032, 1000}, {1000, 1032}, {968, 1000}, {1000, 968}}},
        {"seven, 51 degrees apart",
         1000.75f,
         1000.75f,
         7,
         {{1032, 1000},
          {1020, 1025},
          {994, 1032},
          {972, 1015},
          {971, 987},
          {992, 969},
          {1019, 974}}},
        {"four, against the left wall", 0, 1000, 4, {{32, 1000}, {0, 1032}, {0, 1000}, {0, 968}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        empty_arena();
        still_human(2000, 2000);
        auto wreck = parked(c.x, c.y, 0, 1);
        wreck->my_glyphs = c.glyphs;
        wreck->hue = 222;
        bullet_to(c.x, c.y, player_list.front());
        frames(1);
        ASSERT_FALSE(player_list.contains(wreck.get()));
        ASSERT_EQ(glyph_list.size(), c.at.size());
        for (std::size_t i = 0; i < c.at.size(); ++i) {
            SCOPED_TRACE(i);
            const auto g = glyph_list.at(i);
            EXPECT_EQ(g->x, c.at[i].first);
            EXPECT_EQ(g->y, c.at[i].second);
            EXPECT_EQ(g->rotation, 12.0f) << "dropped in the bullets' pass, spun in this frame";
        }
        // Three from the hit, then the burst.
        ASSERT_EQ(chunk_list.size(), 3u + 11u);
        for (std::size_t i = 3; i < 14; ++i) {
            const auto k = chunk_list.at(i);
            EXPECT_EQ(k->hue, 222.0f);
            EXPECT_GE(k->speed, 1.0f);
            EXPECT_LE(k->speed, 3.0f);
            EXPECT_GE(k->radius, 5.0f);
            EXPECT_LE(k->radius, 24.0f);
            // Lives are drawn from 30 to 60 and have already lost one in this frame.
            EXPECT_GE(k->life, 29.0f);
            EXPECT_LE(k->life, 59.0f);
        }
    }
}

TEST_F(Fight, HitAndBurstDrawTheirRandomNumbersInOrder) {
    auto human = still_human(2000, 2000);
    auto wreck = parked(1000, 1000, 0, 1);
    bullet_to(1000, 1000, human);
    // Nothing before the bullets' pass draws a number: predict the debris.
    rng::seed(99);
    std::vector<int> hit;
    for (int i = 0; i < 3; ++i)
        hit.push_back(rng::range(1, 360));
    struct burst {
        int d, s, r, l;
    };
    std::vector<burst> bursts;
    for (int i = 0; i < 11; ++i) {
        burst b;
        // The three chunks of the hit take one number each, then each burst chunk takes its
        // direction, speed, radius and life in this order. A changed order or an extra draw in the
        // game shows up as wrong values below.
        b.d = rng::range(1, 360);
        b.s = rng::range(1, 3);
        b.r = rng::range(5, 24);
        b.l = rng::range(30, 60);
        bursts.push_back(b);
    }
    rng::seed(99);
    frames(1);
    ASSERT_EQ(chunk_list.size(), 14u);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(chunk_list.at(i)->direction, static_cast<float>(hit[i]));
    for (int i = 0; i < 11; ++i) {
        SCOPED_TRACE(i);
        const auto k = chunk_list.at(3 + i);
        EXPECT_EQ(k->direction, static_cast<float>(bursts[i].d));
        EXPECT_EQ(k->speed, static_cast<float>(bursts[i].s));
        EXPECT_EQ(k->radius, static_cast<float>(bursts[i].r));
        EXPECT_EQ(k->life, static_cast<float>(bursts[i].l - 1));
    }
}

// The pixels of a box of the screen, to compare between frames.
std::vector<std::uint32_t> box(int cx, int cy, int half_w, int half_h) {
    // Row by row, (2 * half_w + 1) by (2 * half_h + 1) pixels, 49 by 49 for the calls below. No
    // clipping is done here, so callers keep the box on the screen.
    std::vector<std::uint32_t> out;
    for (int y = cy - half_h; y <= cy + half_h; ++y)
        for (int x = cx - half_w; x <= cx + half_w; ++x)
            out.push_back(frame::read_pixel(x, y));
    return out;
}

TEST_F(Fight, APlayerLeftAloneBringsAWaveThatFirstMovesNextFrame) {
    auto human = still_human(0, 0);
    // While this ship is listed the player is not alone, so the wave waits until it is removed.
    auto last_enemy = parked(2300, 2300);
    // Foresee the wave: nothing else draws a number until it is made.
    const std::uint64_t seed = 4260;
    rng::seed(seed);
    struct made {
        int x, y, hue, gx, gy;
    };
    std::vector<made> wave;
    // Nineteen pairs of a ship and a glyph, five numbers a pair. The hue drawn is an offset: ships
    // get 180 plus it, so 181 to 240.
    for (int i = 0; i < 19; ++i) {
        made m;
        m.x = rng::range(1, 2400);
        m.y = rng::range(1, 2400);
        m.hue = rng::range(1, 60);
        m.gx = rng::range(1, 2400);
        m.gy = rng::range(1, 2400);
        wave.push_back(m);
    }
    // The player's ship 60 pixels left of where the first new ship will stand,
    // which is then on screen at (460, 300).
    const float ax = static_cast<float>(wave[0].x), ay = static_cast<float>(wave[0].y);
    ASSERT_TRUE(ax > 500 && ax < 1900 && ay > 400 && ay < 2000) << "pick another seed";
    // A distance over 40 on either axis keeps a glyph's drawing out of the box, which reaches 24
    // pixels from its centre, and the glyph itself out of the player's pick-up reach of less than
    // 24; a collected glyph would spoil the count of 19.
    for (const made& m : wave) {
        ASSERT_TRUE(std::abs(m.gx - ax) > 40 || std::abs(m.gy - ay) > 40)
            << "a new glyph in the watched box: pick another seed";
        ASSERT_TRUE(std::abs(m.gx - (ax - 60)) > 40 || std::abs(m.gy - ay) > 40)
            << "a new glyph by the player: pick another seed";
    }
    human->x = ax - 60;
    human->y = ay;
    frames(2); // the view follows the player's ship, and the drawing with it
    const auto before = box(460, 300, 24, 24);
    const auto particles = particle_list.size();
    // Taken straight from the list rather than shot, so no debris, dropped glyphs or score come of
    // it.
    player_list.remove(last_enemy.get());

    rng::seed(seed);
    frames(1); // the wave arrives
    ASSERT_EQ(player_list.size(), 20u);
    ASSERT_EQ(glyph_list.size(), 19u);
    EXPECT_EQ(player_list.front(), human);
    for (int i = 0; i < 19; ++i) {
        SCOPED_TRACE(i);
        const auto s = player_list.at(1 + i);
        const auto g = glyph_list.at(i);
        EXPECT_EQ(s->x, static_cast<float>(wave[i].x));
        EXPECT_EQ(s->y, static_cast<float>(wave[i].y));
        EXPECT_EQ(s->hue, 180.0f + static_cast<float>(wave[i].hue));
        EXPECT_EQ(s->direction, 0.0f);
        EXPECT_EQ(s->HP, 6);
        EXPECT_EQ(s->controllable, 0);
        // A new ship starts at 100 and loses one per update, so 99 in the next frame marks its
        // first update.
        EXPECT_EQ(s->invincable, 100) << "not updated in the frame that made it";
        EXPECT_EQ(s->change_timer, 0.0f);
        EXPECT_EQ(g->x, static_cast<float>(wave[i].gx));
        EXPECT_EQ(g->y, static_cast<float>(wave[i].gy));
        EXPECT_EQ(g->rotation, 12.0f) << "glyphs made in the ships' pass spin in this frame";
    }
    EXPECT_EQ(particle_list.size(), particles + 1) << "only the player's trace";
    EXPECT_EQ(box(460, 300, 24, 24), before) << "the new ship is not drawn yet";

    frames(1);
    EXPECT_NE(box(460, 300, 24, 24), before) << "drawn in the next frame";
    for (int i = 0; i < 19; ++i) {
        SCOPED_TRACE(i);
        const auto s = player_list.at(1 + i);
        EXPECT_EQ(s->invincable, 99);
        EXPECT_GE(s->change_timer, 30.0f) << "its first update chooses";
        EXPECT_EQ(s->x, static_cast<float>(wave[i].x)) << "and does not move";
        EXPECT_EQ(s->y, static_cast<float>(wave[i].y));
    }
    EXPECT_EQ(player_list.size(), 20u) << "one wave only";
}

TEST_F(Fight, ThePlayersDestructionEmptiesTheArena) {
    auto human = still_human(1000, 1000);
    human->HP = 1;
    human->my_glyphs = 2;
    auto gunner = parked(1500, 1500);
    parked(1200, 1200);
    glyph_at(2000, 2000);
    game::points = 215;
    game::kills = 2;
    // The fatal bullet comes first in the list. Its hit empties the lists while the bullets' pass
    // is still under way, so the second bullet must not reach the gunner.
    bullet_to(1000, 1000, gunner);
    bullet_to(1500, 1500, human); // after the fatal one in the list
    frames(1);
    EXPECT_EQ(game::mode, 0);
    EXPECT_TRUE(player_list.empty());
    EXPECT_TRUE(bullet_list.empty());
    EXPECT_TRUE(glyph_list.empty());
    EXPECT_TRUE(chunk_list.empty());
    EXPECT_TRUE(particle_list.empty());
    EXPECT_EQ(game::points, 0);
    EXPECT_EQ(game::kills, 0);
    EXPECT_EQ(gunner->HP, 6) << "the frame ran on over empty lists";
    // The test's own pointers would keep two ships alive and count as live objects.
    gunner.reset();
    human.reset();
    EXPECT_EQ(objects::live_objects(), 0u);
}

TEST_F(Fight, ShipsThatChaseOneAnotherAreFreedOnceShotDown) {
    auto human = still_human(300, 300);
    parked(2200, 2200);
    frames(70); // the exhaust traces reach their steady number
    const auto ships = objects::live<player>();
    const auto everything = objects::live_objects();
    ASSERT_EQ(ships, 2u);

    // Weak pointers watch the ships without keeping them alive; the strong ones end with the block
    // below.
    std::vector<std::weak_ptr<player>> gone;
    {
        // Two that pick each other in their first update, and three set to
        // chase round in a ring.
        auto a = ship(1000, 1000, 0, 0, 1);
        auto b = ship(1200, 1000, 0, 0, 1);
        auto c = ship(1000, 1600, 0, 0, 1);
        auto d = ship(1300, 1700, 0, 0, 1);
        auto e = ship(1000, 1900, 0, 0, 1);
        frames(1);
        ASSERT_EQ(a->enemy, b);
        ASSERT_EQ(b->enemy, a);
        // Strong pointers in a ring keep their ships alive after the list drops them, unless a
        // link is cut.
        c->enemy = d;
        d->enemy = e;
        e->enemy = c;
        for (const auto& s : {a, b, c, d, e}) {
            s->behavior = 0;
            // A running timer keeps these targets; a spent one would make the ships choose again.
            s->change_timer = 50;
            gone.push_back(s);
        }
        a->shoot_timer = 0; // and a bullet of its own in flight, holding it
        frames(1);
        for (const auto& s : {a, b, c, d, e})
            bullet_to(s->x, s->y, human);
    }
    frames(1);
    EXPECT_EQ(player_list.size(), 2u);
    EXPECT_FALSE(gone[0].expired()) << "its bullet still flies";
    // Long enough for the last bullet, which flies 61 frames, and for the chunks and traces to run
    // out, so that the counts can return to those taken at the start.
    frames(70);
    for (const auto& w : gone)
        EXPECT_TRUE(w.expired());
    EXPECT_EQ(objects::live<player>(), ships);
    EXPECT_EQ(objects::live_objects(), everything);
}

// Everything alive must be in a list or reachable from one; anything else is
// a leak, however long the game goes on.
std::size_t reachable_objects() {
    // Addresses in a set count an object once, however many others hold it.
    std::set<const void*> off_list;
    std::function<void(const std::shared_ptr<player>&)> ship_ref;
    auto glyph_ref = [&](const std::shared_ptr<glyph>& g) {
        if (g && !glyph_list.contains(g.get())) off_list.insert(g.get());
    };
    ship_ref = [&](const std::shared_ptr<player>& s) {
        // Stops at null, at a listed ship, whose own links the loop below follows, and at a ship
        // already noted. The last is what ends the walk when wrecks chase one another in a ring.
        if (!s || player_list.contains(s.get()) || !off_list.insert(s.get()).second) return;
        ship_ref(s->enemy);
        glyph_ref(s->glyph_target);
    };
    player_list.for_each([&](const std::shared_ptr<player>& s) {
        ship_ref(s->enemy);
        glyph_ref(s->glyph_target);
    });
    bullet_list.for_each([&](const std::shared_ptr<bullet>& b) { ship_ref(b->parent); });
    return player_list.size() + bullet_list.size() + glyph_list.size() + particle_list.size() +
           chunk_list.size() + off_list.size();
}

TEST_F(Fight, ALongFightLeavesNothingBehind) {
    inject::release(key::space);
    shell::step();
    game::mode = 0; // back to the menu: the fight starts from it, as a player's does
    shell::game_reset();
    int games = 0, waves = 0, most_off_list = 0, kills = 0;
    std::size_t most = 0;
    for (int f = 0; f < 3000; ++f) {
        if (game::mode == 0) {
            // Space starts a game from the menu and stays down, so the ship also fires from then
            // on. These frames skip the object count below.
            inject::press(key::space);
            ASSERT_EQ(shell::step(), shell::frame_result::go_on);
            ++games;
            continue;
        }
        // Fire all the time, weave, and now and then throttle up or down.
        const int phase = f % 100;
        phase < 40 ? inject::press(key::right) : inject::release(key::right);
        phase >= 60 && phase < 75 ? inject::press(key::left) : inject::release(key::left);
        f % 500 < 20 ? inject::press(key::up) : inject::release(key::up);
        f % 700 < 25 ? inject::press(key::down) : inject::release(key::down);
        const auto ships_before = player_list.size();
        const int kills_before = game::kills;
        ASSERT_EQ(shell::step(), shell::frame_result::go_on);
        // A frame that adds more than one ship has brought a wave.
        if (game::mode == 1 && player_list.size() > ships_before + 1) ++waves;
        // The end of a game sets the counter back to 0, so only rises are added up.
        if (game::kills > kills_before) kills += game::kills - kills_before;
        const std::size_t reachable = reachable_objects();
        // Checked after each played frame: more live objects than reachable ones means a leak, and
        // the frame number tells when it began.
        ASSERT_EQ(objects::live_objects(), reachable) << "frame " << f;
        most = std::max(most, reachable);
        const std::size_t listed = player_list.size() + bullet_list.size() + glyph_list.size() +
                                   particle_list.size() + chunk_list.size();
        most_off_list = std::max(most_off_list, static_cast<int>(reachable - listed));
    }
    // The fight really went on: the player shot ships down, and wrecks were
    // still held by bullets and pilots.
    EXPECT_GT(kills, 0);
    // Without objects off the lists, the walk through pointers would have gone untested.
    EXPECT_GT(most_off_list, 0);
    std::printf("games %d, waves %d, player kills %d, most objects %zu, most off the lists %d\n",
                games, waves, kills, most, most_off_list);
    inject::press(key::escape);
    ASSERT_EQ(shell::step(), shell::frame_result::go_on);
    inject::release(key::escape);
    EXPECT_EQ(game::mode, 0);
    EXPECT_EQ(objects::live_objects(), 0u);
}

} // namespace
