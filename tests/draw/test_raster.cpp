// The game's rasterizer against SDL's software renderer: the same primitive
// calls, over the same busy background, must give the same frame to the byte,
// for every kind of drawing across and around the screen's edges, with each of
// the blending loops this machine has.
#include "draw/draw.h"
#include "draw/internal.h"
#include "draw/raster.h"
#include "platform/assets.h"
#include "platform/display.h"
#include "platform/sdl_internal.h"
#include "support/harness.h"
#include "support/sdl_replay.h"

#include <SDL.h>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <random>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace {

using raster::fpoint;
using raster::rgba;
using raster::vertex;

std::string simd_name(const ::testing::TestParamInfo<raster::simd>& info) {
    switch (info.param) {
    case raster::simd::scalar:
        return "scalar";
    case raster::simd::sse2:
        return "sse2";
    case raster::simd::avx2:
        return "avx2";
    }
    return "?";
}

class RasterOracle : public ::testing::TestWithParam<raster::simd> {
  protected:
    void SetUp() override {
        if (GetParam() > raster::best_simd()) GTEST_SKIP() << "not on this machine";
        raster::use_simd(GetParam());
        harness::open_headless_display();
        if (HasFatalFailure()) return;
        asset_store::register_embedded();
        for (const char* name :
             {"incbin::ship_image.png", "incbin::arrow.png", "incbin::grid_point.png"}) {
            images.push_back(load_image(asset_store::open(name)));
            ASSERT_TRUE(images.back().data) << name;
        }
        fonts.push_back(load_font(asset_store::open("incbin::1900805.ttf"), 32));
        fonts.push_back(load_font(asset_store::open("incbin::arial.ttf"), 14));
        for (const font& f : fonts)
            ASSERT_TRUE(f.data);
        ref = std::make_unique<harness::sdl_replay>();
        ASSERT_TRUE(ref->ok()) << SDL_GetError();
        busy_background();
    }
    void busy_background() {
        // Every pixel different, every channel value met: blends show their
        // rounding everywhere.
        std::mt19937 noise(7);
        bg.assign(static_cast<std::size_t>(raster::width) * raster::height, 0u);
        for (auto& p : bg)
            p = noise() & 0xffffffu;
        std::copy(bg.begin(), bg.end(), mine.pixels());
        ref->set_frame(bg.data());
    }
    void TearDown() override {
        ref.reset();
        images.clear();
        fonts.clear();
        display::close();
        SDL_Quit();
        raster::use_simd(raster::best_simd());
    }

    // The same calls to both.
    void both(const std::function<void(raster::target&)>& calls) {
        calls(mine);
        calls(*ref);
    }
    // Whole frames compared; says where and by how much they first differ.
    void expect_same(const std::string& what) {
        const std::vector<std::uint32_t> want = ref->frame();
        // Read as the display reads it: nothing written, so what the canvas
        // knows of its memory carries on into the next frame.
        const std::uint32_t* got = std::as_const(mine).pixels();
        // Something was drawn at all.
        EXPECT_NE(want, bg) << what << ": SDL drew nothing";
        std::size_t differing = 0, first = 0;
        for (std::size_t i = 0; i < want.size(); ++i)
            if ((got[i] & 0xffffffu) != want[i] && differing++ == 0) first = i;
        if (differing == 0) return;
        char s[160];
        std::snprintf(s, sizeof s, "%zu pixels differ, first at (%zu, %zu): %06x, SDL %06x",
                      differing, first % raster::width, first / raster::width,
                      got[first] & 0xffffffu, want[first]);
        ADD_FAILURE() << what << ": " << s;
    }

    // As the drawing layer hands it over: with its lit columns, so that a
    // copy across the screen's edges looks only at those (the fonts'
    // atlases go without).
    raster::picture picture_of(const image& img) const {
        return {img.data->pixels.data(), img.width, img.height, img.data->lit.data()};
    }
    raster::picture atlas_of(const font& f) const {
        return {f.data->atlas_pixels.data(), f.data->atlas_w, f.data->atlas_h};
    }
    // The ship's picture, whole and unturned, with its top-left corner at (x, y).
    std::function<void(raster::target&)> ship_at(float x, float y, rgba mod) const {
        const raster::picture ship = picture_of(images[0]);
        return [=](raster::target& t) {
            t.copy(ship, {0, 0, ship.w, ship.h},
                   {x, y, static_cast<float>(ship.w), static_cast<float>(ship.h)}, 0.0, {0, 0},
                   mod);
        };
    }
    // As the drawing layer fills a convex outline: a fan from its first corner.
    static void fan(std::vector<vertex>& v, std::vector<int>& idx, std::span<const fpoint> corners,
                    rgba c) {
        const int first = static_cast<int>(v.size());
        for (const fpoint& p : corners)
            v.push_back({p, c});
        for (int i = 1; i + 1 < static_cast<int>(corners.size()); ++i)
            idx.insert(idx.end(), {first, first + i, first + i + 1});
    }

    raster::canvas mine;
    std::vector<std::uint32_t> bg; // the background both start from
    std::unique_ptr<harness::sdl_replay> ref;
    std::vector<image> images;
    std::vector<font> fonts;
    std::mt19937 rng{12345};
    int any(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); }
    std::uint8_t byte() { return static_cast<std::uint8_t>(any(0, 255)); }
    // An alpha, often one of the ends where the blends take shortcuts.
    std::uint8_t alpha() {
        const int k = any(0, 9);
        return k == 0 ? 0 : k == 1 ? 255 : k == 2 ? 1 : k == 3 ? 254 : byte();
    }
};

TEST_P(RasterOracle, ClearAndPoints) {
    both([](raster::target& t) { t.clear({12, 200, 99, 255}); });
    expect_same("clear");
    busy_background();
    for (int round = 0; round < 200; ++round) {
        std::vector<fpoint> pts;
        const int n = any(1, 40);
        for (int i = 0; i < n; ++i) {
            // Whole and fractional positions, off every edge too; a point is
            // cut toward zero, so -0.5 lands on 0.
            const float fx = static_cast<float>(any(-8, 808)) + (any(0, 3) == 0 ? 0.5f : 0.0f);
            const float fy = static_cast<float>(any(-8, 608)) - (any(0, 3) == 0 ? 0.5f : 0.0f);
            pts.push_back({fx, fy});
        }
        const rgba c{byte(), byte(), byte(), alpha()};
        both([&](raster::target& t) { t.points(pts, c); });
    }
    expect_same("points");
    // Runs side by side along a row, as a line straight across makes them:
    // over both side edges, across blocks, off the top and bottom, into the
    // next row, with -0.5 starting on 0, and a pixel given twice.
    const struct {
        float x, y;
        int n;
    } runs[] = {{-5, 3, 12},  {790, 4, 20}, {-3, 10, 810}, {30, 11, 5},  {-0.5f, 12, 3},
                {10, -1, 50}, {10, 600, 9}, {797, 13, 6},  {400, 599, 1}};
    for (int round = 0; round < 4; ++round) {
        std::vector<fpoint> pts;
        for (const auto& r : runs)
            for (int i = 0; i < r.n; ++i)
                pts.push_back({r.x + static_cast<float>(i), r.y + static_cast<float>(round)});
        pts.push_back(pts.back());
        const rgba c{byte(), byte(), byte(), round == 0 ? std::uint8_t{255} : alpha()};
        both([&](raster::target& t) { t.points(pts, c); });
    }
    expect_same("runs of points");
    // Columns one under the other, as a line straight down makes them: off
    // the top and the bottom, off both sides, at both ends of the rows and of
    // a block, with -0.5 starting on row 0, one ending where a run along its
    // last row starts, one going on down the next column, and one point long.
    const struct {
        float x, y;
        int n;
    } columns[] = {{5, -7, 20},    {6, 590, 30},   {-1, 10, 40}, {800, 10, 40},
                   {0, 100, 50},   {799, 100, 50}, {15, 3, 9},   {16, 3, 9},
                   {20, -0.5f, 4}, {300, 0, 600},  {301, 40, 1}, {-30, -5, 3}};
    for (int round = 0; round < 4; ++round) {
        std::vector<fpoint> pts;
        for (const auto& col : columns)
            for (int i = 0; i < col.n; ++i)
                pts.push_back({col.x + static_cast<float>(round), col.y + static_cast<float>(i)});
        for (int i = 0; i < 5; ++i) // a column turning into a run along its last row
            pts.push_back(
                {400.0f + static_cast<float>(i == 4), 200.0f + static_cast<float>(std::min(i, 3))});
        for (int i = 0; i < 6; ++i) // down one column and on down the next
            pts.push_back({500.0f + static_cast<float>(i / 3), 50.0f + static_cast<float>(i)});
        const rgba c{byte(), byte(), byte(), round == 0 ? std::uint8_t{255} : alpha()};
        both([&](raster::target& t) { t.points(pts, c); });
    }
    expect_same("columns of points");
}

TEST_P(RasterOracle, BoxesAcrossAndAroundTheEdges) {
    struct box {
        float x, y, w, h;
    };
    const box boxes[] = {{0, 0, 800, 600},  {-5, -5, 20, 20},  {790, 590, 30, 30},
                         {-30, 100, 31, 5}, {799, 0, 1, 600},  {0, 599, 800, 1},
                         {400, 300, 0, 10}, {400, 300, 10, 0}, {-50, -50, 10, 10},
                         {810, 10, 10, 10}, {100, 610, 5, 5},  {300, 200, 1, 1},
                         {0, 168, 800, 64}, {-1, -1, 802, 602}};
    const std::uint8_t alphas[] = {0, 1, 2, 127, 128, 153, 200, 254, 255};
    for (const box& b : boxes)
        for (std::uint8_t a : alphas) {
            const rgba c{byte(), byte(), byte(), a};
            // Clockwise as the drawing layer makes them, and the other way round.
            const fpoint cw[] = {
                {b.x, b.y}, {b.x + b.w, b.y}, {b.x + b.w, b.y + b.h}, {b.x, b.y + b.h}};
            const fpoint ccw[] = {
                {b.x, b.y}, {b.x, b.y + b.h}, {b.x + b.w, b.y + b.h}, {b.x + b.w, b.y}};
            for (const auto* corners : {cw, ccw}) {
                std::vector<vertex> v;
                std::vector<int> idx;
                fan(v, idx, std::span<const fpoint>(corners, 4), c);
                both([&](raster::target& t) { t.geometry(v, idx, a != 255 || any(0, 1)); });
            }
        }
    expect_same("boxes");
}

TEST_P(RasterOracle, EveryAlphaOverEveryChannelValue) {
    // Each alpha on a band of its own, as a box (divided by 255) and as a
    // triangle (shifted by 8), over a background holding every channel value.
    for (int a = 0; a < 256; ++a) {
        const rgba c{byte(), byte(), byte(), static_cast<std::uint8_t>(a)};
        const float y = static_cast<float>(a * 2);
        std::vector<vertex> v;
        std::vector<int> idx;
        const fpoint box[] = {{0, y}, {400, y}, {400, y + 2}, {0, y + 2}};
        fan(v, idx, box, c);
        const fpoint tri[] = {{400, y}, {1600, y}, {400, y + 2}};
        fan(v, idx, tri, c);
        both([&](raster::target& t) { t.geometry(v, idx, true); });
    }
    expect_same("every alpha");
}

TEST(RasterArithmetic, DividingBy255InSixteenBits) {
    // What lets the blends divide by 255 in 16-bit lanes.
    for (unsigned x = 0; x <= 255u * 255u; ++x)
        ASSERT_EQ(x / 255, (x + 1 + (x >> 8)) >> 8) << x;
}

TEST(RasterLitColumns, EachRowFromItsFirstToItsLastPixelWithAlpha) {
    // Only the alpha counts: a coloured pixel of alpha 0 is not lit, a black
    // one of alpha 1 is.
    const std::uint32_t o = 0x00ffffffu, x = 0x01000000u;
    const std::uint32_t px[] = {
        0, 0, 0, 0, o, //  none
        x, 0, 0, 0, 0, //  the first alone
        0, 0, 0, 0, x, //  the last alone
        x, x, x, x, x, //  all
        0, x, o, x, o, //  a gap inside counts as lit
    };
    const std::vector<std::int32_t> want = {5, 5, 0, 1, 4, 5, 0, 5, 1, 4};
    EXPECT_EQ(raster::lit_columns(px, 5, 5), want);
}

TEST_P(RasterOracle, RandomTrianglesAndFans) {
    for (int round = 0; round < 1500; ++round) {
        std::vector<vertex> v;
        std::vector<int> idx;
        const int shapes = any(1, 4); // several shapes in one call, as held back
        const rgba first{byte(), byte(), byte(), alpha()};
        const bool blend = first.a != 255 || any(0, 1) == 0;
        for (int s = 0; s < shapes; ++s) {
            const rgba c = blend ? rgba{byte(), byte(), byte(), alpha()} : first;
            std::vector<fpoint> corners;
            const int kind = any(0, 4);
            const float cx = static_cast<float>(any(-60, 860)),
                        cy = static_cast<float>(any(-60, 660));
            if (kind == 0) {
                // Any three corners: sloped edges through pixel centres, thin
                // slivers, flat ones, either winding.
                for (int i = 0; i < 3; ++i)
                    corners.push_back({cx + static_cast<float>(any(-70, 70)),
                                       cy + static_cast<float>(any(-70, 70))});
            } else if (kind == 1) {
                // A turned box, corners on the grid as the drawing layer puts them.
                const double ang = any(0, 359) * 3.14159265358979 / 180;
                const double w = any(1, 60), h = any(1, 60);
                const double cs = std::cos(ang), sn = std::sin(ang);
                for (auto [u, t] : {std::pair{0.0, 0.0}, {w, 0.0}, {w, h}, {0.0, h}})
                    corners.push_back({std::floor(static_cast<float>(cx + u * cs - t * sn)),
                                       std::floor(static_cast<float>(cy + u * sn + t * cs))});
            } else if (kind == 2) {
                // An ellipse's outline.
                const double rx = any(1, 80), ry = any(1, 80);
                const int n = std::max(12, static_cast<int>(rx + ry));
                for (int i = 0; i < n; ++i) {
                    const double t = 2 * 3.14159265358979 * i / n;
                    corners.push_back({std::floor(static_cast<float>(cx + rx + rx * std::cos(t))),
                                       std::floor(static_cast<float>(cy + ry + ry * std::sin(t)))});
                }
            } else if (kind == 3) {
                // A corner far beyond the frame (up to 10 000 pixels out, where
                // the edges' numbers outgrow 32 bits) with the others on or
                // near it: long slivers that cross the screen.
                const float far = static_cast<float>(any(8000, 10000) * (any(0, 1) ? 1 : -1));
                corners.push_back(any(0, 1) ? fpoint{far, cy} : fpoint{cx, far});
                for (int i = 0; i < 2; ++i)
                    corners.push_back({cx + static_cast<float>(any(-70, 70)),
                                       cy + static_cast<float>(any(-70, 70))});
            } else {
                // Fractional corners, negative ones among them, cut toward zero.
                for (int i = 0; i < 3 + any(0, 3); ++i)
                    corners.push_back({cx / 8 + static_cast<float>(any(-300, 300)) / 7.0f,
                                       cy / 8 + static_cast<float>(any(-300, 300)) / 7.0f});
            }
            fan(v, idx, corners, c);
        }
        both([&](raster::target& t) { t.geometry(v, idx, blend); });
    }
    expect_same("triangles and fans");
}

// Shaded polygons as the glyphs are drawn: five triangles about a centre, each
// of its own colour, several polygons to a call. Centres at every eighth of a
// pixel, sizes whose rows run from one pixel to more than forty, turned to
// every few degrees, across each edge and corner of the frame, written
// straight and blended.
TEST_P(RasterOracle, GlyphFansAtEverySubPixelOffsetAndAcrossTheEdges) {
    const fpoint places[] = {{400, 300}, {3, 300}, {797, 300}, {400, 2},
                             {400, 598}, {-9, -7}, {806, 605}, {-14, 590},
                             {790, -12}, {0, 0},   {800, 600}, {-30, 300.5f}};
    for (bool straight : {true, false}) {
        std::vector<vertex> v;
        std::vector<int> idx;
        int turn = 0;
        for (const fpoint& at : places)
            for (int eighth = 0; eighth < 8; ++eighth)
                for (float radius : {1.5f, 4.0f, 9.0f, 16.0f, 23.0f}) {
                    turn += 7;
                    const double cx = at.x + eighth / 8.0, cy = at.y + eighth / 8.0;
                    auto corner = [&](int i) {
                        const double a = (turn + 72 * i) * 3.14159265358979 / 180;
                        return fpoint{std::floor(static_cast<float>(cx + std::cos(a) * radius)),
                                      std::floor(static_cast<float>(cy + std::sin(a) * radius))};
                    };
                    const fpoint centre{std::floor(static_cast<float>(cx)),
                                        std::floor(static_cast<float>(cy))};
                    for (int i = 0; i < 5; ++i) {
                        const rgba c{static_cast<std::uint8_t>(i * 50), byte(), 36,
                                     straight ? std::uint8_t{255} : alpha()};
                        const int first = static_cast<int>(v.size());
                        v.push_back({corner(i), c});
                        v.push_back({corner(i + 1), c});
                        v.push_back({centre, c});
                        idx.insert(idx.end(), {first, first + 1, first + 2});
                    }
                }
        both([&](raster::target& t) { t.geometry(v, idx, !straight); });
        expect_same(straight ? "glyph fans written straight" : "glyph fans blended");
    }
}

TEST_P(RasterOracle, ImagesTintedAndFadedAcrossTheEdges) {
    for (int round = 0; round < 600; ++round) {
        const image& img = images[static_cast<std::size_t>(any(0, 2))];
        const raster::picture pic = picture_of(img);
        const raster::frect dst{static_cast<float>(any(-img.width - 2, 802)),
                                static_cast<float>(any(-img.height - 2, 602)),
                                static_cast<float>(img.width), static_cast<float>(img.height)};
        // Untinted and unfaded often: the blit SDL takes then is another.
        const rgba mod =
            any(0, 2) == 0 ? rgba{255, 255, 255, 255} : rgba{byte(), byte(), byte(), alpha()};
        const raster::fpoint centre{img.width / 2.0f, img.height / 2.0f};
        both([&](raster::target& t) {
            t.copy(pic, {0, 0, img.width, img.height}, dst, 0.0, centre, mod);
        });
    }
    expect_same("images");
}

TEST_P(RasterOracle, TurnedImagesAtEveryKindOfAngle) {
    const double fixed[] = {90,   180,    270,    -90,   360,   720,  45,
                            0.01, -0.001, 359.99, 89.99, 90.01, 1e-9, -180};
    for (int round = 0; round < 700; ++round) {
        const image& img = images[static_cast<std::size_t>(any(0, 2))];
        const raster::picture pic = picture_of(img);
        const double angle = round < 3 * 14
                                 ? fixed[round % 14]
                                 : std::uniform_real_distribution<double>(-720.0, 720.0)(rng);
        const float reach = static_cast<float>(img.width + img.height);
        const raster::frect dst{static_cast<float>(any(static_cast<int>(-reach), 800)),
                                static_cast<float>(any(static_cast<int>(-reach), 600)),
                                static_cast<float>(img.width), static_cast<float>(img.height)};
        const rgba mod =
            any(0, 2) == 0 ? rgba{255, 255, 255, 255} : rgba{byte(), byte(), byte(), alpha()};
        const raster::fpoint centre{static_cast<float>(img.width / 2.0),
                                    static_cast<float>(img.height / 2.0)};
        both([&](raster::target& t) {
            t.copy(pic, {0, 0, img.width, img.height}, dst, angle, centre, mod);
        });
        if (round % 50 == 49) expect_same("turned images, round " + std::to_string(round));
    }
    expect_same("turned images");
}

TEST_P(RasterOracle, TurnedPartsOfPicturesAndGlyphs) {
    // A part of a picture, turned: its rows lie the picture's width apart,
    // not the part's. Parts of the images anywhere inside them, and glyphs
    // out of the fonts' atlases (narrow parts of wide pictures), at quarter
    // turns and at any angle.
    const double fixed[] = {90, 180, 270, -90, 45, 30, 0.5, -137.25};
    for (int round = 0; round < 400; ++round) {
        raster::picture pic;
        raster::rect part;
        if (round % 2 == 0) {
            const image& img = images[static_cast<std::size_t>(any(0, 2))];
            pic = picture_of(img);
            part.x = any(0, img.width - 2);
            part.y = any(0, img.height - 1);
            // Narrower than the picture: a part with the picture's own
            // width would read the same either way.
            part.w = any(1, img.width - part.x - (part.x == 0 ? 1 : 0));
            part.h = any(1, img.height - part.y);
        } else {
            const font& f = fonts[static_cast<std::size_t>(any(0, 1))];
            const glyph_box& g = f.data->glyphs[any(33, 126)];
            if (!g.present || g.src.w <= 0) continue;
            pic = atlas_of(f);
            part = {g.src.x, g.src.y, g.src.w, g.src.h};
        }
        const double angle = round < 2 * 8 ? fixed[round / 2]
                                           : std::uniform_real_distribution<double>(-360, 360)(rng);
        const raster::frect dst{static_cast<float>(any(-20, 780)),
                                static_cast<float>(any(-20, 580)), static_cast<float>(part.w),
                                static_cast<float>(part.h)};
        const rgba mod =
            any(0, 2) == 0 ? rgba{255, 255, 255, 255} : rgba{byte(), byte(), byte(), alpha()};
        const raster::fpoint centre{static_cast<float>(part.w / 2.0),
                                    static_cast<float>(part.h / 2.0)};
        both([&](raster::target& t) { t.copy(pic, part, dst, angle, centre, mod); });
        if (round % 50 == 49) expect_same("turned parts, round " + std::to_string(round));
    }
    expect_same("turned parts");
}

TEST_P(RasterOracle, GlyphsOfBothFonts) {
    for (int round = 0; round < 3000; ++round) {
        const font& f = fonts[static_cast<std::size_t>(any(0, 1))];
        const glyph_box& g = f.data->glyphs[any(33, 126)];
        if (!g.present || g.src.w <= 0) continue;
        const raster::frect dst{static_cast<float>(any(-g.src.w - 2, 802)),
                                static_cast<float>(any(-g.src.h - 2, 602)),
                                static_cast<float>(g.src.w), static_cast<float>(g.src.h)};
        const rgba mod =
            any(0, 3) == 0 ? rgba{255, 255, 255, 255} : rgba{byte(), byte(), byte(), alpha()};
        // From the atlas's pixels, or from the glyph's coverage as text draws it.
        raster::picture atlas = atlas_of(f);
        if (any(0, 1) && g.coverage_at >= 0)
            atlas.coverage = f.data->coverage.data() + g.coverage_at;
        both([&](raster::target& t) {
            t.copy(atlas, {g.src.x, g.src.y, g.src.w, g.src.h}, dst, 0.0, {0, 0}, mod);
        });
    }
    expect_same("glyphs");
}

// Tinted rows of every length from 1 to 40 pixels starting at every offset
// within eight, out of a picture whose pixels are transparent in stretches
// of every length as well: the tinted loops take eight or four pixels at a
// time, skip groups with no coverage, and leave the rest of a row to a
// narrower loop.
TEST_P(RasterOracle, TintedRowsOfEveryLengthAndOffset) {
    constexpr int w = 48, h = 40;
    std::vector<std::uint32_t> px(static_cast<std::size_t>(w) * h);
    for (std::size_t i = 0; i < px.size();) {
        const int stretch = any(1, 12);
        const bool lit = any(0, 2) != 0;
        for (int k = 0; k < stretch && i < px.size(); ++k, ++i)
            px[i] = (lit ? static_cast<std::uint32_t>(alpha()) << 24 : 0u) |
                    (static_cast<std::uint32_t>(byte()) << 16) |
                    (static_cast<std::uint32_t>(byte()) << 8) | byte();
    }
    const raster::picture pic{px.data(), w, h};
    for (int n = 1; n <= 40; ++n)
        for (int offset = 0; offset < 8; ++offset) {
            const rgba mod{byte(), byte(), byte(), any(0, 1) ? alpha() : std::uint8_t{255}};
            const raster::rect part{any(0, w - n), any(0, h - 4), n, 4};
            const raster::frect dst{static_cast<float>(16 * offset + 8 * (n % 2) + offset),
                                    static_cast<float>(5 * n), static_cast<float>(n), 4.0f};
            both([&](raster::target& t) { t.copy(pic, part, dst, 0.0, {0, 0}, mod); });
        }
    expect_same("tinted rows");
    // The same from a glyph's coverage: white pixels, the coverage as alpha,
    // in stretches with none, the coverage of each part read in their place.
    std::vector<std::uint32_t> white(px.size());
    for (std::size_t i = 0; i < white.size();) {
        const int stretch = any(1, 12);
        const bool lit = any(0, 2) != 0;
        for (int k = 0; k < stretch && i < white.size(); ++k, ++i)
            white[i] = lit ? static_cast<std::uint32_t>(any(1, 255)) << 24 | 0xffffffu : 0u;
    }
    raster::picture glyph{white.data(), w, h};
    for (int n = 1; n <= 40; ++n)
        for (int offset = 0; offset < 8; ++offset) {
            const rgba mod{byte(), byte(), byte(), any(0, 1) ? alpha() : std::uint8_t{255}};
            const raster::rect part{any(0, w - n), any(0, h - 4), n, 4};
            std::vector<std::uint8_t> coverage;
            for (int y = part.y; y < part.y + part.h; ++y)
                for (int x = part.x; x < part.x + part.w; ++x)
                    coverage.push_back(static_cast<std::uint8_t>(white[y * w + x] >> 24));
            glyph.coverage = coverage.data();
            // Across the screen's left and right edges too, where only part
            // of each row is drawn.
            const float x = offset == 7   ? static_cast<float>(-n / 2)
                            : offset == 6 ? static_cast<float>(800 - n / 2)
                                          : static_cast<float>(16 * offset + 8 * (n % 2) + offset);
            const raster::frect dst{x, static_cast<float>(5 * n + 300), static_cast<float>(n),
                                    4.0f};
            both([&](raster::target& t) { t.copy(glyph, part, dst, 0.0, {0, 0}, mod); });
        }
    expect_same("tinted rows from a coverage");
}

// A clear writes its colour only where something is then drawn, and a blended
// box over pixels nothing drew on since writes what it makes of that colour
// without reading them: drawing before the box at the rows' ends, across the
// 16-pixel blocks the canvas keeps track of and inside one, a box over the
// whole screen or ending inside blocks, over a frame nothing or everything
// was drawn on, a second box over the first, then drawing over it all.
TEST_P(RasterOracle, BoxesOverAClearedFrameAndTheDrawingBeforeAndAfter) {
    auto box = [](float x, float y, float w, float h, rgba c) {
        return [=](raster::target& t) {
            std::vector<vertex> v;
            std::vector<int> idx;
            const fpoint corners[] = {{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}};
            fan(v, idx, corners, c);
            t.geometry(v, idx, c.a != 255);
        };
    };
    auto dots = [](std::vector<fpoint> p, rgba c) {
        return [=](raster::target& t) { t.points(p, c); };
    };
    auto picture_at = [this](float x, float y) { return ship_at(x, y, {200, 100, 50, 180}); };
    auto triangle = [](fpoint a, fpoint b, fpoint c, rgba colour) {
        return [=](raster::target& t) {
            const vertex v[] = {{a, colour}, {b, colour}, {c, colour}};
            const int idx[] = {0, 1, 2};
            t.geometry(v, idx, true);
        };
    };
    using call = std::function<void(raster::target&)>;
    const rgba veil{40, 60, 230, 51}, other{250, 20, 90, 153};
    // Points at both ends of rows and on both sides of block edges.
    const std::vector<fpoint> ends = {{0, 0},    {799, 0},   {15, 5},    {16, 5},    {31, 5},
                                      {32, 5},   {783, 300}, {784, 300}, {799, 599}, {0, 599},
                                      {400, 17}, {399, 17},  {5, 300}};
    auto down = [](int x, int y, int n) {
        std::vector<fpoint> p;
        for (int i = 0; i < n; ++i)
            p.push_back({static_cast<float>(x), static_cast<float>(y + i)});
        return p;
    };
    std::vector<fpoint> every_block;
    for (int y = 0; y < raster::height; ++y)
        for (int x = 0; x < raster::width; x += 16)
            every_block.push_back({static_cast<float>(x + y % 16), static_cast<float>(y)});
    const struct {
        const char* what;
        rgba clear;
        std::vector<call> calls;
    } cases[] = {
        {"the veil over nothing", {0, 0, 0, 255}, {box(0, 0, 800, 600, veil)}},
        {"the veil over nothing, a coloured clear", {30, 200, 7, 255}, {box(0, 0, 800, 600, veil)}},
        {"nothing but the clear", {30, 200, 7, 255}, {dots(ends, other)}},
        {"points at the rows' ends, the veil, points again",
         {0, 0, 0, 255},
         {dots(ends, {255, 255, 255, 255}), box(0, 0, 800, 600, veil), dots(ends, other)}},
        {"columns down the rows over blocks nothing drew on, through points drawn before, "
         "then the veil and columns again",
         {0, 0, 0, 255},
         {dots(ends, other), dots(down(0, -3, 610), {255, 255, 255, 255}),
          dots(down(5, 290, 20), other), box(0, 0, 800, 600, veil),
          dots(down(799, 0, 600), {255, 255, 255, 51}), dots(down(400, 10, 300), other),
          dots(down(400, 5, 20), veil)}},
        {"a point in every block, then the veil",
         {9, 9, 9, 255},
         {dots(every_block, other), box(0, 0, 800, 600, veil)}},
        {"pictures and triangles across blocks, a box ending inside blocks",
         {0, 0, 0, 255},
         {picture_at(-10, -10), picture_at(780, 590), picture_at(300, 200),
          triangle({10, 40}, {700, 60}, {50, 500}, other), box(13, 7, 700, 500, veil),
          box(0, 0, 800, 600, veil)}},
        {"boxes inside one block and across one edge",
         {0, 0, 0, 255},
         {dots(ends, other), box(3, 3, 10, 10, veil), box(30, 4, 4, 4, veil),
          box(760, 290, 20, 20, other), box(0, 0, 800, 600, veil)}},
        {"the title's debris: small boxes over each other, from and to block edges",
         {0, 0, 0, 255},
         {box(20, 20, 8, 8, other), box(24, 24, 8, 8, other), box(16, 40, 5, 5, other),
          box(40, 40, 8, 6, other), box(5, 60, 27, 3, veil), box(784, 100, 16, 16, other),
          box(790, 300, 10, 3, veil), box(0, 0, 800, 600, veil), box(100, 100, 9, 9, other)}},
        {"opaque boxes, then a blended one over them",
         {70, 70, 70, 255},
         {box(100, 100, 45, 45, {1, 2, 3, 255}), box(0, 590, 800, 10, {200, 200, 0, 255}),
          box(50, 50, 700, 520, other), dots(ends, {0, 0, 0, 255})}},
        {"the veil twice, then a picture",
         {0, 0, 0, 255},
         {box(0, 0, 800, 600, veil), box(0, 0, 800, 600, other), picture_at(390, 290)}},
    };
    for (const auto& c : cases) {
        both([&](raster::target& t) { t.clear(c.clear); });
        for (const call& f : c.calls)
            both(f);
        expect_same(c.what);
    }
}

// Frame after frame on the same memory, as on the window's surface: a clear
// (or a veil over the whole frame) of the colour the blocks nothing drew on
// already hold leaves them be, so whatever an earlier frame drew there must
// still be wiped, whether that frame was shown or not, the colour changed, or
// the memory was written from outside meanwhile.
TEST_P(RasterOracle, FramesInARowWipeWhatTheFramesBeforeDrew) {
    auto picture_at = [this](float x, float y) { return ship_at(x, y, {255, 255, 255, 255}); };
    auto dots = [](std::vector<fpoint> p, rgba c) {
        return [=](raster::target& t) { t.points(p, c); };
    };
    auto veil = [](raster::target& t) {
        std::vector<vertex> v;
        std::vector<int> idx;
        const fpoint corners[] = {{0, 0}, {800, 0}, {800, 600}, {0, 600}};
        fan(v, idx, corners, {40, 60, 230, 51});
        t.geometry(v, idx, true);
    };
    // A piece of the title's debris: a box within blocks, across their edges.
    auto small_box = [](float x, float y) {
        return [=](raster::target& t) {
            std::vector<vertex> v;
            std::vector<int> idx;
            const fpoint corners[] = {{x, y}, {x + 9, y}, {x + 9, y + 7}, {x, y + 7}};
            fan(v, idx, corners, {250, 20, 90, 128});
            t.geometry(v, idx, true);
        };
    };
    // A line straight across, as the drawing layer hands it over: a run of
    // points side by side, blended.
    auto across = [](int x, int y, int n) {
        return [=](raster::target& t) {
            std::vector<fpoint> p;
            for (int i = 0; i < n; ++i)
                p.push_back({static_cast<float>(x + i), static_cast<float>(y)});
            t.points(p, {200, 220, 40, 128});
        };
    };
    // Glyphs as the drawing layer fills them, over what a clear left: five
    // triangles about a centre, a colour each, one call for them all, the
    // rows from a pixel to some forty wide, and a triangle whose rows reach
    // across many blocks at once.
    auto pentagons = [](std::vector<fpoint> centres, float radius, std::uint8_t a) {
        return [=](raster::target& t) {
            std::vector<vertex> v;
            std::vector<int> idx;
            int turn = 0;
            for (const fpoint& at : centres) {
                turn += 29;
                auto corner = [&](int i) {
                    const double ang = (turn + 72 * i) * 3.14159265358979 / 180;
                    return fpoint{std::floor(static_cast<float>(at.x + std::cos(ang) * radius)),
                                  std::floor(static_cast<float>(at.y + std::sin(ang) * radius))};
                };
                for (int i = 0; i < 5; ++i) {
                    const rgba c{static_cast<std::uint8_t>(40 * i), 200, 90, a};
                    const int first = static_cast<int>(v.size());
                    v.push_back({corner(i), c});
                    v.push_back({corner(i + 1), c});
                    v.push_back({at, c});
                    idx.insert(idx.end(), {first, first + 1, first + 2});
                }
            }
            t.geometry(v, idx, a != 255);
        };
    };
    auto wide_triangle = [](fpoint a, fpoint b, fpoint c, std::uint8_t alpha) {
        return [=](raster::target& t) {
            const vertex v[] = {
                {a, {90, 30, 220, alpha}}, {b, {90, 30, 220, alpha}}, {c, {90, 30, 220, alpha}}};
            const int idx[] = {0, 1, 2};
            t.geometry(v, idx, alpha != 255);
        };
    };
    // The frame read in the middle of its drawing (a test, a screenshot).
    auto looked_at = [this](raster::target& t) {
        if (&t == &mine) (void)std::as_const(mine).pixels();
    };
    using call = std::function<void(raster::target&)>;
    const rgba black{0, 0, 0, 255}, grey{70, 70, 70, 255}, white{255, 255, 255, 255};
    const struct {
        const char* what;
        rgba clear;
        std::vector<call> calls;
        bool shown;   // compared, the way a display reads a finished frame
        bool written; // the memory then written from outside (a paused game's picture put back)
    } frames[] = {
        {"drawing all over",
         black,
         {picture_at(-10, -10), picture_at(300, 200), picture_at(785, 590),
          dots({{0, 0}, {799, 599}, {400, 300}, {33, 100}}, white)},
         true,
         false},
        {"one picture elsewhere", black, {picture_at(500, 400)}, true, false},
        {"drawn and never shown",
         black,
         {picture_at(100, 500), dots({{640, 64}}, white)},
         false,
         false},
        {"after the frame nobody saw", black, {dots({{1, 1}}, white)}, true, false},
        {"another colour", grey, {dots({{700, 10}}, white)}, true, false},
        {"the same colour again, the veil", grey, {veil}, true, false},
        {"the veil gone", grey, {picture_at(10, 10)}, true, false},
        {"before the memory is written from outside", black, {dots({{2, 2}}, white)}, true, true},
        {"after it", black, {dots({{3, 3}}, white)}, true, false},
        // The title's frames: debris, the veil over the whole frame, drawing over it.
        {"a veiled title",
         black,
         {dots({{5, 5}, {400, 300}}, white), veil, picture_at(50, 60)},
         true,
         false},
        {"the next veiled title",
         black,
         {dots({{700, 500}}, white), veil, dots({{6, 6}, {799, 599}}, white)},
         true,
         false},
        {"a veiled frame nobody saw", black, {picture_at(200, 300), veil}, false, false},
        {"veiled again", black, {veil}, true, false},
        {"looked at before its veil",
         black,
         {dots({{64, 64}}, white), looked_at, veil},
         true,
         false},
        {"veiled twice", black, {veil, dots({{65, 65}}, white), veil}, true, false},
        {"a play frame after the titles", black, {dots({{100, 100}}, white)}, true, false},
        {"boxes in blocks that hold the clear's colour",
         black,
         {small_box(20, 20), small_box(12, 40), small_box(103, 100)},
         true,
         false},
        {"boxes where those were, and over blocks drawn on",
         black,
         {small_box(22, 21), dots({{45, 60}}, white), small_box(40, 58), small_box(110, 100)},
         true,
         false},
        {"lines across blocks that hold the clear's colour and blocks drawn on",
         black,
         {across(10, 50, 40), across(0, 51, 800), dots({{70, 52}}, white), across(40, 52, 90),
          across(33, 53, 31), dots({{55, 50}, {3, 52}}, white)},
         true,
         false},
        // Beside the lines, what the frame before drew must still be wiped.
        {"lines where those were, the veil, lines over it",
         black,
         {across(10, 50, 40), across(5, 52, 60), veil, across(5, 50, 60), across(0, 599, 800)},
         true,
         false},
        {"the veil over boxes in held blocks",
         black,
         {small_box(300, 300), veil, small_box(305, 303)},
         true,
         false},
        // Triangles' rows over blocks nothing drew on yet: the clear's colour
        // goes into the blocks a row first reaches (one, a few apart, or more
        // than four at once), never over what was drawn there before, and
        // beside rows at the frame's edges and corners.
        {"glyphs over a cleared frame, at its edges and corners",
         grey,
         {dots({{40, 30}, {47, 31}}, white),
          pentagons({{40, 30},
                     {8, 300},
                     {795, 200},
                     {400, 3},
                     {300, 597},
                     {-6, -4},
                     {805, 603},
                     {-9, 594},
                     {792, -8},
                     {150.5f, 150.5f}},
                    21, 255),
          pentagons({{41, 36}, {220, 220}, {231, 229}, {3, 3}}, 14, 120),
          wide_triangle({100, 400}, {700, 430}, {350, 560}, 255)},
         true,
         false},
        {"glyphs where those were, beside blocks that still hold the clear's colour",
         grey,
         {across(60, 410, 300), dots({{16, 300}, {420, 500}, {130, 420}, {600, 425}}, white),
          pentagons({{47, 33}, {12, 300}, {150.5f, 160.5f}, {400, 598}, {799, 0}}, 23, 255),
          wide_triangle({20, 405}, {780, 405}, {400, 470}, 255),
          wide_triangle({30, 480}, {770, 500}, {500, 599}, 77),
          pentagons({{224, 222}, {0, 599}}, 17, 200)},
         true,
         false},
        {"a blended triangle over many new blocks at once",
         grey,
         {dots({{200, 100}, {330, 130}}, white),
          wide_triangle({-50, 90}, {850, 100}, {410, 180}, 140)},
         true,
         false},
    };
    for (const auto& f : frames) {
        both([&](raster::target& t) { t.clear(f.clear); });
        for (const call& c : f.calls)
            both(c);
        if (f.shown) expect_same(f.what);
        if (f.written) busy_background();
    }
}

INSTANTIATE_TEST_SUITE_P(Loops, RasterOracle,
                         ::testing::Values(raster::simd::scalar, raster::simd::sse2,
                                           raster::simd::avx2),
                         simd_name);

} // namespace
