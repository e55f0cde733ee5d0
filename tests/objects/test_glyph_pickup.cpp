// Glyph pickup looks only at the glyphs filed near the ship, so that glyphs
// piling up in the arena cost little. It must collect exactly the glyphs a
// look at every glyph would: those less than 24 whole pixels away.
#include "common/geometry.h"
#include "support/arena.h"

#include <gtest/gtest.h>
#include <random>
#include <set>
#include <vector>

namespace {

using arena::arena_test;

class GlyphPickup : public arena_test {};

// Ships on the grid's cell borders, in the arena's corners and beyond its
// walls (pickup comes before the walls), each among glyphs strewn densely
// around it, with glyphs on the arena's edge among them.
TEST_F(GlyphPickup, CollectsExactlyTheGlyphsInReachWhereverTheShipIs) {
    const struct {
        float x, y;
    } places[] = {{1200, 1200},   {31.9f, 32},  {32, 63.99f},  {64.5f, 95.5f}, {0, 0},
                  {2400, 2400},   {-10, 1000},  {2410, -7},    {2399.5f, 3},   {1599.99f, 800.01f},
                  {12.25f, 2390}, {2376, 2376}, {86.9f, 1000}, {1000, 86.9f},  {2207.1f, 2207.1f}};
    std::mt19937 strew(11);
    std::uniform_int_distribution<int> near(-40, 40);
    for (const auto& at : places) {
        arena::empty_arena();
        auto ship = arena::parked(at.x, at.y);
        std::vector<std::shared_ptr<glyph>> glyphs;
        for (int i = 0; i < 300; ++i)
            glyphs.push_back(arena::glyph_at(static_cast<int>(at.x) + near(strew),
                                             static_cast<int>(at.y) + near(strew)));
        // And a row and a column through the ship, reaching just past 24 on
        // each side, where a look in too few cells would miss one.
        for (int d = -25; d <= 25; ++d) {
            glyphs.push_back(arena::glyph_at(static_cast<int>(at.x) + d, static_cast<int>(at.y)));
            glyphs.push_back(arena::glyph_at(static_cast<int>(at.x), static_cast<int>(at.y) + d));
        }
        std::set<const glyph*> in_reach;
        for (const auto& g : glyphs)
            if (point_distance(at.x, at.y, g->x, g->y) < 24) in_reach.insert(g.get());
        ASSERT_FALSE(in_reach.empty());
        ASSERT_LT(in_reach.size(), glyphs.size());

        const int score = ship->score;
        ship->glyph_collision();

        for (const auto& g : glyphs)
            EXPECT_EQ(glyph_list.contains(g.get()), !in_reach.contains(g.get()))
                << "ship at (" << at.x << ", " << at.y << "), glyph at (" << g->x << ", " << g->y
                << ")";
        EXPECT_EQ(glyph_list.size(), glyphs.size() - in_reach.size());
        EXPECT_EQ(ship->score, score + 15 * static_cast<int>(in_reach.size()));
        EXPECT_EQ(ship->my_glyphs, static_cast<int>(in_reach.size()));
    }
}

// Glyphs stay where they are made, but one moved by hand is found at its new
// place from its next update on, and no longer at its old one.
TEST_F(GlyphPickup, AGlyphMovedByHandIsFoundWhereItWasMovedAfterItsUpdate) {
    auto g = arena::glyph_at(100, 100);
    g->x = 1500;
    g->y = 1700;
    g->update();
    auto old_place = arena::parked(100, 100);
    old_place->glyph_collision();
    EXPECT_TRUE(glyph_list.contains(g.get()));
    auto new_place = arena::parked(1510, 1690);
    new_place->glyph_collision();
    EXPECT_FALSE(glyph_list.contains(g.get()));
}

} // namespace
