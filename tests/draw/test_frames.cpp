// Whole frames of the drawing layer, drawn by the game's rasterizer and by
// SDL's software renderer from the very same calls: every kind of drawing
// around the screen's edges, every frame of the kept recorded games, and a
// long run of the title screen must come out the same to the byte.
#include "draw/draw.h"
#include "draw/internal.h"
#include "draw/raster.h"
#include "draw/shapes.h"
#include "platform/assets.h"
#include "shell/playback.h"
#include "shell/replay.h"
#include "shell/shell.h"
#include "support/harness.h"
#include "support/sdl_replay.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// Hands every call to both; compares their frames at each clear (where one
// frame ends and the next begins) and whenever asked.
class both_drawings final : public raster::target {
  public:
    raster::canvas mine;
    harness::sdl_replay sdl;
    std::size_t frames = 0, differing = 0;
    std::string first; // where and how the first differing frame differed

    // Judges the frame both sides hold now. Each differing frame is counted, but only the first is
    // described, since later ones often follow from it.
    void compare() {
        ++frames;
        const std::vector<std::uint32_t> want = sdl.frame();
        // The comparison takes its length from SDL's frame, so the canvas must hold at least as
        // many pixels.
        const std::uint32_t* got = mine.pixels();
        if (std::equal(want.begin(), want.end(), got)) return;
        if (differing++ != 0) return;
        std::size_t i = 0, n = 0;
        // Counts the differing pixels in n and keeps the index of the first in i; n goes up only
        // where the pixels differ, so i is set once. With rows of 800, index 1605 is reported as
        // (5, 2).
        for (std::size_t k = 0; k < want.size(); ++k)
            if (want[k] != got[k] && n++ == 0) i = k;
        char s[160];
        std::snprintf(s, sizeof s,
                      "frame %zu: %zu pixels differ, first at (%zu, %zu): %06x, SDL %06x", frames,
                      n, i % raster::width, i / raster::width, got[i], want[i]);
        first = s;
    }
    void clear(raster::rgba c) override {
        // Must come before the two clears, which wipe the finished frame. The first clear
        // therefore compares what both sides hold before anything is drawn.
        compare();
        mine.clear(c);
        sdl.clear(c);
    }
    void points(std::span<const raster::fpoint> p, raster::rgba c) override {
        mine.points(p, c);
        sdl.points(p, c);
    }
    void geometry(std::span<const raster::vertex> v, std::span<const int> indices,
                  bool blend) override {
        mine.geometry(v, indices, blend);
        sdl.geometry(v, indices, blend);
    }
    void copy(const raster::picture& pic, const raster::rect& src, const raster::frect& dst,
              double angle, raster::fpoint centre, raster::rgba mod) override {
        mine.copy(pic, src, dst, angle, centre, mod);
        sdl.copy(pic, src, dst, angle, centre, mod);
    }
};

// The drawing layer draws into both for as long as it lives.
struct drawing_into_both {
    both_drawings& both;
    // Keeps a reference and hands out its address, so the both_drawings must be declared first and
    // outlive this object.
    explicit drawing_into_both(both_drawings& b) : both(b) { draw::internal::redirect(&both); }
    ~drawing_into_both() {
        draw::internal::redirect(nullptr);
        // No clear follows the last frame, so without this call it would go unchecked.
        both.compare();
    }
};

class FramesLikeSDL : public harness::display_test {
  protected:
    void SetUp() override {
        harness::display_test::SetUp();
        // A fatal failure in the base SetUp returns only from that function, so it has to be asked
        // about here before loading anything.
        if (HasFatalFailure()) return;
        asset_store::register_embedded();
        ship = load_image(asset_store::open("incbin::ship_image.png"));
        arrow = load_image(asset_store::open("incbin::arrow.png"));
        grid = load_image(asset_store::open("incbin::grid_point.png"));
        big = load_font(asset_store::open("incbin::1900805.ttf"), 32);
        small = load_font(asset_store::open("incbin::arial.ttf"), 14);
        ASSERT_TRUE(ship.data && arrow.data && grid.data && big.data && small.data);
    }
    image ship, arrow, grid;
    font big, small;
};

TEST_F(FramesLikeSDL, EveryKindOfDrawingAroundTheScreensEdges) {
    both_drawings both;
    ASSERT_TRUE(both.sdl.ok());
    {
        // The inner block ends this object's life before the counters are read, so the last frame
        // is among them.
        const drawing_into_both into(both);
        const struct {
            float ox, oy, rotation;
        } views[] = {{0, 0, 0},       {-1200.5f, -900.25f, 0}, {-10, -10, 0},
                     {-795, -595, 0}, {400, 300, 0},           {0, 0, 30},
                     {0, 0, 90},      {-600, -400, 200},       {-2000.75f, -0.5f, 0}};
        for (const auto& v : views) {
            // Each view makes two frames, one for each setting, and SDL must match both.
            for (bool shortcuts : {true, false}) {
                draw::set_shortcuts(shortcuts);
                draw::reset_state();
                draw::set_clear_color(10, 20, 30);
                draw::clear();
                draw::set_origin(v.ox, v.oy);
                draw::set_rotation(v.rotation);
                draw::set_alpha(0.75f);
                // With the origin at 0, 799 is the last column on the screen and 800 the first
                // beyond it. Each value gives an upright line and one that slopes to three
                // quarters of its height: 800 falls to 600.
                for (float e : {0.0f, 799.0f, 800.0f, 2399.0f})
                    draw::line(e, -20, e, 2420), draw::line(-20, e, 2420, e * 0.75f);
                draw::line(-50, -30, 2450, 1830);
                for (int i = 0; i < 120; ++i) {
                    const float x = static_cast<float>(i * 41 % 2400 - 30),
                                y = static_cast<float>(i * 97 % 1800 - 30);
                    // With i up to 119, red runs from 250 down to 131 and green from 49 up to 168,
                    // so neither leaves 0 to 255.
                    draw::set_color(250 - i, 49 + i, 116);
                    // Runs through nine steps from 0 (i = 0) to 1 (i = 8), so both fully
                    // transparent and fully opaque drawing occur.
                    draw::set_alpha(static_cast<float>(i % 9) / 8);
                    draw::point(x + 2, y + 20);
                    draw::line(x, y, x + 9, y + 4);
                    draw::rect(x - 7, y - 5, 30 + i % 5, 20);
                    draw::ellipse(x + 20, y + 20, 26 + i % 7, 14);
                    // Leaves its last side's colour behind, which then tints the image and the
                    // text below.
                    drawngon(x + 60, y, 5, 16, static_cast<float>(i * 13), 0, 0, 0, 15, 183, 36,
                             90);
                    draw::set_rotation(static_cast<float>(i * 37) + v.rotation);
                    draw::image(i % 3 == 0 ? ship : i % 3 == 1 ? arrow : grid, x, y);
                    // The image's own turn must not carry over to the text or to the next round's
                    // shapes.
                    draw::set_rotation(v.rotation);
                    draw::set_font(i % 2 ? big : small);
                    draw::text("Score: 1234567890 Kills", x - 40, y + 10);
                }
                // The title's veil: a blended box over the whole screen.
                draw::set_origin(0, 0);
                draw::set_rotation(0);
                draw::set_color(0, 0, 0);
                // At this alpha 0.4 of what lies beneath stays, so a channel of 250 ends near 100
                // and every pixel of the frame passes through blending.
                draw::set_alpha(0.6f);
                draw::rect(0, 0, 800, 600);
            }
        }
        // The loop ends with the shortcuts off, and the setting would outlast this test.
        draw::set_shortcuts(true);
    }
    // Nine views with two settings make 18 clears, each comparing once, and the end of
    // drawing_into_both adds the nineteenth.
    EXPECT_EQ(both.frames, 19u);
    EXPECT_EQ(both.differing, 0u) << both.first;
}

class GameFramesLikeSDL : public harness::game_test {};

TEST_F(GameFramesLikeSDL, ALongRunOfTheTitleScreen) {
    both_drawings both;
    ASSERT_TRUE(both.sdl.ok());
    {
        const drawing_into_both into(both);
        // If this assertion fails the test returns at once, but the destructor still takes the
        // drawing layer off the local object.
        for (int i = 0; i < 3000; ++i)
            ASSERT_EQ(shell::title_frame(), shell::frame_result::go_on);
    }
    EXPECT_GE(both.frames, 3000u);
    EXPECT_EQ(both.differing, 0u) << both.first;
}

class KeptRecordingFrames : public harness::game_test,
                            public ::testing::WithParamInterface<std::string> {};

TEST_P(KeptRecordingFrames, EveryFrameLikeSDL) {
    replay::recording r;
    std::string error;
    ASSERT_TRUE(
        replay::load(std::string(VOLTRANE_REPLAY_DIR) + "/" + GetParam() + ".vrec", r, error))
        << error;
    // The game has to start from the recording's own seed, or the replayed input would meet a
    // different game.
    restart(r.seed);
    both_drawings both;
    ASSERT_TRUE(both.sdl.ok());
    // Declared outside the block so that the result can be checked after the last frame is
    // compared.
    replay::playback p;
    {
        const drawing_into_both into(both);
        p = replay::play_back(r);
    }
    // A game that strayed from its recording could still look the same in both renderers, so the
    // pixel comparison alone would not show it.
    EXPECT_FALSE(p.diverged) << p.why;
    EXPECT_GE(both.frames, r.last_frame);
    EXPECT_EQ(both.differing, 0u) << both.first;
}

// Gives each recording's name without directory or extension; the test puts both back to find the
// file.
std::vector<std::string> recordings() {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(VOLTRANE_REPLAY_DIR))
        if (e.path().extension() == ".vrec") names.push_back(e.path().stem().string());
    // Directory order is unspecified; sorting keeps the order of the tests steady.
    std::sort(names.begin(), names.end());
    return names;
}

// The file's name becomes the test's name, so GoogleTest needs it to be made of letters, digits
// and underscores only.
INSTANTIATE_TEST_SUITE_P(Kept, KeptRecordingFrames, ::testing::ValuesIn(recordings()),
                         [](const auto& info) { return info.param; });

} // namespace
