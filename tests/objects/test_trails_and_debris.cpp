// Exhaust trails and debris: how long a trail segment and a piece of debris
// live, how they fade, move and leave, on the pixels of real play frames; and
// the title screen's falling debris, which must not pile up.
#include "support/arena.h"
#include "support/known_colours.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <initializer_list>

namespace {

using arena::black;
using arena::near;
using arena::over_black;
using harness::pixel;
using harness::rgb;

class Trail : public arena::arena_test {};

// A segment is drawn in 60 frames, at alpha 60/60 down to 1/60, and leaves in
// its 61st update. Its hue is a whole number (250.9 draws as 250), and a
// segment of no length still lights its one pixel.
TEST_F(Trail, ASegmentFadesOverSixtyFramesAndLeavesInItsSixtyFirst) {
    ASSERT_EQ(draw::origin_x(), 0.0f); // arena and screen coincide
    particle::create(500, 400, 510, 400, 250.9f);
    particle::create(300, 450, 300, 450, 340);
    ASSERT_EQ(particle_list.front()->hue, 250);
    const rgb line = known::hsv_250_250, dot = known::hsv_340_250;
    ASSERT_NE(line, known::hsv_250_9_250);
    for (int update = 1; update <= 60; ++update) {
        frame();
        SCOPED_TRACE(update);
        const float alpha = static_cast<float>(61 - update) / 60;
        for (int x : {500, 505, 510}) // both ends included
            ASSERT_TRUE(near(pixel(x, 400), over_black(line, alpha), 1)) << x;
        ASSERT_EQ(pixel(499, 400), black);
        ASSERT_EQ(pixel(511, 400), black);
        ASSERT_TRUE(near(pixel(300, 450), over_black(dot, alpha), 1));
        for (auto [x, y] : {std::pair{299, 450}, {301, 450}, {300, 449}, {300, 451}})
            ASSERT_EQ(pixel(x, y), black);
        ASSERT_EQ(particle_list.size(), 2u);
    }
    EXPECT_NE(pixel(300, 450), black); // 1/60 still shows
    frame();
    EXPECT_TRUE(particle_list.empty());
    EXPECT_EQ(objects::live<particle>(), 0u);
    EXPECT_EQ(pixel(505, 400), black);
    EXPECT_EQ(pixel(300, 450), black);
}

// A ship that does not move still leaves its segment every update, a single
// pixel in its colour.
TEST_F(Trail, AShipStandingStillLeavesOnePixel) {
    const auto s = arena::place_human(1000, 1000, 0, 0);
    arena::parked(arena::far_corner, arena::far_corner);
    frame();
    ASSERT_EQ(particle_list.size(), 2u);
    const auto seg = particle_list.front();
    EXPECT_EQ(seg->x, seg->x2);
    EXPECT_EQ(seg->y, seg->y2);
    player_list.clear(); // the segment alone in the next frame
    frame();
    EXPECT_TRUE(near(pixel(400, 300), rgb{250, 49, 116}, 1));
    for (auto [x, y] : {std::pair{399, 300}, {401, 300}, {400, 299}, {400, 301}})
        EXPECT_EQ(pixel(x, y), black);
}

class Debris : public arena::arena_test {
  protected:
    void SetUp() override {
        arena::arena_test::SetUp();
        // Arena (0, 0) at screen (200, 200): the arena point (100, 100) lies
        // clear of the radar.
        game::viewx = game::viewy = -200;
        draw::set_origin(200, 200);
    }
    static rgb at(float x, float y) {
        return pixel(static_cast<int>(std::floor(x)) + 200, static_cast<int>(std::floor(y)) + 200);
    }
};

// A piece moves before it is drawn, is drawn once per whole unit of life (a
// fraction counts as one more) and is removed, without moving, by the update
// that finds its life at 0 or below.
TEST_F(Debris, LifeCountsTheFramesAPieceIsDrawn) {
    const struct {
        float life;
        int drawn;
    } cases[] = {{1, 1}, {0, 0}, {-2, 0}, {3, 3}, {2.5f, 3}, {0.25f, 1}};
    const rgb colour = over_black(known::hsv_100_250, 0.5f);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.life);
        chunk_list.clear();
        chunk::create(100, 200, 90, 2, 100, 3, c.life);
        const auto piece = chunk_list.front();
        int drawn = 0, removed_in = 0;
        for (int update = 1; update <= 8 && removed_in == 0; ++update) {
            const float y = piece->y;
            frame();
            if (chunk_list.contains(piece.get())) {
                ++drawn;
                EXPECT_EQ(piece->y, y + 2); // moved first, then drawn where it got to
                EXPECT_TRUE(near(at(100, piece->y), colour)) << update;
            } else {
                removed_in = update;
                EXPECT_EQ(piece->y, y);
                EXPECT_EQ(at(100, y), black);
            }
        }
        EXPECT_EQ(drawn, c.drawn);
        EXPECT_EQ(removed_in, c.drawn + 1);
        EXPECT_EQ(piece->x, 100.0f);
    }
}

TEST_F(Debris, APieceFliesStraightAtItsSpeed) {
    const struct {
        float direction, speed, dx, dy;
    } cases[] = {{90, 2, 0, 2}, {0, 2, 2, 0}, {180, 1, -1, 0}, {270, 3, 0, -3}, {360, 1, 1, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.direction);
        chunk_list.clear();
        chunk::create(400, 300, c.direction, c.speed, 10, 2, 60);
        const auto piece = chunk_list.front();
        for (int update = 1; update <= 3; ++update) {
            frame();
            EXPECT_EQ(piece->x, 400 + update * c.dx);
            EXPECT_EQ(piece->y, 300 + update * c.dy);
        }
    }
    chunk_list.clear();
    chunk::create(400, 300, 45, 2, 10, 2, 60);
    frames(3);
    EXPECT_NEAR(chunk_list.front()->x, 400 + 3 * std::sqrt(2.0), 1e-3);
    EXPECT_NEAR(chunk_list.front()->y, 300 + 3 * std::sqrt(2.0), 1e-3);
}

// Radius 6 at (100, 100) after its move: the half-transparent square from
// (94, 94) to (106, 106), that is pixels 94 to 105 each way.
TEST_F(Debris, APieceIsASquareTwiceItsRadiusWide) {
    chunk::create(100, 98, 90, 2, 30, 6, 10);
    frame();
    const rgb colour = over_black(known::hsv_30_250, 0.5f);
    for (auto [x, y] : {std::pair{94, 94}, {105, 94}, {94, 105}, {105, 105}, {100, 100}})
        EXPECT_TRUE(near(at(x, y), colour)) << x << ", " << y;
    for (auto [x, y] : {std::pair{93, 100}, {106, 100}, {100, 93}, {100, 106}})
        EXPECT_EQ(at(x, y), black) << x << ", " << y;
}

class TitleDebris : public harness::game_test {};

// The title screen lets one piece fall every frame, each living at most 120
// frames, and nothing else refers to a piece: however long the title screen
// runs, the objects alive are exactly those in the lists, the ships and glyphs
// made at start-up and at most 120 pieces. 3000 frames are 25 lifetimes of the
// longest-lived piece.
TEST_F(TitleDebris, TheTitleScreenDoesNotPileUpObjects) {
    ASSERT_EQ(objects::live_objects(), 20u + 19u);
    std::size_t most_pieces = 0;
    for (int f = 1; f <= 3000; ++f) {
        ASSERT_EQ(shell::step(), shell::frame_result::go_on);
        ASSERT_EQ(objects::live<player>(), 20u) << f;
        ASSERT_EQ(objects::live<glyph>(), 19u) << f;
        ASSERT_EQ(objects::live<chunk>(), chunk_list.size()) << f;
        ASSERT_EQ(objects::live_objects(), 20u + 19u + chunk_list.size()) << f;
        ASSERT_LE(chunk_list.size(), 120u) << f;
        most_pieces = std::max(most_pieces, chunk_list.size());
    }
    EXPECT_EQ(game::mode, 0);
    EXPECT_GT(most_pieces, 40u); // the debris does fall and pile up to its steady number
}

} // namespace
