#include "common/geometry.h"
#include "common/trig.h"
#include "draw/draw.h"
#include "draw/hsv.h"
#include "support/harness.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <gtest/gtest.h>
#include <numbers>
#include <vector>

namespace {

struct direction_case {
    float x1, y1, x2, y2, heading;
};

TEST(Geometry, PointDirectionCoversTheCompassInZeroToThreeSixty) {
    const direction_case cases[] = {
        {0, 0, 10, 0, 360},                          // due right is 360, never 0
        {0, 0, 0, 10, 90},                           // down the screen
        {0, 0, -10, 0, 180},                         // left
        {0, 0, 0, -10, 270},                         // up
        {0, 0, 10, 10, 45},       {5, 5, 5, 5, 180}, // equal points
        {100, 100, 90, 110, 135},
    };
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(point_direction(c.x1, c.y1, c.x2, c.y2), c.heading)
            << "from (" << c.x1 << ", " << c.y1 << ") to (" << c.x2 << ", " << c.y2 << ")";
}

TEST(Geometry, PointDistanceTruncatesToWholePixels) {
    struct {
        float x1, y1, x2, y2;
        int d;
    } cases[] = {
        {0, 0, 3, 4, 5}, {0, 0, 15.9f, 0, 15}, {0, 0, 16, 0, 16},
        {0, 0, 1, 1, 1}, {0, 0, 0, 0, 0},      {-3, -4, 0, 0, 5},
    };
    for (const auto& c : cases)
        EXPECT_EQ(point_distance(c.x1, c.y1, c.x2, c.y2), c.d);
}

TEST(Geometry, SteppingAlongAHeadingMovesClockwiseOnScreen) {
    // 90 degrees is down the screen, 0 is to the right.
    EXPECT_NEAR(10 * dcos(90), 0.0, 1e-12);
    EXPECT_NEAR(10 * dsin(90), 10.0, 1e-12);
    EXPECT_NEAR(10 * dcos(0), 10.0, 1e-12);
    EXPECT_NEAR(10 * dsin(0), 0.0, 1e-12);
}

// Whole degrees are looked up, any other angle worked out: the bits must be
// those of the remainder's sine and cosine either way, with the quarter turns
// exact, for negative and far-off angles too (a glyph spins on for as long as
// it lies uncollected).
TEST(Geometry, WholeDegreesGiveTheBitsOfTheirRemaindersSineAndCosine) {
    auto worked_out = [](double r) -> cos_sin {
        if (r == 0) return {1, 0};
        if (r == 90) return {0, 1};
        if (r == 180) return {-1, 0};
        if (r == 270) return {0, -1};
        cos_sin u;
        trig::sin_cos(r * std::numbers::pi / 180.0, u.s, u.c);
        return u;
    };
    auto same_bits = [](double a, double b) {
        return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
    };
    std::vector<double> angles;
    for (double base : {0.0, -720.0, 360.0 * 1000003, -360.0 * 5000011, 2147483647.0 - 1079,
                        -2147483648.0 - 1079, 4294967296.0})
        for (int k = 0; k < 1080; ++k)
            angles.push_back(base + k);
    for (double a : angles) {
        double r = std::fmod(a, 360.0);
        if (r < 0) r += 360.0;
        const cos_sin want = worked_out(r), got = dcos_sin(a);
        EXPECT_TRUE(same_bits(got.c, want.c) && same_bits(got.s, want.s)) << a << " degrees";
        if (HasFailure()) return;
    }
    // Beside a whole degree, the angle's own answer, not the whole degree's.
    EXPECT_NE(dcos_sin(30.000001).s, dcos_sin(30).s);
    EXPECT_NEAR(dcos_sin(30.000001).s, 0.5, 1e-6);
    EXPECT_EQ(dcos_sin(-0.0).c, 1.0);
}

using HSV = harness::display_test;

TEST_F(HSV, SetsTheExactBytesTheGameUses) {
    struct {
        float h, s, v;
        int r, g, b;
    } cases[] = {
        {120, 0.8f, 250, 49, 250, 49},
        {220, 0.8f, 255, 50, 118, 255},
        {340, 0.8f, 250, 250, 49, 116},
        {181, 0.8f, 250, 49, 246, 250},
        {240, 0.8f, 250, 49, 49, 250},
        {0, 0.8f, 250, 250, 49, 49},
        {360, 0.8f, 250, 250, 49, 49},
        {30, 0.8f, 250, 250, 150, 49},
        {90, 0.8f, 250, 150, 250, 49},
        {-60, 0.8f, 250, 250, 49, 250},
        {300, 0.8f, 250, 250, 49, 250},
        {420, 0.8f, 250, 250, 250, 49},
        {60, 0.8f, 250, 250, 250, 49},
        {200, 0, 250, 250, 250, 250},
        {77, 0.8f, 0, 0, 0, 0},
        // Worked in 32-bit floats, as the game's colours are: in double the
        // green would come out 209.
        {192, 0.8f, 250, 49, 210, 250},
        // Saturation and value wrap around instead of clamping.
        {0, 1.25f, 200, 200, 150, 150},
        {0, -0.25f, 200, 200, 50, 50},
        {0, 0, 300, 45, 45, 45},
        {0, 0, -5, 250, 250, 250},
    };
    for (const auto& c : cases) {
        setHSV(c.h, c.s, c.v);
        const auto col = draw::color();
        EXPECT_EQ((harness::rgb{col.r, col.g, col.b}), (harness::rgb{c.r, c.g, c.b}))
            << "setHSV(" << c.h << ", " << c.s << ", " << c.v << ")";
    }
}

TEST_F(HSV, LeavesTheAlphaAlone) {
    draw::set_alpha(0.3f);
    setHSV(220, 0.8f, 255);
    EXPECT_FLOAT_EQ(draw::alpha(), 0.3f);
}

} // namespace
