// Sine, cosine and arc tangent in plain double arithmetic.
//
// The methods and their constants are fdlibm's, by way of FreeBSD's msun and
// musl (the reduction for medium arguments in Bruce D. Evans's arrangement):
// below 2^20 pi/2, which covers every angle the game has, these give the
// bits the browser build's own libm (musl's) gives. The reduction of huge
// arguments is ours, a plainer one than fdlibm's, as exact but not always
// rounded the same in the last bit.
// fdlibm's notice, the licence of the methods and the constants:
//
// ====================================================
// Copyright (C) 1993 by Sun Microsystems, Inc. All rights reserved.
//
// Developed at SunPro, a Sun Microsystems, Inc. business.
// Permission to use, copy, modify, and distribute this
// software is freely granted, provided that this notice
// is preserved.
// ====================================================
//
// Everything here must round the same on every machine: only +, -, *, / of
// doubles, comparisons and bit handling, compiled without fused multiply-adds
// (-ffp-contract=off) and in round-to-nearest, which the game never leaves.
// Constants are written in hexadecimal so that no decimal conversion can
// change their last bit.
#include "common/trig.h"

#include <cstdint>
#include <cstring>
#include <iterator>

namespace trig {
namespace {

// The bits of a double and back (std::memcpy, not std::bit_cast, which the
// browser build's C++ library lacks).
std::uint64_t bits_of(double x) {
    std::uint64_t b;
    std::memcpy(&b, &x, sizeof b);
    return b;
}
double from_bits(std::uint64_t b) {
    double x;
    std::memcpy(&x, &b, sizeof x);
    return x;
}
// Sign, exponent and the top 20 bits of the mantissa: enough to place an
// argument in its range.
std::uint32_t high_word(double x) {
    return static_cast<std::uint32_t>(bits_of(x) >> 32);
}
// |x|, by clearing the sign bit (so that -0 gives +0).
double magnitude(double x) {
    return from_bits(bits_of(x) & ~(std::uint64_t{1} << 63));
}
// 2^k, for k in the range of normal doubles.
double pow2(int k) {
    return from_bits(static_cast<std::uint64_t>(k + 1023) << 52);
}

// ---- sine and cosine on [-pi/4, pi/4] ----
// The argument is x + y, y being what lies below x's last bit after a
// reduction (0 without one).

// sin(x) ~ x + S1 x^3 + ... + S6 x^13, within 2^-58 relative on [0, pi/4].
constexpr double S1 = -0x1.5555555555549p-3, S2 = 0x1.111111110f8a6p-7, S3 = -0x1.a01a019c161d5p-13,
                 S4 = 0x1.71de357b1fe7dp-19, S5 = -0x1.ae5e68a2b9cebp-26,
                 S6 = 0x1.5d93a5acfd57cp-33;

// The tail enters as sin(x + y) ~ sin(x) + (1 - x^2/2) y. Without a tail the
// shorter form is taken, as the libraries do, so that the results agree.
double sin_kernel(double x, double y, bool has_tail) {
    const double z = x * x;
    const double w = z * z;
    const double r = S2 + z * (S3 + z * S4) + z * w * (S5 + z * S6);
    const double v = z * x;
    if (!has_tail) return x + v * (S1 + z * r);
    return x - ((z * (0.5 * y - v * r) - y) - v * S1);
}

// cos(x) ~ 1 - x^2/2 + C1 x^4 + ... + C6 x^14, within 2^-58 on [0, pi/4].
constexpr double C1 = 0x1.555555555554cp-5, C2 = -0x1.6c16c16c15177p-10, C3 = 0x1.a01a019cb1590p-16,
                 C4 = -0x1.27e4f809c52adp-22, C5 = 0x1.1ee9ebdb4b1c4p-29,
                 C6 = -0x1.8fae9be8838d4p-37;

// cos(x + y) ~ cos(x) - x y. 1 - x^2/2 is formed as w plus the part of it
// that w lost to rounding, (1 - w) - x^2/2, which is exact.
double cos_kernel(double x, double y) {
    const double z = x * x;
    const double w = z * z;
    const double r = z * (C1 + z * (C2 + z * C3)) + w * w * (C4 + z * (C5 + z * C6));
    const double hz = 0.5 * z;
    const double one_less = 1.0 - hz;
    return one_less + (((1.0 - one_less) - hz) + (z * r - x * y));
}

// ---- argument reduction: x = n pi/2 + (y0 + y1), |y0 + y1| <= ~pi/4 ----

// Adding and taking away 1.5 * 2^52 rounds a double below 2^51 to a whole
// number, to nearest.
constexpr double to_whole = 0x1.8p52;
constexpr double pio4 = 0x1.921fb54442d18p-1;
// 53 bits of 2/pi.
constexpr double invpio2 = 0x1.45f306dc9c883p-1;
// pi/2 in three pieces of 33 bits (pio2_1, pio2_2, pio2_3), each with what
// remains of pi/2 after it (pio2_1t, pio2_2t, pio2_3t). A whole number of up
// to 20 bits times a 33-bit piece is exact.
constexpr double pio2_1 = 0x1.921fb544p+0, pio2_1t = 0x1.0b4611a626331p-34;
constexpr double pio2_2 = 0x1.0b4611a6p-34, pio2_2t = 0x1.3198a2e037073p-69;
constexpr double pio2_3 = 0x1.3198a2ep-69, pio2_3t = 0x1.b839a252049c1p-104;

// x minus k pi/2 for a small k, in two parts: one subtraction of k pio2_1
// (exact) leaves 85 good bits.
int take_quarters(double x, int k, double& y0, double& y1) {
    const double z = x - k * pio2_1;
    y0 = z - k * pio2_1t;
    y1 = (z - y0) - k * pio2_1t;
    return k;
}

// 2/pi in binary, 32 bits a word from the first bit after the point: enough
// words for the largest finite double (see reduce_huge).
constexpr std::uint32_t two_over_pi[] = {
    0xA2F9836E, 0x4E441529, 0xFC2757D1, 0xF534DDC0, 0xDB629599, 0x3C439041, 0xFE5163AB, 0xDEBBC561,
    0xB7246E3A, 0x424DD2E0, 0x06492EEA, 0x09D1921C, 0xFE1DEB1C, 0xB129A73E, 0xE88235F5, 0x2EBB4484,
    0xE99C7026, 0xB45F7E41, 0x3991D639, 0x835339F4, 0x9C845F8B, 0xBDF9283B, 0x1FF897FF, 0xDE05980F,
    0xEF2F118B, 0x5A0A6D1F, 0x6D367ECF, 0x27CB09B7, 0x4F463F66, 0x9E5FEA2D, 0x7527BAC7, 0xEBE5F17B,
    0x3D0739F7, 0x8A5292EA, 0x6BFB5FB1, 0x1F8D5D08, 0x56033046, 0xFC7B6BAB,
};
// Words of 2/pi multiplied with the argument's mantissa at a time.
constexpr int window = 8;
constexpr int product_words = window + 2;
// The highest exponent of a finite double's unit bit, 2046 - 1075.
constexpr int highest_exponent = 971;
static_assert((highest_exponent - 2) / 32 + window <= std::size(two_over_pi));

// count (at most 64) bits of the little-endian number p, from bit lo up;
// bits below 0 read as 0.
std::uint64_t bits_at(const std::uint32_t* p, int lo, int count) {
    std::uint64_t r = 0;
    for (int b = lo + count - 1; b >= lo; --b)
        r = (r << 1) | (b >= 0 ? (p[b >> 5] >> (b & 31)) & 1u : 0u);
    return r;
}

// Exact product a * b as hi + lo (Dekker): each factor is split into two
// halves of 26 bits whose products are exact without a fused multiply-add.
void split(double a, double& hi, double& lo) {
    const double t = 0x1.0000002p27 * a; // 2^27 + 1
    hi = t - (t - a);
    lo = a - hi;
}
void exact_product(double a, double b, double& hi, double& lo) {
    double ah, al, bh, bl;
    split(a, ah, al);
    split(b, bh, bl);
    hi = a * b;
    lo = ((ah * bh - hi) + ah * bl + al * bh) + al * bl;
}

// The reduction of |x| >= 2^20 pi/2, which the game never asks for. x is a
// whole number m times 2^e with a 53-bit m; x 2/pi is worked out in fixed
// point from 256 bits of 2/pi. The bits of 2/pi that lie far enough above
// those give multiples of 4 quarter turns, which change neither the sine nor
// the cosine, so the window starts at the bit of weight 2^-(e - 2) or below.
// The product keeps at least 222 bits below the point: a double comes no
// closer to a multiple of pi/2 than about 2^-62 of a quarter turn, so
// 105 good bits of the remainder are left after the worst cancellation.
int reduce_huge(double x, double& y0, double& y1) {
    const std::uint64_t b = bits_of(x);
    const bool negative = (b >> 63) != 0;
    const int e = static_cast<int>((b >> 52) & 0x7ff) - 1075;
    const std::uint64_t m = (b & ((std::uint64_t{1} << 52) - 1)) | (std::uint64_t{1} << 52);
    const int first = e >= 2 ? (e - 2) / 32 : 0;

    // p = m times the window of words first .. first + window - 1, the last
    // word lowest; the binary point lies point_at bits up from p's bottom.
    std::uint32_t p[product_words] = {};
    const std::uint64_t m_words[2] = {m & 0xffffffffu, m >> 32};
    for (int a = 0; a < 2; ++a) {
        std::uint64_t carry = 0;
        for (int i = 0; i < window; ++i) {
            const std::uint64_t t =
                two_over_pi[first + window - 1 - i] * m_words[a] + p[i + a] + carry;
            p[i + a] = static_cast<std::uint32_t>(t);
            carry = t >> 32;
        }
        p[window + a] = static_cast<std::uint32_t>(carry);
    }
    const int point_at = 32 * (first + window) - e;

    // Quarter turns mod 4 and the fraction f of one below the point; a
    // fraction of a half or more is taken as f - 1 toward the next quarter.
    int n = static_cast<int>(bits_at(p, point_at, 2));
    for (int i = point_at / 32 + 1; i < product_words; ++i)
        p[i] = 0;
    p[point_at / 32] &= (std::uint32_t{1} << (point_at % 32)) - 1;
    const bool past_half = bits_at(p, point_at - 1, 1) != 0;
    if (past_half) {
        ++n;
        // 2^point_at - f, in place.
        std::uint64_t carry = 1;
        for (int i = 0; i < product_words; ++i) {
            const std::uint64_t t = static_cast<std::uint64_t>(~p[i]) + carry;
            p[i] = static_cast<std::uint32_t>(t);
            carry = t >> 32;
        }
        for (int i = point_at / 32 + 1; i < product_words; ++i)
            p[i] = 0;
        p[point_at / 32] &= (std::uint32_t{1} << (point_at % 32)) - 1;
    }
    int top = point_at - 1;
    while (top >= 0 && bits_at(p, top, 1) == 0)
        --top;
    if (top < 0) {
        y0 = y1 = 0;
    } else {
        // The fraction's leading 106 bits as two exact doubles, in quarter
        // turns, then times pi/2 carried in two doubles as well.
        const double f_hi =
            static_cast<double>(bits_at(p, top - 52, 53)) * pow2(top - 52 - point_at);
        const double f_lo =
            static_cast<double>(bits_at(p, top - 105, 53)) * pow2(top - 105 - point_at);
        const double r0 = f_hi + f_lo;
        const double r1 = f_lo - (r0 - f_hi);
        constexpr double pio2_hi = 0x1.921fb54442d18p+0, pio2_lo = 0x1.1a62633145c07p-54;
        double hi, lo;
        exact_product(r0, pio2_hi, hi, lo);
        const double tail = lo + (r0 * pio2_lo + r1 * pio2_hi);
        y0 = hi + tail;
        y1 = tail - (y0 - hi);
        if (past_half) {
            y0 = -y0;
            y1 = -y1;
        }
    }
    if (negative) {
        y0 = -y0;
        y1 = -y1;
        n = -n;
    }
    return n;
}

// x - n pi/2 as y0 + y1 for a finite |x| > ~pi/4; returns n (only n mod 4
// matters to the callers).
int reduce(double x, double& y0, double& y1) {
    const std::uint32_t ix = high_word(x) & 0x7fffffff;
    const bool negative = x < 0;
    // Up to 9 pi/4 one to four quarter turns are taken off directly, except
    // next to pi/2, pi and 3 pi/2 where that would cancel too many bits.
    const bool near_multiple = (ix & 0xfffff) == 0x921fb || ix == 0x4012d97c;
    if (ix <= 0x401c463b && !near_multiple) {
        const int k = ix <= 0x4002d97c ? 1 : ix <= 0x400f6a7a ? 2 : ix <= 0x4015fdbc ? 3 : 4;
        return take_quarters(x, negative ? -k : k, y0, y1);
    }
    if (ix >= 0x413921fb) return reduce_huge(x, y0, y1); // |x| >= ~2^20 pi/2

    // n = x 2/pi rounded, then x - n pi/2 in up to three rounds, each
    // taking off the next 33 bits of pi/2, as long as the remainder lost
    // too many leading bits to cancellation in the round before.
    double fn = x * invpio2 + to_whole - to_whole;
    int n = static_cast<int>(fn);
    double r = x - fn * pio2_1;
    double w = fn * pio2_1t;
    // Only possible in another rounding mode, kept for safety's sake.
    if (r - w < -pio4) {
        --n;
        fn -= 1;
        r = x - fn * pio2_1;
        w = fn * pio2_1t;
    } else if (r - w > pio4) {
        ++n;
        fn += 1;
        r = x - fn * pio2_1;
        w = fn * pio2_1t;
    }
    y0 = r - w;
    const int ex = static_cast<int>(ix >> 20);
    auto exponent = [](double v) { return static_cast<int>((bits_of(v) >> 52) & 0x7ff); };
    if (ex - exponent(y0) > 16) {
        double t = r;
        w = fn * pio2_2;
        r = t - w;
        w = fn * pio2_2t - ((t - r) - w);
        y0 = r - w;
        if (ex - exponent(y0) > 49) {
            t = r;
            w = fn * pio2_3;
            r = t - w;
            w = fn * pio2_3t - ((t - r) - w);
            y0 = r - w;
        }
    }
    y1 = (r - y0) - w;
    return n;
}

// ---- arc tangent ----

// atan at 0.5, 1, 1.5 and infinity, each in two parts.
constexpr double atanhi[] = {0x1.dac670561bb4fp-2, 0x1.921fb54442d18p-1, 0x1.f730bd281f69bp-1,
                             0x1.921fb54442d18p+0};
constexpr double atanlo[] = {0x1.a2b7f222f65e2p-56, 0x1.1a62633145c07p-55, 0x1.007887af0cbbdp-56,
                             0x1.1a62633145c07p-54};
// atan(t) ~ t - t^3 (a0 + a1 t^2 + ... + a10 t^20) on [0, 7/16].
constexpr double aT[] = {
    0x1.555555555550dp-2, -0x1.999999998ebc4p-3, 0x1.24924920083ffp-3, -0x1.c71c6fe231671p-4,
    0x1.745cdc54c206ep-4, -0x1.3b0f2af749a6dp-4, 0x1.10d66a0d03d51p-4, -0x1.dde2d52defd9ap-5,
    0x1.97b4b24760debp-5, -0x1.2b4442c6a6c2fp-5, 0x1.0ad3ae322da11p-6,
};

// Any |x| is brought into [0, 7/16] by atan(x) = atan(c) + atan((x - c) / (1 + c x))
// for c = 0.5, 1 or 1.5, or by atan(x) = pi/2 + atan(-1/x) beyond 2.4375.
double atan(double x) {
    const std::uint32_t hx = high_word(x);
    const bool negative = (hx >> 31) != 0;
    const std::uint32_t ix = hx & 0x7fffffff;
    if (ix >= 0x44100000) { // |x| >= 2^66, or NaN
        if (x != x) return x;
        return negative ? -atanhi[3] : atanhi[3];
    }
    int id;
    if (ix < 0x3fdc0000) {             // |x| < 7/16
        if (ix < 0x3e400000) return x; // |x| < 2^-27: atan(x) rounds to x
        id = -1;
    } else {
        x = magnitude(x);
        if (ix < 0x3ff30000) {     // |x| < 19/16
            if (ix < 0x3fe60000) { // 7/16 <= |x| < 11/16
                id = 0;
                x = (2.0 * x - 1.0) / (2.0 + x);
            } else { // 11/16 <= |x| < 19/16
                id = 1;
                x = (x - 1.0) / (x + 1.0);
            }
        } else if (ix < 0x40038000) { // |x| < 39/16
            id = 2;
            x = (x - 1.5) / (1.0 + 1.5 * x);
        } else { // 39/16 <= |x| < 2^66
            id = 3;
            x = -1.0 / x;
        }
    }
    // The odd and the even halves of the polynomial, in powers of t^4.
    const double z = x * x;
    const double w = z * z;
    const double s1 =
        z * (aT[0] + w * (aT[2] + w * (aT[4] + w * (aT[6] + w * (aT[8] + w * aT[10])))));
    const double s2 = w * (aT[1] + w * (aT[3] + w * (aT[5] + w * (aT[7] + w * aT[9]))));
    if (id < 0) return x - x * (s1 + s2);
    const double r = atanhi[id] - ((x * (s1 + s2) - atanlo[id]) - x);
    return negative ? -r : r;
}

constexpr double pi = 0x1.921fb54442d18p+1, pi_lo = 0x1.1a62633145c07p-53;

} // namespace

double sin(double x) {
    const std::uint32_t ix = high_word(x) & 0x7fffffff;
    if (ix <= 0x3fe921fb) {            // |x| <= ~pi/4
        if (ix < 0x3e500000) return x; // |x| < 2^-26: sin(x) rounds to x
        return sin_kernel(x, 0.0, false);
    }
    if (ix >= 0x7ff00000) return x - x; // infinity or NaN: NaN
    double y0, y1;
    switch (reduce(x, y0, y1) & 3) {
    case 0:
        return sin_kernel(y0, y1, true);
    case 1:
        return cos_kernel(y0, y1);
    case 2:
        return -sin_kernel(y0, y1, true);
    default:
        return -cos_kernel(y0, y1);
    }
}

double cos(double x) {
    const std::uint32_t ix = high_word(x) & 0x7fffffff;
    if (ix <= 0x3fe921fb) {              // |x| <= ~pi/4
        if (ix < 0x3e46a09e) return 1.0; // |x| < 2^-27 sqrt(2): cos(x) rounds to 1
        return cos_kernel(x, 0.0);
    }
    if (ix >= 0x7ff00000) return x - x; // infinity or NaN: NaN
    double y0, y1;
    switch (reduce(x, y0, y1) & 3) {
    case 0:
        return cos_kernel(y0, y1);
    case 1:
        return -sin_kernel(y0, y1, true);
    case 2:
        return -cos_kernel(y0, y1);
    default:
        return sin_kernel(y0, y1, true);
    }
}

void sin_cos(double x, double& s, double& c) {
    const std::uint32_t ix = high_word(x) & 0x7fffffff;
    if (ix <= 0x3fe921fb) { // |x| <= ~pi/4
        s = ix < 0x3e500000 ? x : sin_kernel(x, 0.0, false);
        c = ix < 0x3e46a09e ? 1.0 : cos_kernel(x, 0.0);
        return;
    }
    if (ix >= 0x7ff00000) { // infinity or NaN: NaN
        s = c = x - x;
        return;
    }
    double y0, y1;
    switch (reduce(x, y0, y1) & 3) {
    case 0:
        s = sin_kernel(y0, y1, true);
        c = cos_kernel(y0, y1);
        return;
    case 1:
        s = cos_kernel(y0, y1);
        c = -sin_kernel(y0, y1, true);
        return;
    case 2:
        s = -sin_kernel(y0, y1, true);
        c = -cos_kernel(y0, y1);
        return;
    default:
        s = -cos_kernel(y0, y1);
        c = sin_kernel(y0, y1, true);
        return;
    }
}

double atan2(double y, double x) {
    if (x != x || y != y) return x + y;
    if (x == 1.0) return atan(y);
    const std::uint64_t bx = bits_of(x), by = bits_of(y);
    // Which signs: bit 0 for y's, bit 1 for x's.
    const int m = static_cast<int>((by >> 63) | ((bx >> 62) & 2));
    const std::uint32_t ix = static_cast<std::uint32_t>(bx >> 32) & 0x7fffffff;
    const std::uint32_t iy = static_cast<std::uint32_t>(by >> 32) & 0x7fffffff;

    if (y == 0) { // +-0 for x > 0 or +0, +-pi for x < 0 or -0
        switch (m) {
        case 0:
        case 1:
            return y;
        case 2:
            return pi;
        default:
            return -pi;
        }
    }
    if (x == 0) return m & 1 ? -pi / 2 : pi / 2;
    if (ix == 0x7ff00000) { // x infinite
        if (iy == 0x7ff00000) {
            switch (m) {
            case 0:
                return pi / 4;
            case 1:
                return -pi / 4;
            case 2:
                return 3 * pi / 4;
            default:
                return -3 * pi / 4;
            }
        }
        switch (m) {
        case 0:
            return 0.0;
        case 1:
            return -0.0;
        case 2:
            return pi;
        default:
            return -pi;
        }
    }
    // |y/x| > 2^64, or y infinite: straight up or down.
    if (ix + (64u << 20) < iy || iy == 0x7ff00000) return m & 1 ? -pi / 2 : pi / 2;

    // atan(|y/x|), without dividing down to an underflow where x < 0 and
    // the result is pi anyway.
    const double z = (m & 2) && iy + (64u << 20) < ix ? 0.0 : atan(magnitude(y / x));
    switch (m) {
    case 0:
        return z;
    case 1:
        return -z;
    case 2:
        return pi - (z - pi_lo);
    default:
        return (z - pi_lo) - pi;
    }
}

} // namespace trig
