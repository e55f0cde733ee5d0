#include "draw/shapes.h"

#include "common/geometry.h"
#include "draw/draw.h"
#include "draw/internal.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>

namespace {
float plus(float base, double offset) {
    return static_cast<float>(base + offset);
}

// A shaded polygon's parameters, as drawngon takes them.
struct ngon {
    float x, y, sidecount, radius, rotation, r1, g1, b1, r2, g2, b2;
    int light_direction;
};

struct corner {
    float x, y;
};

// Corner i, where side i - 1 ends and side i begins: the same angle, worked
// out the same way, for both, so it is worked out once.
corner corner_of(const ngon& p, int i) {
    const float step = 360 / p.sidecount;
    const float a = static_cast<float>(i) * step + p.rotation;
    const cos_sin at = dcos_sin(a);
    return {plus(p.x, at.c * p.radius), plus(p.y, at.s * p.radius)};
}

// How far a side's heading lies from the light, as a share of a half turn:
// 0 with the light, 1 against it. `dx` and `dy` run from the polygon's centre
// to the side's midpoint (each the exact difference of two floats).
float light_share(double dx, double dy, int light_direction) {
    // The heading from the side back to the centre: its outward direction
    // turned round. The side takes the second colour when that heading runs
    // against the light, the first when it runs with it.
    const float angle = std::fabs(heading_against(dx, dy));
    float d = std::fabs(angle - static_cast<float>(light_direction));
    while (d > 180)
        d = std::fabs(360 - d);
    return d / 180;
}

// The bits of a float (std::memcpy: the page's C++ library has no std::bit_cast).
std::uint32_t bits_of(float f) {
    std::uint32_t b;
    std::memcpy(&b, &f, sizeof b);
    return b;
}

// The share is a function of dx, dy and the light alone, and its arc tangent
// is most of what a side costs. The same few differences come back again and
// again (a glyph's corners are whole degrees from its whole-number centre,
// so two glyphs turned alike in the same stretch of the arena have sides
// alike to the bit), and the last answers are kept, each under the bits of
// its three arguments: a kept answer is the very float worked out the first
// time. Compared as bits, so that -0 and +0 (whose arc tangents differ) are
// not taken for each other, nor a NaN missed.
class share_memo {
  public:
    float share(double dx, double dy, int light_direction) {
        const float fx = static_cast<float>(dx), fy = static_cast<float>(dy);
        // Kept as floats, where that loses nothing (every side of a polygon
        // away from the arena's corner): half the memory.
        if (!draw::internal::shortcuts_on() || static_cast<double>(fx) != dx ||
            static_cast<double>(fy) != dy)
            return light_share(dx, dy, light_direction);
        const std::uint32_t bx = bits_of(fx), by = bits_of(fy);
        const std::uint32_t bl = static_cast<std::uint32_t>(light_direction);
        // Their low bits are mostly zeros: the index is taken from the top of
        // a product that every bit of the key reaches.
        const std::uint64_t key = (std::uint64_t{bx} << 32 | by) ^ (std::uint64_t{bl} << 16);
        entry& e = kept_[(key * 0x9e3779b97f4a7c15u) >> (64 - index_bits)];
        if (e.used && e.x == bx && e.y == by && e.light == bl) return e.share;
        e = {bx, by, bl, light_share(dx, dy, light_direction), true};
        return e.share;
    }

  private:
    struct entry {
        std::uint32_t x = 0, y = 0, light = 0;
        float share = 0;
        bool used = false;
    };
    static constexpr int index_bits = 12;
    std::array<entry, std::size_t{1} << index_bits> kept_{};
};

share_memo kept_shares;

// The colour of the side from one corner to the next.
draw::rgb colour_between(const ngon& p, corner from, corner to) {
    const float x1 = from.x, y1 = from.y, x2 = to.x, y2 = to.y;
    const float midx = (x1 + x2) / 2;
    const float midy = (y1 + y2) / 2;
    // The differences point_direction(midx, midy, p.x, p.y) would take.
    const float multiplier = kept_shares.share(static_cast<double>(midx) - p.x,
                                               static_cast<double>(midy) - p.y, p.light_direction);
    // The blend is worked out in double and only then cut to a whole number:
    // rounding the product to a float first would turn 15 - 15 * 0.8 into
    // exactly 3 and brighten a side that sits a hair under it.
    const float rdif = p.r1 - p.r2;
    const float gdif = p.g1 - p.g2;
    const float bdif = p.b1 - p.b2;
    return {static_cast<int>(p.r2 + static_cast<double>(rdif) * multiplier),
            static_cast<int>(p.g2 + static_cast<double>(gdif) * multiplier),
            static_cast<int>(p.b2 + static_cast<double>(bdif) * multiplier)};
}

draw::rgb colour_of(const ngon& p, int i) {
    return colour_between(p, corner_of(p, i), corner_of(p, i + 1));
}

// The colour of the last side, from parameters written by colour_later().
draw::rgb last_side_color(const float* args) {
    const ngon p{args[0], args[1], args[2], args[3], args[4],  args[5],
                 args[6], args[7], args[8], args[9], args[10], static_cast<int>(args[11])};
    return colour_of(p, static_cast<int>(p.sidecount - 1));
}

// Leaves the last side's colour to be worked out when it is used.
void colour_later(const ngon& p) {
    const float args[12] = {p.x,        p.y,  p.sidecount, p.radius,
                            p.rotation, p.r1, p.g1,        p.b1,
                            p.r2,       p.g2, p.b2,        static_cast<float>(p.light_direction)};
    std::copy(std::begin(args), std::end(args), draw::internal::set_color_later(last_side_color));
}
// The sides of a polygon that may show, from the first to side n.
__attribute__((noinline)) void draw_sides(const ngon& p, int n) {
    // The sides go to the drawing layer a run at a time, each run with the
    // corner it ends on, which begins the next.
    constexpr int run = 16;
    float rim[2 * run + 2];
    draw::rgb colours[run];
    corner from = corner_of(p, 0);
    for (int i = 0; i <= n;) {
        rim[0] = from.x;
        rim[1] = from.y;
        int k = 0;
        for (; k < run && i <= n; ++k, ++i) {
            const corner to = corner_of(p, i + 1);
            colours[k] = colour_between(p, from, to);
            rim[2 * k + 2] = to.x;
            rim[2 * k + 3] = to.y;
            from = to;
        }
        draw::fan(std::span(rim, static_cast<std::size_t>(2 * k + 2)), p.x, p.y,
                  std::span(colours, static_cast<std::size_t>(k)));
    }
}
} // namespace

void drawngon(float x, float y, float sidecount, float radius, float rotation, float r1, float g1,
              float b1, float r2, float g2, float b2, int light_direction) {
    const ngon p{x, y, sidecount, radius, rotation, r1, g1, b1, r2, g2, b2, light_direction};
    const int n = static_cast<int>(sidecount - 1);
    if (n >= 0 && !draw::might_show(x, y, radius)) {
        // Off screen, all that is left behind is the last side's colour, for
        // whatever is drawn next; most often nothing is, before the next
        // set_color, and the sides need not be worked out at all. (Most
        // glyphs come this way: the sides' work is a call of its own, and
        // this path carries none of its set-up.)
        colour_later(p);
        return;
    }
    draw_sides(p, n);
}

void draw_prism(float x, float y, float sides, float xradius, float yradius, float height,
                float rot) {
    const float angle = 360 / sides;
    const int n = static_cast<int>(sides - 1);
    for (int i = 0; i <= n; ++i) {
        const float a = static_cast<float>(i) * angle + rot;
        const float b = static_cast<float>(i + 1) * angle + rot;
        const float ax = plus(x, dcos(a) * xradius), ay = plus(y, dsin(a) * yradius);
        const float anx = plus(x, dcos(b) * xradius), any = plus(y, dsin(b) * yradius);
        const float by = ay + height, bny = any + height;
        draw::line(ax, ay, anx, any); // the first ring's side
        draw::line(ax, ay, anx, bny); // the side face's one diagonal
        draw::line(ax, by, anx, bny); // the second ring's side
    }
}
