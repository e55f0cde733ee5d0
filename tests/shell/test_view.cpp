// The play field as the player sees it: the view and the drawing origin, the
// grid marks, the radar and the score, checked on the pixels of real frames.
#include "support/arena.h"
#include "support/known_colours.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <vector>

namespace {

using arena::black;
using arena::near;
using arena::over_black;
using harness::pixel;
using harness::rgb;

// The score's blue, which the grid marks of a play frame inherit.
rgb hud_blue() {
    return known::hsv_220_255;
}

struct box {
    int left, top, right, bottom;
};

std::vector<rgb> grab(box b) {
    std::vector<rgb> out;
    for (int y = b.top; y <= b.bottom; ++y)
        for (int x = b.left; x <= b.right; ++x)
            out.push_back(pixel(x, y));
    return out;
}

// A picture drawn alone, on a cleared screen, at a screen position: what a
// frame must show there when the view puts the picture at that position.
// Clears the frame in progress, so comes after everything read from it; the
// drawing state is left as it was, for the next frame to inherit.
std::vector<rgb> alone(const image& img, float x, float y, rgb colour, float alpha, box b,
                       float rotation = 0) {
    const draw::rgb keep = draw::color();
    const float keep_alpha = draw::alpha(), keep_x = draw::origin_x(), keep_y = draw::origin_y();
    draw::clear();
    draw::set_origin(0, 0);
    draw::set_color(colour.r, colour.g, colour.b);
    draw::set_alpha(alpha);
    draw::set_rotation(rotation);
    draw::image(img, x, y);
    draw::set_rotation(0);
    std::vector<rgb> out = grab(b);
    draw::set_color(keep.r, keep.g, keep.b);
    draw::set_alpha(keep_alpha);
    draw::set_origin(keep_x, keep_y);
    return out;
}

int lit_count(const std::vector<rgb>& px) {
    return static_cast<int>(std::count_if(px.begin(), px.end(), [](rgb p) { return p != black; }));
}

// The box spanned by the pixels that differ from a background.
box spanned(const std::vector<rgb>& px, box b, rgb background) {
    box s{1 << 20, 1 << 20, -1, -1};
    const int w = b.right - b.left + 1;
    for (std::size_t i = 0; i < px.size(); ++i)
        if (px[i] != background) {
            const int x = b.left + static_cast<int>(i) % w, y = b.top + static_cast<int>(i) / w;
            s.left = std::min(s.left, x), s.right = std::max(s.right, x);
            s.top = std::min(s.top, y), s.bottom = std::max(s.bottom, y);
        }
    return s;
}
void expect_same_box(box got, box want) {
    EXPECT_EQ(got.left, want.left);
    EXPECT_EQ(got.top, want.top);
    EXPECT_EQ(got.right, want.right);
    EXPECT_EQ(got.bottom, want.bottom);
}

class View : public harness::game_test {};

// The view is taken from the player's ship before it moves, and reaches the
// drawing layer only in the radar step: the first frame of a game is drawn
// through the origin (0, 0), the second through the view the first one set.
TEST_F(View, TheFirstPlayFrameShowsTheArenaCornerAndTheSecondFollowsTheShip) {
    ASSERT_NO_FATAL_FAILURE(arena::start_game());
    // Only the player's ship in the picture: the title's last piece of debris
    // and the other ships and glyphs go far away.
    chunk_list.clear();
    for (std::size_t i = 1; i < player_list.size(); ++i) {
        player_list.at(i)->x = 2300;
        player_list.at(i)->y = 2300;
    }
    glyph_list.for_each([](const std::shared_ptr<glyph>& g) { g->x = g->y = 2300; });
    const auto human = player_list.front();
    ASSERT_EQ(human->x, 640.0f);
    ASSERT_EQ(human->y, 640.0f);
    ASSERT_EQ(draw::origin_x(), 0.0f);
    ASSERT_EQ(draw::origin_y(), 0.0f);

    ASSERT_EQ(shell::step(), shell::frame_result::go_on);
    EXPECT_EQ(game::viewx, 240.0f);
    EXPECT_EQ(game::viewy, 340.0f);
    EXPECT_EQ(draw::origin_x(), -240.0f);
    EXPECT_EQ(draw::origin_y(), -340.0f);
    EXPECT_EQ(human->y, 645.0f);
    // The arena's top-left corner: its border along the screen's top and left
    // edges, white at 0.75, and the mark at arena (240, 240) at the same place
    // on the screen, in the colour and alpha the title screen left: its blue
    // at 0.7.
    EXPECT_TRUE(near(pixel(0, 300), over_black({255, 255, 255}, 0.75f)));
    EXPECT_TRUE(near(pixel(300, 0), over_black({255, 255, 255}, 0.75f)));
    const box at_240{232, 232, 248, 248};
    const auto first = grab(at_240);
    EXPECT_EQ(first, alone(game::grid_image, 240, 240, hud_blue(), 0.7f, at_240));
    EXPECT_GT(lit_count(first), 20);

    ASSERT_EQ(shell::step(), shell::frame_result::go_on);
    EXPECT_EQ(game::viewx, 240.0f);
    EXPECT_EQ(game::viewy, 345.0f);
    // The left border now lies 240 pixels off the screen.
    EXPECT_EQ(pixel(0, 300), black);
    // The mark at arena (240, 360) on screen (0, 20), half of it off the
    // screen's left edge and in the score's blue at full alpha (the radar
    // covers it from column 4 on).
    // The ship, now at (640, 645), shows 5 pixels below the screen's centre,
    // by its last move: its bar (16 above its centre) on rows 289 to 291.
    const rgb bar = over_black(known::hsv_340_250, 0.9f);
    EXPECT_TRUE(near(pixel(400, 289), bar));
    EXPECT_TRUE(near(pixel(400, 291), bar));
    EXPECT_EQ(pixel(400, 288), black);
    EXPECT_EQ(pixel(400, 292), black);
    const box at_0_20{0, 10, 3, 30};
    const auto second = grab(at_0_20);
    EXPECT_EQ(second, alone(game::grid_image, 0, 20, hud_blue(), 1, at_0_20));
    EXPECT_GT(lit_count(second), 4);
}

class Field : public arena::arena_test {};

// Nothing sets a colour or alpha before the grid marks: they show in whatever
// the end of the previous frame left.
TEST_F(Field, GridMarksTakeTheColourAndAlphaThePreviousFrameLeft) {
    const auto s = arena::place_human(1000, 1000, 90, 0); // view (600, 700)
    arena::parked(arena::far_corner, arena::far_corner);
    const struct {
        rgb colour;
        float alpha;
    } cases[] = {{{255, 0, 0}, 0.5f}, {{0, 255, 0}, 1.0f}, {{200, 100, 255}, 0.3f}};
    // The mark at arena (1200, 1200), on screen (600, 500).
    const box around{592, 492, 608, 508};
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.colour << " at " << c.alpha);
        draw::set_color(c.colour.r, c.colour.g, c.colour.b);
        draw::set_alpha(c.alpha);
        frame();
        const auto seen = grab(around);
        EXPECT_EQ(seen, alone(game::grid_image, 600, 500, c.colour, c.alpha, around));
        EXPECT_GT(lit_count(seen), 20);
    }
    // Left to itself, a play frame leaves the score's blue at alpha 1.
    frame();
    const auto seen = grab(around);
    EXPECT_EQ(seen, alone(game::grid_image, 600, 500, hud_blue(), 1, around));
    EXPECT_EQ(s->x, 1000.0f);
}

// The radar shrinks the arena by 18.75 into the square from 4 to 132 on the
// screen: every ship an arrow pointing along its heading, the player's white,
// an enemy's in its own hue at value 200, and every glyph a green pixel.
TEST_F(Field, TheRadarMapsTheArenaAndColoursItsArrows) {
    arena::place_human(600, 1800, 0, 0); // radar point (36, 100)
    const auto corner = arena::ship(0, 0, 0, 0);
    corner->hue = 200;
    const auto far_corner = arena::ship(2400, 2400, 0, 0);
    far_corner->hue = 200;
    const auto down = arena::ship(1200, 600, 90, 0); // radar point (68, 36)
    down->hue = 230;
    glyph::create(1200, 1200);
    frame();

    // The arrows lit in exactly their colour, opaque over the radar.
    const struct {
        rgb colour;
        int x, y;
    } flat[] = {
        {{255, 255, 255}, 36, 100}, {known::hsv_200_200, 4, 4}, {known::hsv_200_200, 132, 132}};
    std::vector<std::vector<rgb>> seen;
    std::vector<box> around;
    for (const auto& a : flat) {
        around.push_back({std::max(0, a.x - 8), std::max(0, a.y - 8), a.x + 8, a.y + 8});
        seen.push_back(grab(around.back()));
    }
    const box turned{56, 24, 80, 48};
    const auto turned_seen = grab(turned);
    const rgb background = over_black({0, 0, 100}, 0.5f);
    const int a = static_cast<int>(0.5f * 255.0f);
    auto line_over = [a](int under) { return (255 * a + under * (255 - a)) / 255; };
    // The glyph at the arena's centre: one green pixel at (68, 68).
    const rgb green{49, 250, 49};
    EXPECT_EQ(pixel(68, 68), green);
    for (auto [x, y] : {std::pair{67, 68}, {69, 68}, {68, 67}, {68, 69}})
        EXPECT_TRUE(near(pixel(x, y), background, 1));
    // The radar's own half-transparent background and white frame.
    EXPECT_TRUE(near(pixel(100, 60), background, 1));
    EXPECT_TRUE(near(pixel(60, 131), {line_over(0), line_over(0), line_over(background.b)}));
    EXPECT_EQ(pixel(60, 132), black);
    EXPECT_EQ(pixel(60, 3), black);

    for (std::size_t i = 0; i < std::size(flat); ++i) {
        SCOPED_TRACE(::testing::Message() << "arrow at " << flat[i].x << ", " << flat[i].y);
        const auto want = alone(game::arrow, static_cast<float>(flat[i].x),
                                static_cast<float>(flat[i].y), flat[i].colour, 1, around[i]);
        auto only = [&](std::vector<rgb> px) {
            for (rgb& p : px)
                if (p != flat[i].colour) p = black;
            return px;
        };
        EXPECT_EQ(only(seen[i]), only(want));
        EXPECT_GT(lit_count(only(want)), 20);
        // Centred on its radar point's pixel: the picture's rows 2 to 6 lie
        // from 2 above it to 2 below, its tip 4 pixels to the right.
        const box lit = spanned(only(seen[i]), around[i], black);
        EXPECT_EQ(lit.top, flat[i].y - 2);
        EXPECT_EQ(lit.bottom, flat[i].y + 2);
        EXPECT_EQ(lit.right, flat[i].x + 4);
    }
    // Heading 90: the arrow points down the screen, 9 pixels tall.
    const box down_seen = spanned(turned_seen, turned, background);
    expect_same_box(
        down_seen,
        spanned(alone(game::arrow, 68, 36, known::hsv_230_200, 1, turned, 90), turned, black));
    EXPECT_EQ(down_seen.bottom - down_seen.top, 8);
}

// The score has no alpha of its own: it keeps the radar's. Each plotted ship
// or glyph sets 1; with nothing to plot, the radar background's 0.5 remains.
TEST_F(Field, TheScoreIsOpaqueOnlyWhenTheRadarPlottedSomething) {
    const int w = [] {
        draw::set_font(game::title_font);
        return draw::text_width("Score: 0");
    }();
    // The brightest blue of the score's and the kills' lines.
    auto brightest = [w](int top) {
        int best = 0;
        for (int y = top + 6; y < top + 32; ++y)
            for (int x = 160; x < 160 + w; ++x)
                best = std::max(best, pixel(x, y).b);
        return best;
    };
    const int full = hud_blue().b, half = over_black(hud_blue(), 0.5f).b;

    // Ships and glyphs: a view whose grid marks stay clear of the text.
    arena::place_human(1000, 1170, 0, 0);
    arena::parked(arena::far_corner, arena::far_corner);
    glyph::create(50, 50);
    frame();
    EXPECT_EQ(draw::alpha(), 1.0f);
    EXPECT_NEAR(brightest(0), full, 1);
    EXPECT_NEAR(brightest(32), full, 1);

    // A glyph alone.
    arena::empty_arena();
    game::viewx = game::viewy = 0;
    draw::set_origin(0, 0);
    glyph::create(50, 50);
    frame();
    EXPECT_EQ(draw::alpha(), 1.0f);
    EXPECT_NEAR(brightest(0), full, 1);

    // The frame in which Escape abandons the game: every list is emptied at
    // its start, and its radar has nothing to show.
    arena::place_human(1000, 1170, 0, 0);
    arena::parked(arena::far_corner, arena::far_corner);
    frame();
    inject::press(key::escape);
    frame();
    inject::release(key::escape);
    EXPECT_EQ(game::mode, 0);
    EXPECT_EQ(draw::alpha(), 0.5f);
    EXPECT_NEAR(brightest(0), half, 1);
    EXPECT_NEAR(brightest(32), half, 1);
}

} // namespace
