/*
 * Draws single shapes into a cleared frame, reads pixels back and compares them with geometry
 * worked out here in double precision. The polygon tests look inside chosen triangles of the fan,
 * just beyond its corners and at the colour left current. The prism test rebuilds the wire frame
 * as line segments and checks it both ways: the middle of each segment must be lit, and each lit
 * pixel must lie near a segment. Every test clears the frame and sets the colour before it draws,
 * so nothing carries over.
 */
#include "draw/draw.h"
#include "draw/frame.h"
#include "draw/shapes.h"
#include "platform/display.h"
#include "support/harness.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <numbers>
#include <optional>
#include <vector>

namespace {

using harness::rgb;

class Shapes : public harness::display_test {};

struct point {
    double x, y;
};

// Angles grow clockwise on screen because y grows downward: 0 degrees is right of the centre and
// 90 is below it.
point corner(double cx, double cy, double radius, double degrees) {
    const double r = degrees * std::numbers::pi / 180;
    return {cx + std::cos(r) * radius, cy + std::sin(r) * radius};
}

// The pixel well inside the fan's triangle i: the centroid of its two outer
// corners and the centre.
rgb triangle_pixel(int i, int sides, double rotation) {
    // For four sides without rotation, triangle 0 has corners (500, 300) and (400, 400), so the
    // pixel read is (433, 333).
    const double step = 360.0 / sides;
    const point a = corner(400, 300, 100, i * step + rotation);
    const point b = corner(400, 300, 100, (i + 1) * step + rotation);
    return harness::pixel(static_cast<int>((a.x + b.x + 400) / 3),
                          static_cast<int>((a.y + b.y + 300) / 3));
}

struct shading_case {
    const char* name;
    int sides;
    float rotation;
    rgb lit; // the second colour
    // Degrees with 90 meaning from above, so this runs against the angles that corner() uses.
    int light;
    std::vector<std::pair<int, rgb>> triangles; // fan index and its colour
    std::optional<rgb> last;                    // the colour left current
};

TEST_F(Shapes, EachSideIsShadedByItsAngleToTheLight) {
    // The values fit a share of the lit colour that falls evenly from 1 for a side facing the
    // light to 0 for one facing away. A square's upper sides are 45 degrees off a light from
    // above, giving 0.75: 201 becomes 150.75, cut to 150. Its lower sides are 135 degrees off,
    // giving 0.25 and 50.
    const rgb upper{150, 75, 8}, lower{50, 25, 2};
    const rgb green{15, 183, 36}, dark{2, 36, 7};
    // Four sides: the fan runs lower right, lower left, upper left, upper right.
    const shading_case cases[] = {
        {"square lit from above",
         4,
         0,
         {201, 101, 11},
         90,
         {{0, lower}, {1, lower}, {2, upper}, {3, upper}},
         upper},
        {"square lit from below",
         4,
         0,
         {201, 101, 11},
         270,
         {{0, upper}, {1, upper}, {2, lower}, {3, lower}},
         lower},
        {"light given as -90",
         4,
         0,
         {201, 101, 11},
         -90,
         {{0, upper}, {1, upper}, {2, lower}, {3, lower}},
         lower},
        // The glyph's own colours, with its top side standing level.
        {"pentagon, top side level", 5, 18, green, 90, {{3, green}, {0, dark}, {1, dark}}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        draw::clear();
        // White matches none of the expected colours, so a call that left the colour alone would
        // fail the check of `last`.
        draw::set_color(255, 255, 255);
        drawngon(400, 300, static_cast<float>(c.sides), 100, c.rotation, 0, 0, 0,
                 static_cast<float>(c.lit.r), static_cast<float>(c.lit.g),
                 static_cast<float>(c.lit.b), c.light);
        for (const auto& [i, colour] : c.triangles) {
            SCOPED_TRACE(i);
            EXPECT_EQ(triangle_pixel(i, c.sides, c.rotation), colour);
        }
        // Filled about the centre and nowhere beyond the corners.
        EXPECT_EQ(harness::pixel(400, 300 - 105), (rgb{0, 0, 0}));
        EXPECT_EQ(harness::pixel(400 + 105, 300), (rgb{0, 0, 0}));
        if (c.last) {
            const draw::rgb now = draw::color();
            EXPECT_EQ((rgb{now.r, now.g, now.b}), *c.last);
        }
    }
}

TEST_F(Shapes, NoSidesDrawNothingAndKeepTheColour) {
    draw::clear();
    draw::set_color(12, 34, 56);
    drawngon(400, 300, 0, 100, 0, 0, 0, 0, 201, 101, 11, 90);
    const auto pixels = frame::read_pixels();
    EXPECT_TRUE(std::all_of(pixels.begin(), pixels.end(), [](std::uint32_t p) { return p == 0; }));
    const draw::rgb now = draw::color();
    EXPECT_EQ((rgb{now.r, now.g, now.b}), (rgb{12, 34, 56}));
}

double distance_to_segment(point p, point a, point b) {
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double len2 = dx * dx + dy * dy;
    // For p (13, 4) and a segment from (0, 0) to (10, 0), t is 1.3, clamped to 1, and the distance
    // is 5 to the end point. A segment of no length would divide by zero, hence t = 0.
    double t = len2 == 0 ? 0 : ((p.x - a.x) * dx + (p.y - a.y) * dy) / len2;
    t = std::clamp(t, 0.0, 1.0);
    return std::hypot(p.x - (a.x + t * dx), p.y - (a.y + t * dy));
}

bool lit_near(point p) {
    // A drawn line may fall a pixel to either side of the computed point, so the 3 by 3 block
    // around it counts.
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
            if (harness::pixel(static_cast<int>(p.x) + dx, static_cast<int>(p.y) + dy) !=
                rgb{0, 0, 0})
                return true;
    return false;
}

// The prism's wire frame: what is lit, and only that.
struct prism_case {
    const char* name;
    float height;
};

TEST_F(Shapes, PrismIsTwoRingsJoinedByOneDiagonalPerSide) {
    const float x = 400, y = 150, xr = 128, yr = 32, rot = 10;
    const int sides = 6;
    // At height 0 the lower ring falls on the upper one and the diagonals on its edges, so the 18
    // expected lines cover six.
    for (const prism_case c : {prism_case{"tall", 256}, prism_case{"flat", 0}}) {
        SCOPED_TRACE(c.name);
        draw::clear();
        draw::set_color(255, 255, 255);
        draw::set_alpha(1);
        draw_prism(x, y, sides, xr, yr, c.height, rot);

        std::vector<std::pair<point, point>> lines;
        // The index may run to `sides`: corner 6 is at 370 degrees, which is corner 0 again and
        // closes the ring.
        auto ring = [&](int i, float drop) {
            const double a = (i * 60.0 + rot) * std::numbers::pi / 180;
            return point{x + std::cos(a) * xr, y + std::sin(a) * yr + drop};
        };
        for (int i = 0; i < sides; ++i) {
            lines.push_back({ring(i, 0), ring(i + 1, 0)});
            lines.push_back({ring(i, 0), ring(i + 1, c.height)});
            lines.push_back({ring(i, c.height), ring(i + 1, c.height)});
        }
        ASSERT_EQ(lines.size(), 18u);
        for (std::size_t k = 0; k < lines.size(); ++k) {
            SCOPED_TRACE(k);
            const auto& [a, b] = lines[k];
            EXPECT_TRUE(lit_near({(a.x + b.x) / 2, (a.y + b.y) / 2}));
        }
        // Nothing else: every lit pixel lies on one of those lines; in
        // particular no edge runs straight down from a corner to the one below.
        const auto pixels = frame::read_pixels();
        int stray = 0;
        for (int py = 0; py < frame::height; ++py)
            for (int px = 0; px < frame::width; ++px) {
                if (pixels[py * frame::width + px] == 0) continue;
                double best = 1e9;
                for (const auto& [a, b] : lines)
                    best = std::min(best, distance_to_segment({double(px), double(py)}, a, b));
                if (best > 2.0) ++stray;
            }
        EXPECT_EQ(stray, 0);
        if (c.height > 0)
            for (int i = 0; i < sides; ++i) {
                const point top = ring(i, 0);
                // Halfway down the height of 256; for corner 0 that is pixel (526, 283).
                EXPECT_EQ(harness::pixel(static_cast<int>(top.x), static_cast<int>(top.y + 128)),
                          (rgb{0, 0, 0}))
                    << "an upright edge at corner " << i;
            }
    }
}

} // namespace
