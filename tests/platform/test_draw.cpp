#include "platform/assets.h"
#include "platform/draw.h"
#include "support/harness.h"

#include <gtest/gtest.h>
#include <vector>

namespace {

using harness::pixel;
using harness::rgb;

class Draw : public harness::display_test {
  protected:
    void SetUp() override {
        harness::display_test::SetUp();
        asset_store::register_embedded();
        draw::reset_state();
        draw::clear();
    }
    // Within rounding of one per channel.
    static void expect_near(rgb got, rgb want, const char* what) {
        EXPECT_NEAR(got.r, want.r, 1) << what << " got " << got << " want " << want;
        EXPECT_NEAR(got.g, want.g, 1) << what << " got " << got << " want " << want;
        EXPECT_NEAR(got.b, want.b, 1) << what << " got " << got << " want " << want;
    }
};

TEST_F(Draw, StateStartsAsTheDisplayOpensAndClampsWhatIsSet) {
    EXPECT_EQ(draw::color().r, 255);
    EXPECT_FLOAT_EQ(draw::alpha(), 1.0f);
    EXPECT_FLOAT_EQ(draw::rotation(), 0.0f);
    EXPECT_EQ(pixel(400, 300), (rgb{0, 0, 0})); // cleared to black

    draw::set_color(300, -5, 128);
    EXPECT_EQ(draw::color().r, 255);
    EXPECT_EQ(draw::color().g, 0);
    EXPECT_EQ(draw::color().b, 128);
    draw::set_alpha(2.0f);
    EXPECT_FLOAT_EQ(draw::alpha(), 1.0f);
    draw::set_alpha(-1.0f);
    draw::rect(10, 10, 5, 5); // alpha 0 draws nothing
    EXPECT_EQ(pixel(12, 12), (rgb{0, 0, 0}));
}

TEST_F(Draw, AlphaIsCutToWholeStepsAndBlendsOverTheScreen) {
    // Half of a colour over black.
    draw::set_color(200, 100, 50);
    draw::set_alpha(0.5f); // 127 of 255
    draw::rect(10, 10, 4, 4);
    expect_near(pixel(11, 11), {200 * 127 / 255, 100 * 127 / 255, 50 * 127 / 255}, "half");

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

TEST_F(Draw, PointsLinesAndShapesLandWhereTheOriginPutsThem) {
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

TEST_F(Draw, LinesIncludeTheirEndPixelAndDrawEachPixelOnce) {
    draw::set_alpha(0.5f);
    draw::line(10, 20, 15, 20);
    for (int x = 10; x <= 15; ++x)
        expect_near(pixel(x, 20), {127, 127, 127}, "line");
    EXPECT_EQ(pixel(16, 20), (rgb{0, 0, 0}));
    EXPECT_EQ(pixel(9, 20), (rgb{0, 0, 0}));

    draw::line(30, 30, 30, 30); // zero length: its single pixel
    expect_near(pixel(30, 30), {127, 127, 127}, "zero-length line");

    draw::set_alpha(1);
    draw::line(50, 50, 40, 60); // backwards and diagonal
    EXPECT_EQ(pixel(50, 50), (rgb{255, 255, 255}));
    EXPECT_EQ(pixel(45, 55), (rgb{255, 255, 255}));
    EXPECT_EQ(pixel(40, 60), (rgb{255, 255, 255}));

    // A rotation turns a line about its first point.
    draw::set_rotation(90);
    draw::line(100, 100, 110, 100);
    draw::set_rotation(0);
    EXPECT_EQ(pixel(100, 110), (rgb{255, 255, 255}));
    EXPECT_EQ(pixel(110, 100), (rgb{0, 0, 0}));
}

TEST_F(Draw, RotationTurnsRectanglesAboutTheirCornerAndPolygonsAboutTheOrigin) {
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

TEST_F(Draw, PolygonNeedsThreeWholeCorners) {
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

TEST_F(Draw, EllipseFillsItsBoxButNotTheCorners) {
    draw::ellipse(100, 100, 40, 20);
    EXPECT_EQ(pixel(120, 110), (rgb{255, 255, 255}));
    EXPECT_EQ(pixel(102, 110), (rgb{255, 255, 255}));
    EXPECT_EQ(pixel(120, 102), (rgb{255, 255, 255}));
    EXPECT_EQ(pixel(101, 101), (rgb{0, 0, 0}));
    EXPECT_EQ(pixel(138, 118), (rgb{0, 0, 0}));
    EXPECT_EQ(pixel(141, 110), (rgb{0, 0, 0}));
    // A tiny one still draws as a twelve-cornered shape.
    draw::ellipse(200, 200, 4, 4);
    EXPECT_EQ(pixel(202, 202), (rgb{255, 255, 255}));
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

TEST_F(Draw, ImagesTurnAboutTheirCentreAreTintedAndKeepBlackTransparent) {
    const image arrow = load_image(asset_store::open("incbin::arrow.png"));
    ASSERT_TRUE(arrow.data);
    const rgb navy{0, 0, 90};
    draw::set_clear_color(navy.r, navy.g, navy.b);
    draw::clear();

    draw::set_color(255, 0, 0);
    draw::image(arrow, 100, 100);
    // Centred on its handle, pointing right: the tip is the rightmost pixel,
    // level with the handle.
    const box flat = lit_box(100, 100, 8, navy);
    EXPECT_NEAR(flat.right, 104, 1);
    EXPECT_NEAR(flat.left, 96, 1);
    EXPECT_NEAR(flat.tip_y_at_right, 100, 1);
    EXPECT_NEAR(flat.bottom - flat.top, 4, 1); // rows 2 to 6 of the picture
    const rgb tip = pixel(flat.right, flat.tip_y_at_right);
    EXPECT_GT(tip.r, 0);
    EXPECT_EQ(tip.g, 0); // tinted red
    // The picture's black corners show the background.
    EXPECT_EQ(pixel(96, 96), navy);
    EXPECT_EQ(pixel(104, 104), navy);

    // Turned by 90 degrees about its centre it points down the screen and
    // stays centred on the same point.
    draw::set_rotation(90);
    draw::image(arrow, 200, 100);
    draw::set_rotation(0);
    const box turned = lit_box(200, 100, 8, navy);
    EXPECT_NEAR(turned.bottom, 104, 1);
    EXPECT_NEAR(turned.top, 96, 1);
    EXPECT_NEAR(turned.tip_x_at_bottom, 200, 1);
    EXPECT_NEAR(turned.right - turned.left, 4, 1);
    EXPECT_EQ(pixel(196, 96), navy);

    // The alpha applies to images as to any drawing.
    draw::set_color(255, 255, 255);
    draw::set_alpha(0.5f);
    draw::set_clear_color(0, 0, 0);
    draw::clear();
    draw::image(arrow, 100.5f, 100.5f);
    EXPECT_NEAR(pixel(100, 100).r, 127, 1);
}

TEST_F(Draw, TextIsMeasuredAndPlacedByItsTopLeftCorner) {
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
