// Prints one 64-bit FNV-1a hash of the bit patterns the game's sine, cosine
// and arc tangent give over a fixed set of two million arguments. Built
// natively and for the browser, both must print the same hash: that is the
// proof that a recorded game plays back the same way in either.
//
//   trig_digest          hash of trig::sin, trig::cos, trig::atan2
//   trig_digest --libm   the same arguments through the C library's functions
//
// It needs nothing but common/trig.cpp, so that it builds for the browser on
// its own (one command line):
//   em++ -std=c++20 -O2 -ffp-contract=off -Isrc tools/trig_digest.cpp
//       src/common/trig.cpp -o /tmp/td.js && node --no-experimental-fetch /tmp/td.js
// (Emscripten 3.1.6 fetches its .wasm with node's fetch where there is one,
// which fails on a file path.)
#include "common/trig.h"

#include <cinttypes>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <numbers>

namespace {

// xorshift64*: a generator written out here, because the standard library's
// distributions may give other numbers on another library.
struct xorshift {
    std::uint64_t s;
    std::uint64_t next() {
        s ^= s >> 12;
        s ^= s << 25;
        s ^= s >> 27;
        return s * 0x2545F4914F6CDD1Dull;
    }
    // Uniform in [lo, hi), from 53 random bits.
    double in(double lo, double hi) {
        return lo + (hi - lo) * (static_cast<double>(next() >> 11) * 0x1p-53);
    }
};

struct fnv1a {
    std::uint64_t h = 0xcbf29ce484222325ull;
    void add(double v) {
        // Every NaN counts as one: machines differ in the NaN an invalid
        // operation makes, and no NaN ever reaches the game's state.
        std::uint64_t b = 0x7ff8000000000000ull;
        if (v == v) std::memcpy(&b, &v, sizeof b);
        for (int i = 0; i < 64; i += 8) {
            h ^= (b >> i) & 0xff;
            h *= 0x100000001b3ull;
        }
    }
};

constexpr int arguments = 2'000'000;

// The game's arguments: headings and rotations of 32-bit float degrees
// turned into radians (0..360, and -90..450 where the pilots look to either
// side), the corners of an ellipse 2 pi i / n, and a few wider angles in
// radians; arc tangents of the differences of arena positions, within
// +-1e4, the whole-numbered ones and the axes among them.
template <class Sin, class Cos, class Atan2> std::uint64_t digest(Sin sin, Cos cos, Atan2 atan2) {
    xorshift rng{0x9E3779B97F4A7C15ull};
    fnv1a hash;
    for (int i = 0; i < arguments; ++i) {
        double x;
        switch (i % 4) {
        case 0:
            x = static_cast<float>(rng.in(0, 360)) * std::numbers::pi / 180.0;
            break;
        case 1:
            x = static_cast<float>(rng.in(-90, 450)) * std::numbers::pi / 180.0;
            break;
        case 2: {
            const int n = 12 + static_cast<int>(rng.next() % 2000);
            x = 2.0 * std::numbers::pi * static_cast<int>(rng.next() % n) / n;
            break;
        }
        default:
            x = rng.in(-1000, 1000);
            break;
        }
        hash.add(sin(x));
        hash.add(cos(x));

        // One draw per statement: the order in which the operands of one
        // expression are worked out is the compiler's choice.
        float p[4];
        for (float& v : p)
            v = static_cast<float>(rng.in(-5000, 5000));
        double dy = static_cast<double>(p[0]) - p[1];
        double dx = static_cast<double>(p[2]) - p[3];
        switch (i % 8) {
        case 1:
            dy = std::trunc(dy);
            dx = std::trunc(dx);
            break;
        case 3:
            dy = 0;
            break;
        case 5:
            dx = 0;
            break;
        default:
            break;
        }
        hash.add(atan2(dy, dx));
    }
    return hash.h;
}

} // namespace

int main(int argc, char** argv) {
    const bool libm = argc > 1 && std::strcmp(argv[1], "--libm") == 0;
    if (argc > 2 || (argc == 2 && !libm)) {
        std::fprintf(stderr, "usage: %s [--libm]\n", argv[0]);
        return 2;
    }
    const std::uint64_t h =
        libm ? digest([](double x) { return std::sin(x); }, [](double x) { return std::cos(x); },
                      [](double y, double x) { return std::atan2(y, x); })
             : digest(trig::sin, trig::cos, trig::atan2);
    std::printf("%016" PRIx64 "\n", h);
    return 0;
}
