// What the HUD's two lines say, read from the pixels of a play frame: the
// score on the first, the kills on the second, each compared with its text
// drawn alone in the HUD's blue.
#include "support/arena.h"
#include "support/known_colours.h"

#include <algorithm>
#include <cstdint>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using harness::pixel;
using harness::rgb;

// Right of the radar, the two lines and room below them.
constexpr int left = 140, right = 799, top = 0, bottom = 80;

std::vector<rgb> hud_area() {
    std::vector<rgb> out;
    for (int y = top; y <= bottom; ++y)
        for (int x = left; x <= right; ++x)
            out.push_back(pixel(x, y));
    return out;
}

// The two lines drawn alone on a cleared screen, as the HUD places them on a
// screen whose view is at the arena's corner. Clears the frame in progress.
std::vector<rgb> alone(const std::string& first, const std::string& second) {
    draw::clear();
    draw::set_origin(0, 0);
    draw::set_font(game::title_font);
    draw::set_color(known::hsv_220_255.r, known::hsv_220_255.g, known::hsv_220_255.b);
    draw::set_alpha(1);
    draw::text(first, 160, 0);
    draw::text(second, 160, 32);
    return hud_area();
}

int lit(const std::vector<rgb>& px) {
    return static_cast<int>(
        std::count_if(px.begin(), px.end(), [](rgb p) { return p != arena::black; }));
}

class HudLines : public arena::arena_test {};

TEST_F(HudLines, TheFirstLineShowsTheScoreAndTheSecondTheKills) {
    const struct {
        std::int32_t points, kills;
    } cases[] = {{1234, 7}, {0, 12}, {-5, 0}, {100, 100}};
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "points " << c.points << ", kills " << c.kills);
        // A ship and a glyph on the radar (which leaves the alpha at 1), and a
        // view whose grid marks stay clear of the text.
        arena::empty_arena();
        arena::place_human(1000, 1170, 0, 0);
        arena::parked(arena::far_corner, arena::far_corner);
        glyph::create(50, 50);
        game::points = c.points;
        game::kills = c.kills;
        frames(2);                         // the second drawn wholly through the view the first set
        ASSERT_EQ(game::points, c.points); // nothing scored in the frame
        ASSERT_EQ(game::kills, c.kills);
        const std::string score = "Score: " + std::to_string(c.points);
        const std::string kills = "Kills: " + std::to_string(c.kills);
        const std::vector<rgb> seen = hud_area();

        // Each line alone lights pixels: an empty box would match anything.
        EXPECT_GT(lit(alone(score, "")), 100);
        EXPECT_GT(lit(alone("", kills)), 100);
        EXPECT_TRUE(seen == alone(score, kills))
            << "the HUD does not read '" << score << "' over '" << kills << "'";
        // The comparison tells the lines apart where their numbers differ.
        if (c.points != c.kills) {
            EXPECT_NE(alone(score, "Kills: " + std::to_string(c.points)), alone(score, kills));
            EXPECT_NE(alone("Score: " + std::to_string(c.kills), kills), alone(score, kills));
        }
    }
}

} // namespace
