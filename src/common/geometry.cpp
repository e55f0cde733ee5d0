#include "common/geometry.h"

#include "common/trig.h"

#include <array>
#include <cmath>
#include <cstddef>
#include <numbers>

float point_direction(float x1, float y1, float x2, float y2) {
    return heading_against(static_cast<double>(x1) - x2, static_cast<double>(y1) - y2);
}

float heading_against(double dx, double dy) {
    // The vector from the second point back to the first, reversed by adding 180.
    return static_cast<float>(trig::atan2(dy, dx) * 180.0 / std::numbers::pi + 180.0);
}

int point_distance(float x1, float y1, float x2, float y2) {
    const double dx = static_cast<double>(x1) - x2;
    const double dy = static_cast<double>(y1) - y2;
    return static_cast<int>(std::sqrt(dx * dx + dy * dy));
}

namespace {
// Sine and cosine of an angle in degrees, exact at the quarter turns: a ship
// heading 90 moves straight down and a glyph dropped 32 pixels above a wreck
// lands on the wreck's own column, not a rounding error to one side of it.
cos_sin from_remainder(double degrees) {
    double r = std::fmod(degrees, 360.0); // exact
    if (r < 0) r += 360.0;
    if (r >= 360.0) r = 0; // a tiny negative angle rounds up to a whole turn
    if (r == 0) return {1, 0};
    if (r == 90) return {0, 1};
    if (r == 180) return {-1, 0};
    if (r == 270) return {0, -1};
    const double rad = r * std::numbers::pi / 180.0;
    cos_sin u;
    trig::sin_cos(rad, u.s, u.c);
    return u;
}

// The answers for the whole degrees of one turn, worked out as any angle's.
const std::array<cos_sin, 360>& whole_degrees() {
    static const std::array<cos_sin, 360> table = [] {
        std::array<cos_sin, 360> t{};
        for (int k = 0; k < 360; ++k)
            t[static_cast<std::size_t>(k)] = from_remainder(k);
        return t;
    }();
    return table;
}
} // namespace

cos_sin dcos_sin(double degrees) {
    // Only the remainder of a whole turn, which fmod gives exactly, goes on to
    // the sine and cosine; for a whole number of degrees (a glyph's corners,
    // most headings) that remainder is a whole degree, and its answer is in
    // the table.
    if (std::fabs(degrees) < 2147483648.0) {
        const long long whole = static_cast<long long>(degrees);
        if (static_cast<double>(whole) == degrees) {
            long long k = whole % 360;
            if (k < 0) k += 360;
            return whole_degrees()[static_cast<std::size_t>(k)];
        }
    }
    return from_remainder(degrees);
}

double dsin(double degrees) {
    return dcos_sin(degrees).s;
}
double dcos(double degrees) {
    return dcos_sin(degrees).c;
}
