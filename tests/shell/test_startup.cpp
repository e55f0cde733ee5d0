/*
 * Checks the state the game holds right after start-up: the object lists, the globals in game, the
 * current font and the music. That state is global, so the first two tests read what the game_test
 * fixture has set up before their bodies run. Calling restart sets the game up again from a given
 * clock value, so anything to be compared across starts is copied out first.
 */
#include "draw/draw.h"
#include "objects/bullet.h"
#include "objects/chunk.h"
#include "objects/glyph.h"
#include "objects/particle.h"
#include "objects/player.h"
#include "platform/audio.h"
#include "support/harness.h"
#include "world/state.h"

#include <gtest/gtest.h>
#include <utility>
#include <vector>

namespace {

using StartUp = harness::game_test;

// Copies the coordinates out in list order, so comparing two results also compares the order of
// the enemies.
std::vector<std::pair<float, float>> enemy_positions() {
    std::vector<std::pair<float, float>> out;
    player_list.for_each([&](const auto& p) {
        if (p->controllable != 1) out.emplace_back(p->x, p->y);
    });
    return out;
}

TEST_F(StartUp, LeavesTheFirstTitleFrameItsWholeWorld) {
    // The sizes are asserted, not just expected, because front() and at(1) to at(19) below need
    // those entries to exist.
    ASSERT_EQ(player_list.size(), 20u);
    ASSERT_EQ(glyph_list.size(), 19u);
    EXPECT_TRUE(particle_list.empty());
    EXPECT_TRUE(bullet_list.empty());
    EXPECT_TRUE(chunk_list.empty());

    const auto& me = *player_list.front();
    EXPECT_EQ(me.controllable, 1);
    EXPECT_EQ(me.x, 640.0f);
    EXPECT_EQ(me.y, 640.0f);
    EXPECT_EQ(me.direction, 90.0f);
    EXPECT_EQ(me.HP, 6);
    player_list.for_each([](const auto& p) {
        EXPECT_EQ(p->speed, 5.0f);
        EXPECT_EQ(p->shoot_timer, 100);
        EXPECT_EQ(p->invincable, 100);
        EXPECT_GE(p->hue, 181.0f);
        EXPECT_LE(p->hue, 240.0f);
        EXPECT_GE(p->x, 1.0f);
        EXPECT_LE(p->x, 2400.0f);
        EXPECT_EQ(p->enemy, nullptr);
        EXPECT_EQ(p->glyph_target, nullptr);
    });
    glyph_list.for_each([](const auto& g) {
        EXPECT_GE(g->x, 1.0f);
        EXPECT_LE(g->y, 2400.0f);
        EXPECT_EQ(g->rotation, 10.0f);
    });
    for (std::size_t i = 1; i < 20; ++i)
        EXPECT_EQ(player_list.at(i)->controllable, 0);

    EXPECT_EQ(game::mode, 0);
    EXPECT_EQ(game::selection, 0.0f);
    EXPECT_EQ(game::turn_angle, 0.0f);
    EXPECT_EQ(game::points, 0);
    EXPECT_EQ(game::kills, 0);
    for (int v : game::score_table)
        EXPECT_EQ(v, 0);
    EXPECT_EQ(draw::current_font().data, game::title_font.data);
    EXPECT_EQ(game::title_font.size, 32);
    EXPECT_EQ(game::font2.size, 14);
}

TEST_F(StartUp, TheClockDecidesWhereTheEnemiesAndGlyphsAre) {
    const auto first = enemy_positions();
    const float glyph_x = glyph_list.front()->x;
    restart(1700000000123ULL);
    EXPECT_EQ(enemy_positions(), first); // same clock, same wave
    restart(1700000000124ULL);
    // One differing coordinate is enough for the vectors to be unequal; not every enemy has to
    // move.
    EXPECT_NE(enemy_positions(), first);
    EXPECT_NE(glyph_list.front()->x, glyph_x);
    // The player's own ship starts in the same place every time.
    EXPECT_EQ(player_list.front()->x, 640.0f);
    EXPECT_EQ(player_list.front()->y, 640.0f);
}

TEST_F(StartUp, StartsTheMusicBeforeTheFirstFrame) {
    restart(42, /*music=*/true);
    // A missing song must end the test here, since the next lines dereference it.
    ASSERT_TRUE(game::song);
    EXPECT_EQ(game::song->channels, 2);
    EXPECT_EQ(game::song->rate, 44100);
    const auto start = audio::frames_played();
    // The dummy audio device pulls samples in real time; give it a bounded wait.
    for (int i = 0; i < 200 && audio::frames_played() == start; ++i)
        SDL_Delay(5);
    // The loop also gives up after 200 delays of 5 ms, about a second, so only this check tells
    // playback from a timeout.
    EXPECT_GT(audio::frames_played(), start);
}

} // namespace
