#include "draw/draw.h"
#include "draw/frame.h"
#include "draw/internal.h"
#include "draw/raster.h"
#include "draw/renderer_test.h"
#include "platform/assets.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <gtest/gtest.h>
#include <numbers>
#include <vector>

namespace {

using harness::pixel;
using harness::rgb;

class Draw : public harness::renderer_test {
  protected:
    void SetUp() override {
        harness::renderer_test::SetUp();
        if (HasFatalFailure()) return;
        asset_store::register_embedded();
        draw::clear();
    }
    // A blended colour: exactly the one wanted, whatever shows the frame.
    void expect_blend(rgb got, rgb want, const char* what) const { EXPECT_EQ(got, want) << what; }
    static bool lit(int x, int y) { return pixel(x, y) != rgb{0, 0, 0}; }
};
VOLTRANE_ON_EVERY_RENDERER(Draw);

TEST_P(Draw, StateClampsWhatIsSetAndOpeningTheDisplayResetsIt) {
    draw::set_color(300, -5, 128);
    EXPECT_EQ(draw::color().r, 255);
    EXPECT_EQ(draw::color().g, 0);
    EXPECT_EQ(draw::color().b, 128);
    draw::set_alpha(2.0f);
    EXPECT_FLOAT_EQ(draw::alpha(), 1.0f);
    draw::set_alpha(-1.0f);
    draw::rect(10, 10, 5, 5); // alpha 0 draws nothing
    EXPECT_EQ(pixel(12, 12), (rgb{0, 0, 0}));

    // Whatever the drawing state was, a display opened afresh starts from the
    // state the game relies on: white, opaque, unturned, no origin, black clear.
    draw::set_rotation(45);
    draw::set_origin(-30, 12);
    draw::set_clear_color(0, 0, 200);
    display::close();
    std::string error;
    display::options opt;
    opt.pacing = false;
    opt.headless = !gl() && !surface();
    opt.renderer = gl() ? "opengl" : "";
    opt.screen = display::screen_mode::window;
    ASSERT_TRUE(display::open(opt, error)) << error;
    EXPECT_EQ((rgb{draw::color().r, draw::color().g, draw::color().b}), (rgb{255, 255, 255}));
    EXPECT_FLOAT_EQ(draw::alpha(), 1.0f);
    EXPECT_FLOAT_EQ(draw::rotation(), 0.0f);
    EXPECT_FLOAT_EQ(draw::origin_x(), 0.0f);
    EXPECT_FLOAT_EQ(draw::origin_y(), 0.0f);
    draw::clear();
    EXPECT_EQ(pixel(400, 300), (rgb{0, 0, 0}));
}

// Drawing sent elsewhere and back, or the shortcuts switched, with nothing
// held back begins no frame: a screenshot asked for then (a recording
// watched and stopped, which plays ahead unseen) is of the picture shown, at
// once. Something held back still lands in the frame it was drawn for.
TEST_P(Draw, SwitchingWhereDrawingGoesBeginsNoFrame) {
    draw::clear();
    display::present();
    ASSERT_FALSE(frame::under_way());
    raster::nowhere elsewhere;
    draw::internal::redirect(&elsewhere);
    draw::internal::redirect(nullptr);
    draw::set_shortcuts(false);
    draw::set_shortcuts(true);
    EXPECT_FALSE(frame::under_way());

    draw::set_color(255, 0, 0);
    draw::point(5, 5); // held back
    draw::internal::redirect(&elsewhere);
    EXPECT_TRUE(frame::under_way());
    draw::internal::redirect(nullptr);
    EXPECT_EQ(frame::read_pixels()[5 * 800 + 5], 0xff0000u);
}

TEST_P(Draw, AlphaIsCutToWholeStepsAndBlendsOverTheScreen) {
    // Half of a colour over black.
    draw::set_color(200, 100, 50);
    draw::set_alpha(0.5f); // 127 of 255
    draw::rect(10, 10, 4, 4);
    expect_blend(pixel(11, 11), {200 * 127 / 255, 100 * 127 / 255, 50 * 127 / 255}, "half");

    // 0.999 is 254 of 255, not 255: black over white leaves 1 of the white.
    draw::set_clear_color(255, 255, 255);
    draw::clear();
    draw::set_color(0, 0, 0);
    draw::set_alpha(0.999f);
    draw::rect(10, 10, 4, 4);
    EXPECT_EQ(pixel(11, 11), (rgb{1, 1, 1}));
    // The state carries over to the next call: the same alpha again.
    draw::rect(20, 10, 4, 4);
    EXPECT_EQ(pixel(21, 11), (rgb{1, 1, 1}));
}

TEST_P(Draw, PointsAndShapesLandWhereTheOriginPutsThem) {
    draw::set_origin(-100, -50);
    draw::point(110, 60);
    EXPECT_EQ(pixel(10, 10), (rgb{255, 255, 255}));
    EXPECT_EQ(pixel(11, 10), (rgb{0, 0, 0}));

    draw::rect(200, 150, 3, 2); // covers x 100..102, y 100..101
    EXPECT_EQ(pixel(100, 100), (rgb{255, 255, 255}));
    EXPECT_EQ(pixel(102, 101), (rgb{255, 255, 255}));
    EXPECT_EQ(pixel(103, 100), (rgb{0, 0, 0}));
    EXPECT_EQ(pixel(100, 102), (rgb{0, 0, 0}));
}

// Every kind of drawing, made at local position (x, y).
struct drawing {
    const char* what;
    std::function<void(float x, float y)> at;
};

std::vector<drawing> every_drawing(const image& arrow, const image& ship, const font& title) {
    return {
        {"point", [](float x, float y) { draw::point(x, y); }},
        {"line", [](float x, float y) { draw::line(x, y, x + 9.5f, y + 4.25f); }},
        {"steep line backwards", [](float x, float y) { draw::line(x + 3, y + 11, x, y); }},
        {"rectangle", [](float x, float y) { draw::rect(x, y, 6.5f, 3.75f); }},
        {"ellipse", [](float x, float y) { draw::ellipse(x, y, 13, 9.5f); }},
        {"polygon",
         [](float x, float y) {
             const float tri[] = {x, y, x + 11, y + 3.5f, x + 2.75f, y + 9};
             draw::polygon(tri);
         }},
        {"image", [&arrow](float x, float y) { draw::image(arrow, x, y); }},
        {"turned image",
         [&ship](float x, float y) {
             draw::set_rotation(33);
             draw::image(ship, x, y);
             draw::set_rotation(0);
         }},
        {"text",
         [&title](float x, float y) {
             draw::set_font(title);
             draw::text("Ag", x, y);
         }},
    };
}

TEST_P(Draw, EveryDrawingMovesWithTheOriginAndWholePixelsAtEveryPosition) {
    const image arrow = load_image(asset_store::open("incbin::arrow.png"));
    const image ship = load_image(asset_store::open("incbin::ship_image.png"));
    const font title = load_font(asset_store::open("incbin::1900805.ttf"), 32);
    ASSERT_TRUE(arrow.data && ship.data && title.data);

    // Each drawing is made at screen position (px, py), close to or past the
    // left and top edges, and again 60 and 50 pixels further on where it is
    // whole. What shows of the first must be the second moved back by exactly
    // (60, 50): one rule puts every drawing on the pixel grid, negative
    // positions included. The position is reached through the origin, as play
    // does, and through the coordinates alone.
    const float positions[] = {-7.25f, -4.5f,  -3.0f, -1.75f, -1.0f,
                               -0.5f,  -0.25f, 0.0f,  0.75f,  2.5f};
    for (const drawing& d : every_drawing(arrow, ship, title)) {
        for (int way = 0; way < 2; ++way) {
            for (std::size_t i = 0; i < std::size(positions); ++i) {
                // A different fraction on each axis.
                const float px = positions[i], py = positions[(i + 4) % std::size(positions)];
                auto make = [&](float sx, float sy) {
                    draw::clear();
                    if (way == 0) {
                        draw::set_origin(sx - 40, sy - 30);
                        d.at(40, 30);
                    } else {
                        draw::set_origin(0, 0);
                        d.at(sx, sy);
                    }
                    draw::set_origin(0, 0);
                    return frame::read_pixels();
                };
                const auto moved = make(px + 60, py + 50);
                const auto here = make(px, py);
                int wrong = 0;
                for (int y = 0; y < 60; ++y)
                    for (int x = 0; x < 60; ++x)
                        wrong +=
                            here[y * frame::width + x] != moved[(y + 50) * frame::width + x + 60];
                EXPECT_TRUE(std::any_of(moved.begin(), moved.end(), [](auto p) { return p != 0; }))
                    << d.what;
                EXPECT_EQ(wrong, 0) << d.what << (way == 0 ? " through the origin" : "") << " at ("
                                    << px << ", " << py << ")";
            }
        }
    }
    draw::set_font({});
}

TEST_P(Draw, CornersFallInThePixelThatAPointThereLights) {
    // A rectangle's corner, and an image's handle (its centre), land in the
    // same pixel as a point at that position: the pixel whose top-left corner
    // is the floor of the position. Near the screen's top-left corner part of
    // each is cut off, never moved.
    struct {
        float x, y;
    } corners[] = {{10.25f, 20.75f}, {10.5f, 20.0f}, {-0.5f, -0.25f},
                   {-1.5f, 3.5f},    {3.0f, -2.5f},  {-1.25f, -1.0f}};
    const image arrow = load_image(asset_store::open("incbin::arrow.png"));
    ASSERT_TRUE(arrow.data);
    for (const auto& c : corners) {
        const int fx = static_cast<int>(std::floor(c.x)), fy = static_cast<int>(std::floor(c.y));
        const int x0 = std::max(0, fx - 2), y0 = std::max(0, fy - 2);
        draw::clear();
        draw::point(c.x + 40, c.y + 40);
        EXPECT_TRUE(lit(fx + 40, fy + 40)) << "point at " << c.x << ", " << c.y;

        draw::clear();
        draw::rect(c.x, c.y, 3, 2);
        for (int y = y0; y < fy + 5; ++y)
            for (int x = x0; x < fx + 6; ++x) {
                const bool inside = x >= fx && x < fx + 3 && y >= fy && y < fy + 2;
                EXPECT_EQ(lit(x, y), inside)
                    << "rectangle at " << c.x << ", " << c.y << ": pixel " << x << ", " << y;
            }

        // The 9 x 9 arrow drawn at the position has its middle pixel, the one
        // holding its handle, where the point was: its middle row lit across
        // all 9 columns, its third column from row 2 to row 6. Shown 20 pixels
        // further in, and near the corner with part of it cut off, never moved.
        draw::clear();
        draw::image(arrow, c.x + 20, c.y + 20);
        const int mx = fx + 20, my = fy + 20;
        for (int x = mx - 6; x <= mx + 6; ++x)
            EXPECT_EQ(lit(x, my), x >= mx - 4 && x <= mx + 4)
                << "arrow at " << c.x + 20 << ", " << c.y + 20 << ": column " << x;
        for (int y = my - 6; y <= my + 6; ++y)
            EXPECT_EQ(lit(mx - 2, y), y >= my - 2 && y <= my + 2)
                << "arrow at " << c.x + 20 << ", " << c.y + 20 << ": row " << y;
        const auto further_in = frame::read_pixels();
        draw::clear();
        draw::image(arrow, c.x, c.y);
        for (int y = 0; y < 12; ++y)
            for (int x = 0; x < 12; ++x)
                EXPECT_EQ(lit(x, y), further_in[static_cast<std::size_t>(y + 20) * 800 +
                                                static_cast<std::size_t>(x + 20)] != 0)
                    << "arrow at " << c.x << ", " << c.y << ": pixel " << x << ", " << y;
    }
}

TEST_P(Draw, LinesIncludeTheirEndPixelAndDrawEachPixelOnce) {
    draw::set_alpha(0.5f);
    draw::line(10, 20, 15, 20);
    for (int x = 10; x <= 15; ++x)
        expect_blend(pixel(x, 20), {127, 127, 127}, "line");
    EXPECT_EQ(pixel(16, 20), (rgb{0, 0, 0}));
    EXPECT_EQ(pixel(9, 20), (rgb{0, 0, 0}));

    draw::line(30, 30, 30, 30); // zero length: its single pixel
    expect_blend(pixel(30, 30), {127, 127, 127}, "zero-length line");
    for (int y = 29; y <= 31; ++y)
        for (int x = 29; x <= 31; ++x)
            EXPECT_EQ(lit(x, y), x == 30 && y == 30) << x << ", " << y;

    draw::set_alpha(1);
    draw::line(50, 50, 40, 60); // backwards and diagonal
    EXPECT_EQ(pixel(50, 50), (rgb{255, 255, 255}));
    EXPECT_EQ(pixel(45, 55), (rgb{255, 255, 255}));
    EXPECT_EQ(pixel(40, 60), (rgb{255, 255, 255}));
    EXPECT_EQ(pixel(39, 61), (rgb{0, 0, 0}));

    // Fractional ends fall in the pixels that contain them.
    draw::line(60.75f, 70.5f, 64.25f, 70.9f);
    EXPECT_EQ(pixel(60, 70), (rgb{255, 255, 255}));
    EXPECT_EQ(pixel(64, 70), (rgb{255, 255, 255}));
    EXPECT_EQ(pixel(65, 70), (rgb{0, 0, 0}));
    EXPECT_EQ(pixel(59, 70), (rgb{0, 0, 0}));

    // A rotation turns a line about its first point.
    draw::set_rotation(90);
    draw::line(100, 100, 110, 100);
    draw::set_rotation(0);
    EXPECT_EQ(pixel(100, 110), (rgb{255, 255, 255}));
    EXPECT_EQ(pixel(110, 100), (rgb{0, 0, 0}));
}

TEST_P(Draw, RotationTurnsRectanglesAboutTheirCornerAndPolygonsAboutTheOrigin) {
    draw::set_rotation(90);
    draw::rect(300, 300, 20, 10); // turned about (300, 300): x 290..300, y 300..320
    EXPECT_EQ(pixel(295, 315), (rgb{255, 255, 255}));
    EXPECT_EQ(pixel(310, 305), (rgb{0, 0, 0}));

    draw::set_origin(200, 0);
    const float tri[] = {100, 0, 110, 0, 100, 10}; // turned about (0, 0), then moved
    draw::polygon(tri);                            // corners (200,100) (200,110) (190,100)
    draw::set_origin(0, 0);
    draw::set_rotation(0);
    EXPECT_EQ(pixel(197, 102), (rgb{255, 255, 255}));
    EXPECT_EQ(pixel(105, 2), (rgb{0, 0, 0}));
}

TEST_P(Draw, PolygonNeedsThreeWholeCorners) {
    const std::vector<std::vector<float>> none = {
        {},
        {10, 10, 30, 10},
        {10, 10, 30, 10, 10},         // five numbers
        {10, 10, 30, 10, 10, 30, 50}, // odd count
    };
    for (const auto& xy : none)
        draw::polygon(xy);
    for (int y = 8; y < 32; ++y)
        for (int x = 8; x < 52; ++x)
            ASSERT_EQ(pixel(x, y), (rgb{0, 0, 0})) << x << "," << y;

    const float square[] = {10, 10, 30, 10, 30, 30, 10, 30};
    draw::polygon(square);
    EXPECT_EQ(pixel(20, 20), (rgb{255, 255, 255}));
    EXPECT_EQ(pixel(29, 29), (rgb{255, 255, 255}));
    EXPECT_EQ(pixel(31, 20), (rgb{0, 0, 0}));
}

TEST_P(Draw, EllipseIsThePolygonOfAtLeastTwelveCornersInscribedInItsBox) {
    draw::ellipse(100, 100, 40, 20);
    EXPECT_EQ(pixel(120, 110), (rgb{255, 255, 255}));
    EXPECT_EQ(pixel(102, 110), (rgb{255, 255, 255}));
    EXPECT_EQ(pixel(120, 102), (rgb{255, 255, 255}));
    EXPECT_EQ(pixel(101, 101), (rgb{0, 0, 0}));
    EXPECT_EQ(pixel(138, 118), (rgb{0, 0, 0}));
    EXPECT_EQ(pixel(141, 110), (rgb{0, 0, 0}));

    // Pixel for pixel the polygon whose corners lie evenly round the ellipse,
    // starting at its right end: max(12, |w/2| + |h/2|) of them. Small
    // ellipses, the debris and the sparks among them, keep all twelve.
    struct {
        float x, y, w, h;
        int corners;
    } cases[] = {
        {200.3f, 200.4f, 2, 2, 12},   {220.3f, 200.4f, 4, 4, 12},     {240.3f, 200.4f, 9, 7, 12},
        {270.3f, 200.4f, 16, 4, 12},  {300.3f, 200.4f, 22, 1.5f, 12}, {200.3f, 240.4f, 30, 20, 25},
        {250.3f, 240.4f, 60, 14, 37},
    };
    for (const auto& c : cases) {
        const double rx = c.w / 2.0, ry = c.h / 2.0;
        std::vector<float> xy;
        for (int i = 0; i < c.corners; ++i) {
            const double t = 2.0 * std::numbers::pi * i / c.corners;
            xy.push_back(static_cast<float>(c.x + rx + rx * std::cos(t)));
            xy.push_back(static_cast<float>(c.y + ry + ry * std::sin(t)));
        }
        draw::clear();
        draw::ellipse(c.x, c.y, c.w, c.h);
        const auto ellipse = frame::read_pixels();
        draw::clear();
        draw::polygon(xy);
        const auto polygon = frame::read_pixels();
        int lit_pixels = 0, wrong = 0;
        for (std::size_t i = 0; i < ellipse.size(); ++i) {
            lit_pixels += ellipse[i] != 0;
            wrong += ellipse[i] != polygon[i];
        }
        EXPECT_GT(lit_pixels, 0) << c.w << " x " << c.h;
        EXPECT_EQ(wrong, 0) << c.w << " x " << c.h << " is not a " << c.corners << "-gon";
    }
}

// The box around every pixel in a window that differs from the background.
struct box {
    int left = 10000, top = 10000, right = -1, bottom = -1;
    int tip_y_at_right = 0, tip_x_at_bottom = 0;
};
box lit_box(int cx, int cy, int r, rgb background) {
    box b;
    for (int y = cy - r; y <= cy + r; ++y)
        for (int x = cx - r; x <= cx + r; ++x) {
            if (pixel(x, y) == background) continue;
            b.left = std::min(b.left, x);
            b.top = std::min(b.top, y);
            if (x > b.right) b.right = x, b.tip_y_at_right = y;
            if (y > b.bottom) b.bottom = y, b.tip_x_at_bottom = x;
        }
    return b;
}

TEST_P(Draw, ImagesTurnAboutTheirCentreAreTintedAndKeepBlackTransparent) {
    const image arrow = load_image(asset_store::open("incbin::arrow.png"));
    ASSERT_TRUE(arrow.data);
    const rgb navy{0, 0, 90};
    draw::set_clear_color(navy.r, navy.g, navy.b);
    draw::clear();

    draw::set_color(255, 0, 0);
    draw::image(arrow, 100, 100);
    // The handle is the centre, (4.5, 4.5): the picture's middle pixel, which
    // holds it, lands on pixel (100, 100), so the picture covers 96 to 104.
    // Pointing right, its tip is the rightmost pixel, in the middle row.
    const box flat = lit_box(100, 100, 8, navy);
    EXPECT_EQ(flat.left, 96);
    EXPECT_EQ(flat.right, 104);
    EXPECT_EQ(flat.top, 98); // rows 2 to 6 of the picture
    EXPECT_EQ(flat.bottom, 102);
    EXPECT_EQ(flat.tip_y_at_right, 100);
    const rgb tip = pixel(flat.right, flat.tip_y_at_right);
    EXPECT_EQ(tip, (rgb{255, 0, 0})); // white tinted red, opaque
    // The picture's black pixels show the background.
    EXPECT_EQ(pixel(96, 96), navy);
    EXPECT_EQ(pixel(104, 104), navy);
    EXPECT_EQ(pixel(99, 98), navy); // beside row 2
    EXPECT_EQ(pixel(100, 99), (rgb{255, 0, 0}));

    // Turned by 90 degrees about its centre it points down the screen and
    // stays centred on the same pixel.
    draw::set_rotation(90);
    draw::image(arrow, 200, 100);
    draw::set_rotation(0);
    const box turned = lit_box(200, 100, 8, navy);
    EXPECT_EQ(turned.bottom, 104);
    EXPECT_EQ(turned.top, 96);
    EXPECT_EQ(turned.tip_x_at_bottom, 200);
    EXPECT_EQ(turned.left, 198);
    EXPECT_EQ(turned.right, 202);
    EXPECT_EQ(pixel(196, 96), navy);

    // The alpha applies to images as to any drawing.
    draw::set_color(255, 255, 255);
    draw::set_alpha(0.5f);
    draw::set_clear_color(0, 0, 0);
    draw::clear();
    draw::image(arrow, 100.5f, 100.5f);
    expect_blend(pixel(100, 100), {127, 127, 127}, "arrow at half alpha");
}

TEST_P(Draw, TextIsMeasuredAndPlacedByItsTopLeftCorner) {
    const font f = load_font(asset_store::open("incbin::arial.ttf"), 14);
    ASSERT_TRUE(f.data);
    draw::set_font(f);
    EXPECT_EQ(draw::text_width(""), 0);
    const int w_l = draw::text_width("l"), w_w = draw::text_width("W");
    EXPECT_GT(w_w, w_l);
    EXPECT_GT(w_l, 0);
    EXPECT_EQ(draw::text_width("lW"), w_l + w_w);
    EXPECT_GT(draw::text_width("Score: 100"), draw::text_width("Score: 1"));

    draw::set_color(0, 255, 0);
    draw::text("HIGH", 50, 40);
    int top = 1000, bottom = -1, left = 1000, right = -1;
    for (int y = 30; y < 70; ++y)
        for (int x = 40; x < 120; ++x) {
            const rgb p = pixel(x, y);
            if (p == rgb{0, 0, 0}) continue;
            EXPECT_EQ(p.r, 0) << "tinted green";
            top = std::min(top, y), bottom = std::max(bottom, y);
            left = std::min(left, x), right = std::max(right, x);
        }
    EXPECT_GE(top, 40);
    EXPECT_LE(top, 44); // capitals start just below the line's top
    EXPECT_LE(bottom, 40 + 14);
    EXPECT_GE(left, 50);
    EXPECT_LE(right, 50 + draw::text_width("HIGH"));
    draw::set_font({});
}

} // namespace

namespace {

// A busy frame of every kind of drawing, shown on the OpenGL renderer: the
// window shows it exactly as it was drawn in memory. Needs an X display, like
// the OpenGL instances of the tests above.
class OpenGLDraw : public harness::renderer_test {};
INSTANTIATE_TEST_SUITE_P(OpenGL, OpenGLDraw, ::testing::Values(harness::renderer::opengl),
                         harness::renderer_name);

TEST_P(OpenGLDraw, TheWindowShowsTheFrameAsDrawnInMemory) {
    asset_store::register_embedded();
    const image ship = load_image(asset_store::open("incbin::ship_image.png"));
    const image grid = load_image(asset_store::open("incbin::grid_point.png"));
    const font title = load_font(asset_store::open("incbin::1900805.ttf"), 32);
    ASSERT_TRUE(ship.data && grid.data && title.data);
    draw::set_clear_color(20, 40, 60);
    draw::clear();
    draw::set_font(title);
    for (int i = 0; i < 40; ++i) {
        const float x = -10.5f + (i % 10) * 85.3f, y = -7.25f + (i / 10) * 160.6f;
        draw::set_color(40 + i * 5, 200 - i * 4, 90 + i * 3);
        draw::set_alpha(static_cast<float>(i % 5 + 1) / 5);
        draw::set_rotation(static_cast<float>(i * 17));
        draw::rect(x, y, 30, 12);
        draw::ellipse(x + 20, y + 30, 26 + i, 14);
        draw::line(x, y, x + 70, y + 45);
        draw::point(x + 3, y + 60);
        draw::image(ship, x + 40, y + 70);
        draw::set_rotation(0);
        draw::image(grid, x + 10, y + 100);
        draw::text("VOLTRANE", x, y + 110);
    }
    draw::set_font({});
    // The drawn frame is shown again after a present, and each test on OpenGL
    // ends by comparing what the window shows with what was drawn.
    expect_shown_as_drawn();
    display::present();
}

} // namespace
