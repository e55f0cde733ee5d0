// The drawing layer's shortcuts (skipping what is off screen, sending runs of
// points together, filling opaque shapes without blending, working out a
// skipped shape's colour only when it is used) must not change a single
// pixel, nor the drawing state the next drawing inherits. Each case draws the
// same thing with them on and off and compares whole frames.
#include "draw/draw.h"
#include "draw/frame.h"
#include "draw/renderer_test.h"
#include "draw/shapes.h"
#include "objects/glyph.h"
#include "objects/player.h"
#include "platform/assets.h"
#include "platform/keys.h"
#include "shell/digest.h"
#include "support/harness.h"
#include "world/state.h"

#include <cstdint>
#include <functional>
#include <gtest/gtest.h>
#include <random>
#include <string>
#include <vector>

namespace {

struct frame_and_state {
    std::vector<std::uint32_t> pixels;
    draw::rgb color{};
};

// Draws `scene` on a cleared screen with the shortcuts on or off.
frame_and_state drawn(const std::function<void()>& scene, bool shortcuts) {
    draw::set_shortcuts(shortcuts);
    draw::reset_state();
    draw::clear();
    scene();
    frame_and_state out;
    out.color = draw::color();
    out.pixels = frame::read_pixels();
    draw::set_shortcuts(true);
    return out;
}

// The first pixel where the frames differ, as "(x, y): a vs b", or "".
std::string first_difference(const std::vector<std::uint32_t>& a,
                             const std::vector<std::uint32_t>& b) {
    for (std::size_t i = 0; i < a.size() && i < b.size(); ++i)
        if (a[i] != b[i]) {
            char s[96];
            std::snprintf(s, sizeof s, "(%zu, %zu): %06x with, %06x without", i % frame::width,
                          i / frame::width, a[i], b[i]);
            return s;
        }
    return a.size() == b.size() ? "" : "sizes differ";
}

class DrawShortcuts : public harness::renderer_test {
  protected:
    void SetUp() override {
        harness::renderer_test::SetUp();
        if (HasFatalFailure()) return;
        asset_store::register_embedded();
        ship = load_image(asset_store::open("incbin::ship_image.png"));
        arrow = load_image(asset_store::open("incbin::arrow.png"));
        text_font = load_font(asset_store::open("incbin::1900805.ttf"), 32);
        ASSERT_TRUE(ship.data && arrow.data && text_font.data);
    }
    void TearDown() override {
        ship = {};
        arrow = {};
        text_font = {};
        harness::renderer_test::TearDown();
    }
    void expect_same(const std::function<void()>& scene, const std::string& what) {
        const frame_and_state with = drawn(scene, true);
        const frame_and_state without = drawn(scene, false);
        EXPECT_EQ(first_difference(with.pixels, without.pixels), "") << what;
        EXPECT_EQ(with.color.r, without.color.r) << what;
        EXPECT_EQ(with.color.g, without.color.g) << what;
        EXPECT_EQ(with.color.b, without.color.b) << what;
        // The scene must have drawn something, or the comparison shows nothing.
        bool any = false;
        for (std::uint32_t p : with.pixels)
            any = any || p != 0;
        EXPECT_TRUE(any) << what << ": nothing drawn";
    }
    image ship, arrow;
    font text_font;
};
VOLTRANE_ON_EVERY_RENDERER(DrawShortcuts);

// Everything the game draws, around and across every edge of the screen and
// wholly off it, seen through drawing origins that put the same arena
// positions in different places.
TEST_P(DrawShortcuts, EveryKindOfDrawingAtTheScreensEdgesLightsTheSamePixels) {
    const struct {
        float ox, oy, rotation;
    } views[] = {{0, 0, 0},         {-1200.5f, -900.25f, 0}, {-10, -10, 0},
                 {-795, -595, 0},   {400, 300, 0},           {0, 0, 30},
                 {-600, -400, 200}, {-2000.75f, -0.5f, 0}};
    for (const auto& v : views) {
        auto scene = [&] {
            draw::set_origin(v.ox, v.oy);
            draw::set_rotation(v.rotation);
            // The arena's border and long sloped lines, most of them off screen.
            draw::set_alpha(0.75f);
            draw::line(0, 0, 0, 2400);
            draw::line(0, 0, 2400, 0);
            draw::line(2399, 0, 2399, 2399);
            draw::line(0, 2399, 2399, 2399);
            draw::line(-50, -30, 2450, 1830);
            draw::line(1900, -20, 150, 1700);
            // Trails: short segments of one colour that share end pixels, in a
            // grid across the whole arena, and points.
            draw::set_color(250, 49, 116);
            for (int i = 0; i < 60; ++i) {
                draw::set_alpha(static_cast<float>(i % 7 + 1) / 7);
                const float x = static_cast<float>(i * 41 % 2400),
                            y = static_cast<float>(i * 97 % 2400);
                draw::line(x, y, x + 9, y + 4);
                draw::line(x + 9, y + 4, x + 15, y - 3);
                draw::point(x + 2, y + 20);
                draw::point(x + 2, y + 20);
            }
            // Filled shapes opaque and blended, crossing the edges.
            for (int i = 0; i < 40; ++i) {
                const float x = static_cast<float>(i * 61 % 2400),
                            y = static_cast<float>(i * 53 % 2400);
                draw::set_alpha(i % 3 == 0 ? 0.5f : 1.0f);
                draw::set_color(40 + i * 5, 200 - i * 3, 90);
                draw::rect(x - 7, y - 5, 30, 20);
                draw::ellipse(x + 20, y + 20, 26, 14);
                drawngon(x + 60, y, 5, 16, static_cast<float>(i * 13), 0, 0, 0, 15, 183, 36, 90);
            }
            // Turned images and text across the edges.
            draw::set_alpha(1);
            for (int i = 0; i < 30; ++i) {
                const float x = static_cast<float>(i * 83 % 2400),
                            y = static_cast<float>(i * 71 % 2400);
                draw::set_rotation(static_cast<float>(i * 37));
                draw::image(ship, x, y);
                draw::image(arrow, x + 30, y);
                draw::set_rotation(v.rotation);
                draw::text("Score: 100", x - 40, y + 10);
            }
            // A glyph off screen last: the colour it leaves is what comes next.
            drawngon(-5000, -5000, 5, 16, 37, 0, 0, 0, 15, 183, 36, 90);
            draw::set_rotation(0);
            draw::set_origin(0, 0);
        };
        expect_same(scene, "origin (" + std::to_string(v.ox) + ", " + std::to_string(v.oy) +
                               "), turned " + std::to_string(v.rotation));
    }
}

// A run of points handed over at once (the radar's glyph dots) lights what the
// same points drawn one by one light, shortcuts on or off: across and beyond
// every edge, at fractional positions, twice on one pixel (blended twice),
// among shapes held back before and after, and a run wholly off screen.
TEST_P(DrawShortcuts, PointsHandedOverTogetherLightWhatEachPointWould) {
    std::vector<float> run;
    for (int i = 0; i < 300; ++i) {
        run.push_back(static_cast<float>(i * 37 % 830) - 15.5f);
        run.push_back(static_cast<float>(i * 53 % 640) - 20.25f);
    }
    run.insert(run.end(), {0, 0, 0, 0, 799.9f, 599.9f, -0.5f, 3, 800, 3, 5, 600, 5, -1});
    const std::vector<float> off = {-40, 10, 900, 10, 10, -3, 10, 700};
    // Ending on a point that shows, and on a lone one.
    const std::vector<float> last_shows = {900, 10, 60.5f, 70.25f}, lone = {333.5f, 222};
    for (float ox : {0.0f, -0.5f, 13.75f}) {
        auto scene = [&](bool together) {
            return [&, together] {
                draw::set_origin(ox, 0);
                draw::set_alpha(0.6f);
                draw::set_color(200, 40, 90);
                draw::rect(100, 100, 50, 30);
                for (const auto& points : {run, off, last_shows, lone}) {
                    if (together)
                        draw::points(points);
                    else
                        for (std::size_t i = 0; i + 1 < points.size(); i += 2)
                            draw::point(points[i], points[i + 1]);
                }
                draw::set_alpha(1);
                draw::ellipse(120, 90, 40, 40);
                draw::set_origin(0, 0);
            };
        };
        const frame_and_state one_by_one = drawn(scene(false), true);
        for (bool shortcuts : {true, false})
            EXPECT_EQ(first_difference(drawn(scene(true), shortcuts).pixels, one_by_one.pixels), "")
                << "origin x " << ox << (shortcuts ? ", shortcuts on" : ", shortcuts off");
    }
}

// A shape is skipped only where it could light no pixel: around each edge of
// the screen, at quarter-pixel steps and through origins with fractions, a
// glyph said not to show lights nothing when drawn with the shortcuts off,
// and one said to show lies close to the screen.
TEST_P(DrawShortcuts, AShapeSaidNotToShowLightsNoPixel) {
    int skipped = 0;
    for (float ox : {0.0f, -0.5f, 300.25f})
        for (int k = -100; k <= 100; ++k) {
            const float near_edge = static_cast<float>(k) / 4;
            const float places[][2] = {{near_edge - 17 - ox, 300},
                                       {near_edge + 817 - ox, 300},
                                       {400 - ox, near_edge - 17},
                                       {400 - ox, near_edge + 617}};
            for (const auto& at : places) {
                draw::set_origin(ox, 0);
                const bool shows = draw::might_show(at[0], at[1], 16);
                const float sx = at[0] + ox, sy = at[1];
                draw::set_origin(0, 0);
                EXPECT_TRUE(!shows || (sx > -21 && sx < 821 && sy > -21 && sy < 621))
                    << "said to show at (" << sx << ", " << sy << ")";
                if (shows) continue;
                ++skipped;
                const frame_and_state lit = drawn(
                    [&] {
                        // Turned so that a corner reaches the full radius
                        // on each side in turn.
                        draw::set_origin(ox, 0);
                        for (float turned : {0, 90, 180, 270})
                            drawngon(at[0], at[1], 5, 16, turned, 0, 0, 0, 15, 183, 36, 90);
                        draw::set_origin(0, 0);
                    },
                    false);
                bool any = false;
                for (std::uint32_t p : lit.pixels)
                    any = any || p != 0;
                EXPECT_FALSE(any) << "skipped at (" << sx << ", " << sy << ") but lights a pixel";
            }
        }
    EXPECT_GT(skipped, 100); // the test looked at places that are skipped
}

// A side's shading is kept from one drawing to the next (with the shortcuts
// on) under the exact differences its heading is worked out from: polygons of
// every side count the game could use, across the whole arena at whole and
// fractional positions (the corners' rounding changes with the size of the
// coordinates), at every whole degree and some between, lit from every
// quarter and from just beside one, the light's own heading and its opposite
// (where the share folds back). Each is drawn twice, the second time from
// what the first one kept, and every side's colour must be its own.
TEST_P(DrawShortcuts, ASidesKeptShadingIsTheOneItsOwnHeadingGives) {
    const float arena[] = {0.5f, 3, 15.75f, 100, 511.5f, 777, 1023, 1024.25f, 2047, 2048, 2399};
    const int lights[] = {90, 0, 270, -90, 180, 89, 91, 377};
    const float radii[] = {16, 5.5f, 40};
    int scene_number = 0;
    for (int sides = 3; sides <= 8; ++sides)
        for (const float radius : radii) {
            const float cell = 2 * radius + 8;
            const int across = static_cast<int>(800 / cell), down = static_cast<int>(600 / cell);
            auto scene = [&] {
                int k = 0;
                for (int row = 0; row < down; ++row)
                    for (int col = 0; col < across; ++col, ++k) {
                        // Arena positions (and the fraction of each) by turns;
                        // the origin brings each into its own cell of the screen.
                        const float ax = arena[k % 11] + static_cast<float>(k % 3) * 0.125f;
                        const float ay = arena[(k / 11 + k) % 11];
                        draw::set_origin((static_cast<float>(col) + 0.5f) * cell - ax,
                                         (static_cast<float>(row) + 0.5f) * cell - ay);
                        const float rotation = k % 4 == 3 ? static_cast<float>(k) * 7.3f
                                                          : static_cast<float>((k * 7) % 360);
                        const int light = lights[k % 8];
                        for (int twice = 0; twice < 2; ++twice)
                            drawngon(ax, ay, static_cast<float>(sides), radius, rotation, 0, 0, 0,
                                     15, 183, 36, light);
                    }
                draw::set_origin(0, 0);
            };
            expect_same(scene, "scene " + std::to_string(scene_number++) + ": " +
                                   std::to_string(sides) + " sides, radius " +
                                   std::to_string(radius));
        }
    // Sides whose headings lie exactly on the light, across it and on its
    // opposite: a square unturned and turned by a whole quarter, and colours
    // whose blend lands on a whole number there (15 - 15 * 0.5 is 7.5).
    for (const float rotation : {0.0f, 45.0f, 90.0f, 270.0f})
        for (const int light : {0, 90, 180, 270, 45})
            expect_same(
                [&] {
                    for (int twice = 0; twice < 2; ++twice)
                        drawngon(400, 300, 4, 100, rotation, 0, 0, 0, 15, 30, 255, light);
                },
                "square turned " + std::to_string(rotation) + ", light " + std::to_string(light));
    // One pentagon, the same place in the arena and the same turn, so the
    // same differences every time, lit from 360 light directions of either
    // sign and far apart (many turns from one another): lights that meet in
    // one of the kept places must not be taken for each other.
    expect_same(
        [] {
            for (int k = 0; k < 360; ++k) {
                draw::set_origin(static_cast<float>(k % 24) * 33 + 16 - 1500.25f,
                                 static_cast<float>(k / 24) * 40 + 20 - 733);
                drawngon(1500.25f, 733, 5, 12, 17, 0, 0, 0, 15, 183, 36, k * 7919 - 1400000);
            }
            draw::set_origin(0, 0);
        },
        "a pentagon lit from 360 directions");
}

// A shape skipped off screen leaves its last side's colour to whatever comes
// next: the next shape, an image's tint, a point, or a query of the colour.
TEST_P(DrawShortcuts, AShapeSkippedOffScreenLeavesItsColourToTheNextDrawing) {
    const std::function<void()> users[] = {
        [] { draw::rect(100, 100, 40, 40); },
        [this] { draw::image(ship, 300, 300); },
        [] { draw::line(10, 500, 700, 520); },
        [this] {
            draw::set_font(text_font);
            draw::text("Kills: 3", 200, 200);
        },
    };
    int n = 0;
    for (const auto& use : users) {
        for (float rotation : {0.0f, 37.5f, 71.0f, 144.25f}) {
            expect_same(
                [&] {
                    drawngon(3000, 3000, 5, 16, rotation, 0, 0, 0, 15, 183, 36, 90);
                    use();
                },
                "user " + std::to_string(n) + ", rotation " + std::to_string(rotation));
            // Across the left edge: the sides off the screen are skipped,
            // the last of them among them at some turns, and the last
            // side's colour is still the one left.
            expect_same(
                [&] {
                    drawngon(-40, 300, 5, 60, rotation, 0, 0, 0, 15, 183, 36, 90);
                    use();
                },
                "user " + std::to_string(n) + " after a polygon across the edge, rotation " +
                    std::to_string(rotation));
        }
        ++n;
    }
    // A set_color after a skipped shape is what counts.
    draw::reset_state();
    drawngon(-3000, 300, 5, 16, 10, 0, 0, 0, 15, 183, 36, 90);
    draw::set_color(1, 2, 3);
    EXPECT_EQ(draw::color().r, 1);
    EXPECT_EQ(draw::color().g, 2);
    EXPECT_EQ(draw::color().b, 3);
}

// The whole game, frame by frame, with glyphs piled up over the arena: every
// frame's pixels and the game itself are the same with the shortcuts off.
class GameShortcuts : public harness::game_test {};

std::vector<std::uint64_t> play_and_hash(bool shortcuts, std::vector<std::uint64_t>& digests) {
    draw::set_shortcuts(shortcuts);
    std::vector<std::uint64_t> hashes;
    std::mt19937 scatter(7);
    std::uniform_int_distribution<int> where(0, 2400);
    for (int i = 0; i < 400; ++i)
        glyph::create(where(scatter), where(scatter));
    inject::press(key::space);
    shell::step();
    for (int f = 0; f < 420; ++f) {
        const int phase = f % 160;
        if (phase == 0) inject::press(key::left);
        if (phase == 50) inject::release(key::left);
        if (phase == 80) inject::press(key::right);
        if (phase == 130) inject::release(key::right);
        if (auto human = player_list.front(); human && human->controllable == 1) human->HP = 6;
        shell::step();
        std::uint64_t h = 0xcbf29ce484222325ULL;
        for (std::uint32_t p : frame::read_pixels()) {
            h ^= p;
            h *= 0x100000001b3ULL;
        }
        hashes.push_back(h);
        if (f % 60 == 0) digests.push_back(shell::game_digest());
    }
    inject::release(key::space);
    draw::set_shortcuts(true);
    return hashes;
}

TEST_F(GameShortcuts, EveryFrameOfAFightAmongPiledUpGlyphsIsTheSame) {
    std::vector<std::uint64_t> digests_with, digests_without;
    const auto with = play_and_hash(true, digests_with);
    restart(1700000000123ULL);
    const auto without = play_and_hash(false, digests_without);
    ASSERT_EQ(with.size(), without.size());
    for (std::size_t f = 0; f < with.size(); ++f)
        ASSERT_EQ(with[f], without[f]) << "frame " << f << " differs";
    EXPECT_EQ(digests_with, digests_without);
    // The fight was a fight: glyphs were collected along the way.
    EXPECT_LT(glyph_list.size(), 400u + 19u);
}

} // namespace
