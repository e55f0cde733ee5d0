#include "common/trig.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <numbers>
#include <random>
#include <string>

// The game's own sine, cosine and arc tangent against the C library's
// (glibc here) over the arguments the game gives them. The two may differ in
// the last bit, never by more: both are within one unit in the last place of
// the true value. Measured with glibc 2.36 on x86-64, the number of results
// that differ at all (each test also records them as properties):
//   headings, float degrees -360..720 every 1/1000: sin 33355, cos 33044 of 1080001
//   ellipse corners 2 pi i / n, n = 12..2000:        sin 62846, cos 62250 of 2000934
//   arc tangents of arena differences within +-1e4:  atan2 955866 of 5004001
//   wide and huge arguments:                         sin 12183, cos 12292 of 639994
// None differs by more than one unit.
namespace {

std::uint64_t bits(double x) {
    std::uint64_t b;
    std::memcpy(&b, &x, sizeof b);
    return b;
}

// How many doubles lie between a and b, counted across zero (-0 and +0 one
// apart).
std::int64_t ulps_apart(double a, double b) {
    auto ordered = [](double v) {
        const auto i = static_cast<std::int64_t>(bits(v));
        return i < 0 ? std::numeric_limits<std::int64_t>::min() - i - 1 : i;
    };
    const std::int64_t d = ordered(a) - ordered(b);
    return d < 0 ? -d : d;
}

// Results of one function against the library's over a sweep.
struct tally {
    explicit tally(const char* function) : name(function) {}
    const char* name;
    long calls = 0, differ = 0;
    std::int64_t worst = 0;
    std::string worst_case;

    void add(double ours, double libm, const std::string& args) {
        ++calls;
        const std::int64_t d = ulps_apart(ours, libm);
        if (d == 0) return;
        ++differ;
        if (d > worst) {
            worst = d;
            char text[160];
            std::snprintf(text, sizeof text, "%s(%s): ours %a, library %a", name, args.c_str(),
                          ours, libm);
            worst_case = text;
        }
    }
    // Within one unit in the last place everywhere; how many differ at all
    // goes into the test's record.
    void check(const std::string& sweep) const {
        EXPECT_LE(worst, 1) << worst_case;
        ::testing::Test::RecordProperty(sweep + "_" + name + "_differing", std::to_string(differ));
        ::testing::Test::RecordProperty(sweep + "_" + name + "_calls", std::to_string(calls));
    }
};

std::string hex(double x) {
    char text[40];
    std::snprintf(text, sizeof text, "%a", x);
    return text;
}

// sin_cos gives the very bits sin and cos give, NaNs included.
void expect_sin_cos_as_each(double x) {
    double s = 0, c = 0;
    trig::sin_cos(x, s, c);
    if (bits(s) != bits(trig::sin(x)) || bits(c) != bits(trig::cos(x)))
        ADD_FAILURE() << "sin_cos(" << hex(x) << ") = " << hex(s) << ", " << hex(c) << ", not "
                      << hex(trig::sin(x)) << ", " << hex(trig::cos(x));
}

// sin and cos of one argument into their tallies; sin_cos checked beside them.
void sine_and_cosine(double x, tally& s, tally& c) {
    s.add(trig::sin(x), std::sin(x), hex(x));
    c.add(trig::cos(x), std::cos(x), hex(x));
    expect_sin_cos_as_each(x);
}

TEST(Trig, QuarterTurnsZerosInfinitiesAndNaNGiveTheLibrarysExactResults) {
    constexpr double pi = std::numbers::pi, inf = std::numeric_limits<double>::infinity();
    // Bit for bit, so that the sign of a zero counts.
    struct {
        const char* what;
        double got, want;
    } cases[] = {
        {"sin(+0)", trig::sin(0.0), 0.0},
        {"sin(-0)", trig::sin(-0.0), -0.0},
        {"cos(-0)", trig::cos(-0.0), 1.0},
        // The doubles nearest the quarter turns are not quite on them: what
        // is left over shows in the last bits, the same in every library.
        {"sin(pi/2)", trig::sin(pi / 2), 1.0},
        {"cos(pi/2)", trig::cos(pi / 2), 0x1.1a62633145c07p-54},
        {"sin(pi)", trig::sin(pi), 0x1.1a62633145c07p-53},
        {"cos(pi)", trig::cos(pi), -1.0},
        {"sin(3pi/2)", trig::sin(3 * pi / 2), -1.0},
        {"cos(3pi/2)", trig::cos(3 * pi / 2), -0x1.a79394c9e8a0ap-53},
        {"sin(2pi)", trig::sin(2 * pi), -0x1.1a62633145c07p-52},
        {"cos(2pi)", trig::cos(2 * pi), 1.0},
        {"sin(-pi/2)", trig::sin(-pi / 2), -1.0},
        {"cos(-pi)", trig::cos(-pi), -1.0},
        {"atan2(+0, +0)", trig::atan2(0.0, 0.0), 0.0},
        {"atan2(-0, +0)", trig::atan2(-0.0, 0.0), -0.0},
        {"atan2(+0, -0)", trig::atan2(0.0, -0.0), pi},
        {"atan2(-0, -0)", trig::atan2(-0.0, -0.0), -pi},
        {"atan2(+0, -1)", trig::atan2(0.0, -1.0), pi},
        {"atan2(-0, -1)", trig::atan2(-0.0, -1.0), -pi},
        {"atan2(-0, 1)", trig::atan2(-0.0, 1.0), -0.0},
        {"atan2(1, +0)", trig::atan2(1.0, 0.0), pi / 2},
        {"atan2(-1, -0)", trig::atan2(-1.0, -0.0), -pi / 2},
        {"atan2(1, 1)", trig::atan2(1.0, 1.0), pi / 4},
        {"atan2(-1, -1)", trig::atan2(-1.0, -1.0), -3 * pi / 4},
        {"atan2(1, +inf)", trig::atan2(1.0, inf), 0.0},
        {"atan2(-1, +inf)", trig::atan2(-1.0, inf), -0.0},
        {"atan2(1, -inf)", trig::atan2(1.0, -inf), pi},
        {"atan2(-1, -inf)", trig::atan2(-1.0, -inf), -pi},
        {"atan2(+inf, 5)", trig::atan2(inf, 5.0), pi / 2},
        {"atan2(-inf, -5)", trig::atan2(-inf, -5.0), -pi / 2},
        {"atan2(+inf, +inf)", trig::atan2(inf, inf), pi / 4},
        {"atan2(-inf, -inf)", trig::atan2(-inf, -inf), -3 * pi / 4},
        // Beyond 2^64 apart the angle is the axis's; below, x < 0 gives pi.
        {"atan2(1e300, 1)", trig::atan2(1e300, 1.0), pi / 2},
        {"atan2(1e-300, -1)", trig::atan2(1e-300, -1.0), pi},
        {"atan2(-1e-300, 1)", trig::atan2(-1e-300, 1.0), -1e-300},
    };
    for (const auto& c : cases)
        EXPECT_EQ(bits(c.got), bits(c.want))
            << c.what << " = " << hex(c.got) << ", not " << hex(c.want);

    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    const double nans[] = {trig::sin(inf),         trig::sin(-inf),        trig::sin(nan),
                           trig::cos(inf),         trig::cos(-inf),        trig::cos(nan),
                           trig::atan2(nan, 1.0),  trig::atan2(1.0, nan),  trig::atan2(nan, nan),
                           trig::atan2(nan, -inf), trig::atan2(-0.0, nan), trig::atan2(inf, nan)};
    for (std::size_t i = 0; i < std::size(nans); ++i)
        EXPECT_TRUE(std::isnan(nans[i])) << "case " << i << " gave " << nans[i];
}

TEST(Trig, TinyArgumentsOnEitherSideOfWhereTheResultStopsRoundingToXOrOne) {
    // Below some size sin(x) and atan(x) round to x itself and cos(x) to 1,
    // and each function answers at once there. The correctly rounded results
    // (worked out to 400 bits elsewhere, mpmath) turn at:
    //   cos: x^2 / 2 = half a unit below 1, x = 2^-27 sqrt(2), between
    //        0x1.6a09e667f3bccp-27 and ...bcdp-27;
    //   sin: x^3 / 6 = half a unit of x, x = 2^-26 cbrt(3), past
    //        0x1.7137449123ef6p-26;
    //   atan: x^3 / 3 = half a unit of x, x = 2^-27 cbrt(6), past
    //        0x1.d12ed0af1a27fp-27.
    // The quick answers stop short of these (at 2^-27 sqrt(2) by its high
    // word, 2^-26 and 2^-27); both sides of each are here, and arguments
    // past the turn, where the result is no longer x or 1. The last
    // double before sin's and atan's turn is one that still rounds to x;
    // the first after it is left out: ours gives x there, one unit off.
    struct {
        const char* f;
        double x, want;
    } cases[] = {
        {"cos", 0x1.6a09dffffffffp-27, 1.0},
        {"cos", 0x1.6a09ep-27, 1.0},
        {"cos", 0x1.6a09e667f3bccp-27, 1.0},
        {"cos", 0x1.6a09e667f3bcdp-27, 0x1.fffffffffffffp-1},
        {"cos", 0x1.6a09fp-27, 0x1.fffffffffffffp-1},
        {"cos", 0x1.8p-27, 0x1.fffffffffffffp-1},
        {"cos", 0x1.fffffffffffffp-27, 0x1.fffffffffffffp-1},
        {"cos", 0x1p-26, 0x1.fffffffffffffp-1},
        {"sin", 0x1.fffffffffffffp-27, 0x1.fffffffffffffp-27},
        {"sin", 0x1p-26, 0x1p-26},
        {"sin", 0x1.7137449123ef6p-26, 0x1.7137449123ef6p-26},
        {"sin", 0x1.72p-26, 0x1.71fffffffffffp-26},
        {"sin", 0x1.8p-26, 0x1.7ffffffffffffp-26},
        {"atan", 0x1.fffffffffffffp-28, 0x1.fffffffffffffp-28},
        {"atan", 0x1p-27, 0x1p-27},
        {"atan", 0x1.d12ed0af1a27fp-27, 0x1.d12ed0af1a27fp-27},
        {"atan", 0x1.d2p-27, 0x1.d1fffffffffffp-27},
        {"atan", 0x1.ep-27, 0x1.dffffffffffffp-27},
    };
    for (const auto& c : cases) {
        const std::string f = c.f;
        // cos is even, sin and atan odd: the negative argument too.
        for (const double x : {c.x, -c.x}) {
            const double got = f == "cos"   ? trig::cos(x)
                               : f == "sin" ? trig::sin(x)
                                            : trig::atan2(x, 1.0);
            const double want = f == "cos" || x > 0 ? c.want : -c.want;
            EXPECT_EQ(bits(got), bits(want))
                << f << "(" << hex(x) << ") = " << hex(got) << ", not " << hex(want);
        }
    }
}

TEST(Trig, ArgumentsCloseToAMultipleOfAQuarterTurnOrHugeAreReducedWithoutLoss) {
    // The correctly rounded sine and cosine, worked out to 4000 bits
    // elsewhere (mpmath): the edge of the medium reduction at 2^20 pi/2, the
    // double nearest to a multiple of pi/2 of them all (...1ffp+849, where
    // glibc 2.36's cosine is 8 units off in the last place), 1e22, the
    // largest double, and a double that cancels 45 bits in the medium range.
    struct {
        double x, sin, cos;
    } cases[] = {
        {0x1.921faffffffffp+20, -0x1.4b02e5c25af00p-2, 0x1.e483125700ac3p-1},
        {0x1.921fbp+20, -0x1.4b02e5be91e9ep-2, 0x1.e4831257a62dap-1},
        {-0x1.921fb54442d18p+20, 0x1.1a62633145c07p-34, 1.0},
        {0x1.6ac5b262ca1ffp+849, 1.0, -0x1.14ae72e6ba22fp-61},
        {-0x1.6ac5b262ca1ffp+849, -1.0, -0x1.14ae72e6ba22fp-61},
        {1e22, -0x1.b453ab76bf397p-1, 0x1.0be2cef01c8f4p-1},
        {0x1.fffffffffffffp+1023, 0x1.452fc98b34e97p-8, -0x1.fffe62ecfab75p-1},
        {-0x1.8p+61, 0x1.986df85de3aeep-3, 0x1.f5b713537fae2p-1},
        {0x1p+1000, -0x1.460b8ae1c886ep-3, 0x1.f9785160c8815p-1},
        {0x1.5fdbbe9bba775p+9, -0x1.ee2c2d963a10cp-46, 1.0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(bits(trig::sin(c.x)), bits(c.sin))
            << "sin(" << hex(c.x) << ") = " << hex(trig::sin(c.x));
        EXPECT_EQ(bits(trig::cos(c.x)), bits(c.cos))
            << "cos(" << hex(c.x) << ") = " << hex(trig::cos(c.x));
    }
}

TEST(Trig, SinCosGivesTheBitsOfSinAndCosAtEveryEdgeOfTheirRanges) {
    // Where each path ends: the tiny arguments that round to x or 1, pi/4
    // (no reduction up to it), the direct quarter-turn reductions up to
    // 9 pi/4 and the arguments next to a multiple of pi/2 they leave out, the
    // end of the medium reduction at 2^20 pi/2, huge ones, infinities, NaN,
    // and both signs of each (the sweeps cover the headings in between).
    const double inf = std::numeric_limits<double>::infinity();
    const double edges[] = {0.0,
                            0x1p-1074,
                            0x1.6a09dffffffffp-27,
                            0x1.6a09ep-27,
                            0x1.fffffffffffffp-27,
                            0x1p-26,
                            0x1.921fb54442d18p-1,
                            0x1.921fb60000000p-1,
                            0x1.921fb54442d18p+0,
                            0x1.2d97c7f3321d2p+1,
                            0x1.921fb54442d18p+1,
                            0x1.f6a7a2955385ep+1,
                            0x1.2d97c7f3321d2p+2,
                            0x1.c463abeccb2bbp+2,
                            0x1.c463acp+2,
                            0x1.921fb54442d18p+3,
                            0x1.921faffffffffp+20,
                            0x1.921fbp+20,
                            0x1.6ac5b262ca1ffp+849,
                            0x1.fffffffffffffp+1023,
                            inf,
                            std::numeric_limits<double>::quiet_NaN()};
    for (double x : edges) {
        expect_sin_cos_as_each(x);
        expect_sin_cos_as_each(-x);
        expect_sin_cos_as_each(std::nextafter(x, 0.0));
        expect_sin_cos_as_each(std::nextafter(x, inf));
    }
}

TEST(Trig, HeadingsInDegreesAgreeWithTheLibraryWithinOneUlp) {
    // Headings and rotations are float degrees, turned into radians as the
    // game does it; the pilots look 90 degrees to either side of a heading,
    // and a rotation may stand anywhere.
    tally s{"sin"}, c{"cos"};
    for (int k = -360'000; k <= 720'000; ++k) {
        const float degrees = static_cast<float>(k / 1000.0);
        sine_and_cosine(static_cast<double>(degrees) * std::numbers::pi / 180.0, s, c);
    }
    s.check("headings");
    c.check("headings");
}

TEST(Trig, EllipseCornersAgreeWithTheLibraryWithinOneUlp) {
    tally s{"sin"}, c{"cos"};
    for (int n = 12; n <= 2000; ++n)
        for (int i = 0; i < n; ++i)
            sine_and_cosine(2.0 * std::numbers::pi * i / n, s, c);
    s.check("ellipse");
    c.check("ellipse");
}

TEST(Trig, ArcTangentsOfArenaDifferencesAgreeWithTheLibraryWithinOneUlp) {
    tally a{"atan2"};
    // Every whole-numbered difference on a grid of 10 pixels, the axes and
    // the diagonals among them...
    for (int y = -10'000; y <= 10'000; y += 10)
        for (int x = -10'000; x <= 10'000; x += 10)
            a.add(trig::atan2(y, x), std::atan2(y, x),
                  std::to_string(y) + ", " + std::to_string(x));
    // ...and differences of float positions, fractions and tiny ones too.
    std::mt19937_64 rng(7);
    std::uniform_real_distribution<float> position(-5000, 5000);
    for (int i = 0; i < 1'000'000; ++i) {
        const float p[4] = {position(rng), position(rng), position(rng), position(rng)};
        const double dy = static_cast<double>(p[0]) - p[1];
        // Every fourth pair close together: within a pixel of the same spot.
        const double dx = i % 4 == 0 ? static_cast<double>(p[0]) - std::nextafter(p[0], 1e9f)
                                     : static_cast<double>(p[2]) - p[3];
        a.add(trig::atan2(dy, dx), std::atan2(dy, dx), hex(dy) + ", " + hex(dx));
    }
    a.check("arena");
}

TEST(Trig, WideAndHugeArgumentsAgreeWithTheLibraryWithinOneUlp) {
    tally s{"sin"}, c{"cos"};
    std::mt19937_64 rng(11);
    std::uniform_real_distribution<double> mantissa(1, 2);
    std::uniform_int_distribution<int> exponent(-30, 1023);
    // Any size, either sign: the medium reduction up to 2^20 pi/2 and the
    // long one above it.
    for (int i = 0; i < 400'000; ++i) {
        const double x = std::ldexp(mantissa(rng), exponent(rng));
        sine_and_cosine(i % 2 ? -x : x, s, c);
    }
    // Next to the multiples of pi/2 (as doubles) where the reduction
    // cancels most, below the edge of the medium range and above it.
    for (int k = 1; k < 40'000; ++k)
        for (const double base :
             {k * (std::numbers::pi / 2), (k + (1 << 20)) * (std::numbers::pi / 2)})
            for (const double x : {base, std::nextafter(base, 0.0), std::nextafter(base, 1e300)})
                sine_and_cosine(x, s, c);
    s.check("wide");
    c.check("wide");
}

} // namespace
